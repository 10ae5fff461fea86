#pragma once
// Which user guide the help menu opens, and what it says when it cannot.

#include <QString>

#include <functional>

namespace dq5::ui {

// The Chinese guide keeps the name the program has always opened.
inline constexpr const char* ChineseGuideName = "dq5_help.pdf";
inline constexpr const char* EnglishGuideName = "dq5_help_en.pdf";

// The guide of `language` (0 English, 1 Chinese) in `programDir`, or the other
// language's when that one is missing; empty when neither exists.
QString ChooseHelpDocument(const QString& programDir, int language,
                           const std::function<bool(const QString&)>& exists = {});

// The messages of the help menu, in the interface language.
QString HelpMissingText(const QString& programDir, int language);
QString HelpNotOpenedText(const QString& path, int language);

} // namespace dq5::ui
