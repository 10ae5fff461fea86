// Starting the firmware updater from the new-version notice.
#include "sonavel/ui/updater_launch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace dq5::ui {

// Any language other than 1 picks the EN build. For example, programDir /opt/app with language 0
// gives /opt/app/Flashwell/Flashwell-EN on Linux, and the same path with .exe on Windows.
QString UpdaterPath(const QString& programDir, int language) {
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    const QString name =
        language == 1 ? QStringLiteral("Flashwell-CN") : QStringLiteral("Flashwell-EN");
    return QDir(programDir).filePath(QStringLiteral("Flashwell/") + name + suffix);
}

UpdaterStart StartUpdater(const QString& programDir, int language,
                          const std::function<bool(const QString&)>& start) {
    const QString path = UpdaterPath(programDir, language);
    const QFileInfo info(path);
    // A missing path or a directory returns Missing without calling start.
    if (!info.isFile()) {
        return UpdaterStart::Missing;
    }
    // An empty start falls back to QProcess::startDetached with no arguments, so the editor does
    // not wait for the updater.
    const bool started = start ? start(path) : QProcess::startDetached(path, {});
    return started ? UpdaterStart::Started : UpdaterStart::Failed;
}

QString UpdaterMessage(UpdaterStart result, const QString& path, int language) {
    switch (result) {
    case UpdaterStart::Missing:
        return language == 1
                   ? QStringLiteral("无法找到根目录下升级程序!")
                   : QStringLiteral("Unable to find the upgrade under the root directory!");
    case UpdaterStart::Failed:
        return (language == 1 ? QStringLiteral("无法启动升级程序 %1")
                              : QStringLiteral("The upgrade program %1 could not be started."))
            .arg(QDir::toNativeSeparators(path));
    case UpdaterStart::Started:
        break;
    }
    // Started, and any value outside the enum, produce an empty message.
    return {};
}

} // namespace dq5::ui
