// dq5ctl's command table and the --help text made from it.
#include "tools/dq5ctl/ctl_commands.h"

#include "tools/dq5ctl/ctl_flash.h"

#include <string_view>
#include <vector>

namespace dq5::ctl {

namespace {

// Each row holds the name, usage, help text and handler; a fifth field, set to true only on set,
// recall and store, marks those rows. Two rows are named eq, so FindCommand returns the import
// row, while HelpText lists both.
const Command Table[] = {
    {"list", "", "processors on USB HID and the serial ports present", CmdList},
    {"read", "[--json FILE|-]", "read everything; summary, or the state as JSON", CmdRead},
    {"get", "M/S ...",
     "read the named modules, print \"M/S VALUE\" per address (modules 0-29 with the "
     "per-module request; system slots 30/1-4, 30/20, 30/21, 30/24, 30/33, 30/34)",
     CmdGet},
    {"set", "M/S=VALUE ...", "send values to device addresses, each acknowledged", CmdSet, true},
    {"recall", "a|b INDEX", "recall a preset (0..15) and read it back", CmdRecall, true},
    {"store", "a|b INDEX NAME", "store the current settings as preset INDEX", CmdStore, true},
    {"save", "FILE", "read everything, save a .Nddt or .EQdt file", CmdSave},
    {"load", "FILE",
     "check a .Nddt or .EQdt file and write it: a parameter file loads modules 0-21 (its "
     "lines for 22-26 are skipped), an EQ file loads 22-24; the write that follows sends "
     "modules 0-28 (EQ file: 22-24) from the processor's values read just before",
     CmdLoad},
    {"file", "show FILE [--json]", "decode a parameter or EQ file", CmdFile},
    {"curve",
     "(--file FILE | --json FILE) --module M [--aux music|mic]\n"
     "(--csv | --png OUT [--size WxH])",
     "combined EQ response of a module", CmdCurve},
    {"eq",
     "import FILE --module M [--aux music|mic] [--keep-strongest]\n"
     "[--dry-run] [--json F | --file F]",
     "map parametric filter text (\"Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00\", LS/HS, "
     "HP/LP, Preamp) onto a channel's bands (peak, low and high shelf; unlisted bands are "
     "bypassed) and high/low-pass points (changed only when listed), show the steps it lands "
     "on and the largest difference in dB (second-order sections at 48 kHz), then write it to "
     "the processor, a state JSON file (--json) or a parameter/EQ file (--file); modules 0 and "
     "2-24 (21: the --aux music or mic bands; .EQdt files hold 22-24); more filters than bands "
     "are refused unless --keep-strongest; a refused text changes nothing",
     CmdEq},
    {"eq", "export --module M [--aux music|mic] [--json F | --file F]\n[FILE|-]",
     "a channel's active bands and high/low-pass points as filter text (\"Type 24dB "
     "Link-Riley\" names a filter point's type), read back exactly by eq import",
     CmdEq},
    {"flash", "IMAGE.bin [--prepare] [--jump]", "firmware update over USB HID", CmdFlash},
};

// Printed first by HelpText, before the command list.
constexpr const char* Intro =
    "usage: dq5ctl [--tcp HOST[:PORT] | --network | --serial DEVICE | --hid] [-q]\n"
    "              [--fast-transfer] COMMAND ...\n"
    "\n"
    "Without a transport option the processor is searched like the editor does:\n"
    "USB HID, the serial ports, then TCP at the network address of the settings\n"
    "file ($XDG_CONFIG_HOME/DQ5/dq5.ini, else ~/.config/DQ5/dq5.ini: [network]\n"
    "host and port), or at 192.168.1.100:8899 when it sets none. --network goes\n"
    "to that address only; --tcp HOST without a port uses port 8899.\n"
    "\n"
    "commands:\n";

// Appended after the last command's help.
constexpr const char* Outro =
    "\n"
    "options:\n"
    "  -q, --quiet                   no confirmation line after set, recall and store\n"
    "  --fast-transfer               send each read or write request as soon as the\n"
    "                                answer to the one before is in (off: one request\n"
    "                                per step tick); a lost or damaged reply puts the\n"
    "                                rest of that transfer back on the tick pace\n"
    "  -h, --help                    this help\n"
    "  --version                     the program's version\n"
    "\n"
    "exit status: 0 success, 1 usage, 2 no processor / wrong model / link lost /\n"
    "transfer given up / incomplete read, 3 file missing, format error, corrupted,\n"
    "not writable, or nothing to draw\n";

// A name and usage of up to 31 characters leave room for the help on the same line; a longer one
// pushes the help onto the next line.
constexpr std::size_t HelpColumn = 32; // where each command's help starts
// Help is wrapped to LineWidth - HelpColumn = 54 characters, so a help line that has room to wrap
// ends by column 86.
constexpr std::size_t LineWidth = 86;
// Eight spaces stand before the second and later usage lines.
constexpr std::string_view UsageIndent = "        "; // continued usage lines

// `text` broken at spaces into lines of at most `width` characters.
std::vector<std::string_view> Wrap(std::string_view text, std::size_t width) {
    // The views point into `text`, so it must outlive the result; HelpText passes the table's
    // string literals.
    std::vector<std::string_view> lines;
    // Loops only while the rest is longer than width; with width 10, "read the named modules" cuts
    // at the space at 8 giving "read the", then at 5 giving "named", and "modules" is left as the
    // last line.
    while (text.size() > width) {
        std::size_t cut = text.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) {
            // With no usable space within the width, the line runs to the first later space
            // instead and is longer than width; with no space at all the loop stops and the rest
            // becomes one long line.
            cut = text.find(' ');
            if (cut == std::string_view::npos) {
                break;
            }
        }
        lines.push_back(text.substr(0, cut));
        // Drops the space at the cut as well, so the next line does not start with it.
        text.remove_prefix(cut + 1);
    }
    lines.push_back(text);
    return lines;
}

} // namespace

// Linear search for an exact name match; an unknown name gives nullptr.
const Command* FindCommand(const QString& name) {
    for (const Command& c : Table) {
        if (name == QLatin1String(c.Name)) {
            return &c;
        }
    }
    return nullptr;
}

// Builds the help as Intro, then each command's name with its usage lines and wrapped help, then
// Outro.
std::string HelpText() {
    std::string out = Intro;
    for (const Command& c : Table) {
        // Name and usage, their continuation lines indented.
        std::string head = std::string("  ") + c.Name;
        std::string_view usage = c.Usage;
        bool first = true;
        // Splits the usage at newlines: the first part joins the name after one space (no space
        // when the usage is empty, as for list), and each later part flushes the line built so far
        // and starts a new one at UsageIndent.
        while (true) {
            const std::size_t nl = usage.find('\n');
            const std::string_view part = usage.substr(0, nl);
            if (!first) {
                out += head + "\n";
                head = std::string(UsageIndent);
            } else if (!part.empty()) {
                head += " ";
            }
            head += part;
            first = false;
            if (nl == std::string_view::npos) {
                break;
            }
            usage.remove_prefix(nl + 1);
        }
        // The help beside the usage when it fits, else below it.
        if (head.size() + 1 > HelpColumn) {
            out += head + "\n";
            head.clear();
        }
        for (const std::string_view line : Wrap(c.Help, LineWidth - HelpColumn)) {
            // Pads to column 32; on the first help line head still holds the name and usage, and
            // on later ones it was cleared, so they hold only spaces before the text.
            head.resize(HelpColumn, ' ');
            out += head;
            out += line;
            out += '\n';
            head.clear();
        }
    }
    out += Outro;
    return out;
}

} // namespace dq5::ctl
