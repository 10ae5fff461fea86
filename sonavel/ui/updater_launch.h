#pragma once
// The firmware updater beside the editor: which build the notice starts, and
// starting it as a program of its own that the editor does not wait for.

#include <QString>

#include <functional>

namespace dq5::ui {

// <programDir>/Flashwell/Flashwell-CN (Chinese, language 1) or Flashwell-EN, with the
// platform's executable suffix.
QString UpdaterPath(const QString& programDir, int language);

enum class UpdaterStart { Started, Missing, Failed };

// Starts the updater detached. `start` runs a program and says whether it started
// (tests give their own; empty: the platform's detached start).
UpdaterStart StartUpdater(const QString& programDir, int language,
                          const std::function<bool(const QString&)>& start = {});

// What the user is told when the updater did not start; empty once started.
QString UpdaterMessage(UpdaterStart result, const QString& path, int language);

} // namespace dq5::ui
