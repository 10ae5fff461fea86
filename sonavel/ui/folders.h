#pragma once
// The editor's folders and its language file.

#include <QString>

namespace dq5::ui {

struct Folders {
    QString ProgramDir;    // the running program's folder, no trailing separator
    QString ModeDir;       // language file and the two preset folders
    QString KxModeDir;     // parameter files (*.Nddt)
    QString HintModeDir;   // EQ preset files (*.EQdt)
    bool Portable = false; // ModeDir sits beside the program
};

// ModeDir sits beside the program when that folder is writable (portable use), and
// in the user's application data folder otherwise. `dataDir` overrides the latter
// (tests); empty means QStandardPaths' AppDataLocation. `chosenDir`, the data folder
// of the settings file, wins over both when it is set.
Folders ResolveFolders(const QString& programDir, const QString& dataDir = {},
                       const QString& chosenDir = {});

// Reads "mod.dat" in ModeDir: "E" -> 0, "C" -> 1, anything else keeps `startLanguage`.
// Creates the missing folders (ModeDir too when the file is missing). Returns the
// start language.
int ReadLanguageFile(const Folders& f, int startLanguage);

// Writes "E" or "C" as the one line of mod.dat; false when it could not be written.
bool WriteLanguageFile(const Folders& f, int language);

} // namespace dq5::ui
