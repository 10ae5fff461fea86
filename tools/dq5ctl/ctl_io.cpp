// dq5ctl's input and output: usage and failure lines, arguments, whole-file reads and writes.
#include "tools/dq5ctl/ctl_io.h"

#include "sonavel/files/file_messages.h"
#include "sonavel/files/param_files.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace dq5::ctl {

int UsageError(const std::string& why) {
    std::fprintf(stderr, "dq5ctl: %s\ntry 'dq5ctl --help'\n", why.c_str());
    return ExitUsage;
}

int Fail(const std::string& why, int code) {
    std::fprintf(stderr, "dq5ctl: %s\n", why.c_str());
    return code;
}

// A file fault for `path`, when the result does not name its file itself.
int FileFailure(const QString& path, FileResult r) {
    if (r.Path.empty()) {
        r.Path = path.toStdString();
    }
    std::fprintf(stderr, "dq5ctl: %s\n", DescribeFileError(r).c_str());
    return ExitFile;
}

// `path` can be written (or created): checked before any long work, worded as a
// failed write would be.
int CheckWritable(const QString& path) {
    if (path == "-") {
        return ExitOk;
    }
    const QFileInfo fi(path);
    const std::string f = path.toStdString();
    if (fi.isDir()) {
        return FileFailure(path, {FileError::IsDirectory, -1, f, EISDIR});
    }
    if (fi.exists()) {
        return fi.isWritable() ? ExitOk
                               : FileFailure(path, {FileError::WriteFailed, -1, f, EACCES});
    }
    const QFileInfo dir(fi.absolutePath());
    if (!dir.isDir()) {
        return FileFailure(path, {FileError::WriteFailed, -1, f, ENOENT});
    }
    if (!dir.isWritable()) {
        return FileFailure(path, {FileError::WriteFailed, -1, f, EACCES});
    }
    return ExitOk;
}

// A file fault with the file's name and the reason.
int FileFailure(const FileResult& r) {
    std::fprintf(stderr, "dq5ctl: %s\n", DescribeFileError(r).c_str());
    return ExitFile;
}

bool ParseInt(const QString& text, int min, int max, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool ParseAddress(const QString& text, ModuleAddr& addr) {
    const QStringList parts = text.split('/');
    int m = 0;
    int s = 0;
    if (parts.size() != 2 || !ParseInt(parts[0], 0, ModuleCount - 1, m) ||
        !ParseInt(parts[1], 0, SlotRoom - 1, s)) {
        return false;
    }
    addr = MakeAddr(m, s);
    return true;
}

// Parses a command's own options; false with a usage error in `code`.
bool ParseCommand(QCommandLineParser& p, const QString& cmd, const QStringList& args, int& code) {
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!p.parse(QStringList{cmd} + args)) {
        code = UsageError(cmd.toStdString() + ": " + p.errorText().toStdString());
        return false;
    }
    return true;
}

std::optional<FileKind> KindOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "nddt") {
        return FileKind::Param;
    }
    if (ext == "eqdt") {
        return FileKind::Eq;
    }
    return std::nullopt;
}

// The whole file, through the files library (its errors name the file and the reason).
FileResult ReadBytes(const QString& path, std::string& bytes) {
    return ReadParamFileBytes(path.toStdString(), bytes);
}

// Standard output for "-"; otherwise the files library's safe write (a temporary
// file renamed over the target only once complete).
FileResult WriteBytes(const QString& path, const QByteArray& bytes) {
    if (path == "-") {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        return std::fflush(stdout) == 0 ? FileResult{}
                                        : FileResult{FileError::WriteFailed, -1, "-", EIO};
    }
    return WriteParamFileBytes(
        path.toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

int ReadCheckedFile(const QString& path, FileKind kind, std::string& bytes) {
    if (const FileResult r = ReadBytes(path, bytes); !r.Ok()) {
        return FileFailure(path, r);
    }
    ParameterStore scratch;
    LineBuffer lines;
    if (const FileResult r = LoadFileBytes(kind, bytes, lines, scratch); !r.Ok()) {
        return FileFailure(path, r);
    }
    return ExitOk;
}

} // namespace dq5::ctl
