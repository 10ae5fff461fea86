// Folders of the editor and the one-line language file.
#include "sonavel/ui/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace dq5::ui {

namespace {
// True only for an existing folder the process may write to; a folder that does not exist counts
// as not writable, so ResolveFolders then uses the data folder instead of the program folder.
bool Writable(const QString& dir) {
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}
// Joins with the platform separator and converts the whole result to native separators, e.g.
// "C:/App" and "Mode" become "C:\App\Mode" on Windows.
QString Join(const QString& a, const QString& b) {
    return QDir::toNativeSeparators(a + QDir::separator() + b);
}
} // namespace

Folders ResolveFolders(const QString& programDir, const QString& dataDir,
                       const QString& chosenDir) {
    Folders f;
    f.ProgramDir = QDir::toNativeSeparators(QDir::cleanPath(programDir));
    // Portable is only true when no folder was chosen; a chosen folder leaves Portable false even
    // when the program folder is writable.
    f.Portable = chosenDir.isEmpty() && Writable(programDir);
    QString base = f.ProgramDir;
    if (!chosenDir.isEmpty()) {
        base = QDir::toNativeSeparators(QDir::cleanPath(chosenDir));
    } else if (!f.Portable) {
        base = dataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                 : dataDir;
        base = QDir::toNativeSeparators(QDir::cleanPath(base));
    }
    f.ModeDir = Join(base, "Mode");
    f.KxModeDir = Join(f.ModeDir, "KxMode");
    f.HintModeDir = Join(f.ModeDir, "HintMode");
    return f;
}

int ReadLanguageFile(const Folders& f, int startLanguage) {
    QFile file(Join(f.ModeDir, "mod.dat"));
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // Text mode turns line endings into "\n" and trimmed() drops spaces and "\r", so a
            // line "E\r\n" still matches "E"; an empty or unreadable file keeps startLanguage.
            const QByteArray line = file.readLine().trimmed();
            if (line == "E") {
                startLanguage = 0;
            } else if (line == "C") {
                startLanguage = 1;
            }
        }
    } else {
        // With mod.dat missing, ModeDir may be missing too; mkpath also makes any missing parents.
        QDir().mkpath(f.ModeDir);
    }
    QDir().mkpath(f.KxModeDir);
    QDir().mkpath(f.HintModeDir);
    return startLanguage;
}

bool WriteLanguageFile(const Folders& f, int language) {
    QDir().mkpath(f.ModeDir);
    // QSaveFile writes a temporary file and replaces mod.dat only on commit(), so a failed write
    // leaves the previous language line in place.
    QSaveFile file(Join(f.ModeDir, "mod.dat"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    // Every language other than 0 is written as "C", which ReadLanguageFile reads back as 1.
    file.write(language == 0 ? "E\n" : "C\n");
    return file.commit();
}

} // namespace dq5::ui
