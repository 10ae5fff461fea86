#pragma once
// dq5ctl's input and output: usage and failure lines, arguments, whole-file reads and writes.

#include "sonavel/files/file_format.h"
#include "sonavel/model/address.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class QCommandLineParser;

namespace dq5::ctl {

// "dq5ctl: WHY" and the hint to --help; gives ExitUsage.
int UsageError(const std::string& why);
// "dq5ctl: WHY"; gives `code`.
int Fail(const std::string& why, int code);
// A file fault for `path`, when the result does not name its file itself.
int FileFailure(const QString& path, FileResult r);
// A file fault with the file's name and the reason.
int FileFailure(const FileResult& r);
// `path` can be written (or created): checked before any long work, worded as a
// failed write would be. "-" is standard output.
int CheckWritable(const QString& path);

bool ParseInt(const QString& text, int min, int max, int& out);
// "M/S" with module 0..30 and slot 0..164.
bool ParseAddress(const QString& text, ModuleAddr& addr);
// Parses a command's own options; false with a usage error in `code`.
bool ParseCommand(QCommandLineParser& p, const QString& cmd, const QStringList& args, int& code);
// The kind a file name's extension names (.Nddt, .EQdt, any case).
std::optional<FileKind> KindOf(const QString& path);

// The whole file, through the files library (its errors name the file and the reason).
FileResult ReadBytes(const QString& path, std::string& bytes);
// The whole file of `kind`, checked as a load checks it before anything is touched;
// ExitOk, or the failure said on stderr with its exit code.
int ReadCheckedFile(const QString& path, FileKind kind, std::string& bytes);
// Standard output for "-"; otherwise the files library's safe write.
FileResult WriteBytes(const QString& path, const QByteArray& bytes);

} // namespace dq5::ctl
