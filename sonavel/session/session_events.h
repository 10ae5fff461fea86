#pragma once
// What the editor session tells its observers: typed notifications, and the ids
// of the texts they name (the UI holds both languages of every text).

#include "sonavel/link/transport.h"
#include "sonavel/model/address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dq5 {

// Status texts of the link label and the status window.
enum class LinkText : std::uint8_t {
    Offline,     // not linked
    Searching,   // link search running
    Linking,     // processor answered, full read starting
    Online,      // online
    Loading,     // preset recalled, reading back
    Saving,      // preset stored, waiting for the answer
    Downloading, // a loaded file is being written
};

// Which transport the search is trying; the UI words it.
struct TransportLabel {
    enum class Kind : std::uint8_t { None, Usb, Serial, Network } Which = Kind::None;
    std::string Port; // serial port name
};

// Why a link or a search ended (Offline after having been something else).
enum class LinkEnd : std::uint8_t {
    None,
    Unlinked,       // the user ended it
    NoProcessor,    // search given up: nothing answered
    TransferGivenUp,// a processor answered, then a transfer got no reply
    LinkLost,       // online, then silent (or the HID device went away)
    WrongModel,     // the processor is not the expected model
};

// The link as the windows show it. Published whole after every change.
struct LinkView {
    int LinkState = 0;           // 2 online
    LinkText Label = LinkText::Offline;
    std::uint32_t LabelColour = 0xC0C0C0; // silver; lime 0x00FF00 when online
    bool LinkedLook = false;     // link button shows its "unlink" look
    bool PcLinkShown = false;    // Image_PCLink
    bool StatusShown = false;    // status window (TForm2) visible
    TransportLabel Transport;    // what the search is trying
    int Progress = 0;            // percent of the current transfer
    CommType Comm = CommType::Hid;
    LinkEnd Ended = LinkEnd::None;
};

enum class ChangeCause : std::uint8_t {
    TransferDone,   // a bulk read or write finished: every page is refreshed
    ProcessorValue, // the processor reported a value by itself (status frame)
    Loaded,         // a file's values went into the device mirror
    Written,        // values written by a command of the session
};

// Device addresses First..Last (inclusive) changed.
struct ValuesChange {
    ModuleAddr First = 0;
    ModuleAddr Last = 0;
    ChangeCause Cause = ChangeCause::Written;
};

enum class PresetList : std::uint8_t { A, B }; // device modes, EQ presets

enum class MessageId : std::uint8_t {
    ShortUnit,       // a unit from the processor was cut short
    BadChecksum,     // a HID frame failed its checksum
    PresetSaved,     // the processor acknowledged a stored preset
    PasswordChanged, // a new panel password was sent (the box closes itself after 2 s)
    FileNotFound,    // Args: path, reason
    FileFormatError, // Args: path; Line when about one line
    FileCorrupted,   // Args: path; Line when about one line
    FileUnreadable,  // Args: path; Line
    FileSaveFailed,  // Args: path, reason
};

// Which window owns a message box.
enum class MessageOwner : std::uint8_t { MainWindow, SavePanel, SystemPanel };

struct SessionMessage {
    MessageId Id = MessageId::ShortUnit;
    MessageOwner Owner = MessageOwner::MainWindow;
    std::vector<std::string> Args;
    int Line = -1;
};

// Observers override what they care about. All calls come on the thread that
// runs the session (the window thread).
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void ValuesChanged(const ValuesChange&) {}
    virtual void LinkChanged(const LinkView&) {}
    virtual void PresetNamesChanged(PresetList) {}
    virtual void DeviceNumberChanged(const std::string&) {}
    virtual void ShowMessage(const SessionMessage&) {}
    // The processor is locked: the editor shows its unlock box (UnlockStage is now 2).
    virtual void UnlockStep() {}
    // The processor is not this model: offer the updater.
    virtual void NewVersionNotice() {}
};

} // namespace dq5
