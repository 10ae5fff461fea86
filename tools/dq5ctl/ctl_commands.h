#pragma once
// dq5ctl's command table (name, usage, help, handler), the source of --help.

#include "tools/dq5ctl/ctl_session.h"

#include <QStringList>

#include <string>

namespace dq5::ctl {

using CommandHandler = int (*)(const TransportChoice& t, const QStringList& args);

struct Command {
    const char* Name;
    // The arguments after the name; a line break continues them on the next line.
    const char* Usage;
    // What the command does, one sentence (--help wraps it).
    const char* Help;
    CommandHandler Run;
    // -q/--quiet may also follow the command name.
    bool QuietAfter = false;
};

// The command named `name`, or nullptr.
const Command* FindCommand(const QString& name);
// The whole --help text.
std::string HelpText();

// Link commands (ctl_link_commands.cpp).
int CmdList(const TransportChoice& t, const QStringList& args);
int CmdRead(const TransportChoice& t, const QStringList& args);
int CmdGet(const TransportChoice& t, const QStringList& args);
int CmdSet(const TransportChoice& t, const QStringList& args);
int CmdRecall(const TransportChoice& t, const QStringList& args);
int CmdStore(const TransportChoice& t, const QStringList& args);
int CmdSave(const TransportChoice& t, const QStringList& args);
int CmdLoad(const TransportChoice& t, const QStringList& args);
// File commands (ctl_file_commands.cpp): no processor involved.
int CmdFile(const TransportChoice& t, const QStringList& args);
int CmdCurve(const TransportChoice& t, const QStringList& args);
// Filter text import and export (ctl_eq_commands.cpp): processor, JSON or file.
int CmdEq(const TransportChoice& t, const QStringList& args);

} // namespace dq5::ctl
