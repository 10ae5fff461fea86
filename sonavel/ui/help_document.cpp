// Choosing the user guide by interface language, and the help menu's messages.
#include "sonavel/ui/help_document.h"

#include <QDir>
#include <QFileInfo>

namespace dq5::ui {

QString ChooseHelpDocument(const QString& programDir, int language,
                           const std::function<bool(const QString&)>& exists) {
    // A given exists function replaces the file-system check, so the choice can be made without
    // touching the disk; an empty one checks that the path is a regular file.
    const auto isFile = [&](const QString& path) {
        return exists ? exists(path) : QFileInfo(path).isFile();
    };
    const QDir dir(programDir);
    // Language 1 prefers the Chinese guide; every other value, not only 0, prefers the English
    // one.
    QString own = dir.filePath(language == 1 ? ChineseGuideName : EnglishGuideName);
    const QString other = dir.filePath(language == 1 ? EnglishGuideName : ChineseGuideName);
    if (isFile(own)) {
        return own;
    }
    // Falls back to the other language's guide; an empty QString means neither file was found.
    return isFile(other) ? other : QString();
}

QString HelpMissingText(const QString& programDir, int language) {
    const QString dir = QDir::toNativeSeparators(programDir);
    // Each message names its own language's guide first, then the other.
    return language == 1 ? QString("找不到帮助文档: %1 中没有 %2 或 %3。")
                               .arg(dir, ChineseGuideName, EnglishGuideName)
                         : QString("The help document was not found: %1 holds neither %2 nor %3.")
                               .arg(dir, EnglishGuideName, ChineseGuideName);
}

QString HelpNotOpenedText(const QString& path, int language) {
    const QString file = QDir::toNativeSeparators(path);
    return language == 1
               ? QString("无法打开帮助文档 %1: 没有能显示 PDF 文件的程序。").arg(file)
               : QString("The help document %1 could not be opened: no program to show PDF "
                         "files was found.")
                     .arg(file);
}

} // namespace dq5::ui
