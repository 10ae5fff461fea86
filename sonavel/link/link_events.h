#pragma once
// What the link reports upward: status texts and message ids (never text), the
// link as the windows show it, the processor's own data, and the two interfaces
// the link core calls with them.

#include "sonavel/link/link_state.h"
#include "sonavel/link/transport.h"
#include "sonavel/model/address.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dq5 {

inline constexpr int PresetSlots = 16;
using PresetNames = std::array<std::string, PresetSlots>;

// Status texts of the link label and the status window; the UI words them.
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

    bool operator==(const TransportLabel&) const = default;
};

// Why a link or a search ended.
enum class LinkEnd : std::uint8_t {
    None,
    Unlinked,        // the user ended it
    NoProcessor,     // search given up: nothing answered
    TransferGivenUp, // a processor answered, then a transfer got no reply
    LinkLost,        // online, then silent (or the HID device went away)
    WrongModel,      // the processor is not the expected model
};

// The link as the windows show it. Published whole after every change.
inline constexpr std::uint32_t ColourSilver = 0xC0C0C0;
inline constexpr std::uint32_t ColourLime = 0x00FF00;

struct LinkView {
    int LinkState = 0; // 2 online
    LinkText Label = LinkText::Offline;
    std::uint32_t LabelColour = ColourSilver;
    bool LinkedLook = false;  // link button shows its "unlink" look
    bool PcLinkShown = false; // Image_PCLink
    bool StatusShown = false; // status window (TForm2) visible
    TransportLabel Transport; // what the search is trying
    int Progress = 0;         // percent of the current transfer
    CommType Comm = CommType::Hid;
    LinkEnd Ended = LinkEnd::None;

    bool operator==(const LinkView&) const = default;
};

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
    ChangesNotSent,  // the link ended with changes not acknowledged; Args: their count
    PacedAgain,      // a fast transfer met a lost or damaged reply: the rest goes at the step pace
};

// What the processor told about itself. The receive parser fills it; the
// session owns it and hands it out read-only.
struct ProcessorData {
    PresetNames PresetNamesA;
    PresetNames PresetNamesB;
    std::string PanelPassword;
    std::string SysPassword;
    std::string DeviceNumber; // eight hex digits once received
};

// A unit the processor sent, as far as the transfer steps care.
struct ReplyUnit {
    bool Ack = false;     // an acknowledgement, any code
    bool Damaged = false; // cut short or a wrong checksum
    int Module = -1;      // of a frame
    int Slot = -1;
};

// What the send path and the receive parser report; the link lifecycle takes it.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    virtual void LinkLabelWindow(LinkText text) = 0;
    virtual void Message(MessageId id) = 0;
    // The processor's pitch (0/3) changed by itself: display only, nothing is sent.
    virtual void ApplyPitchValue(int value) = 0;
    // Runs a completion step.
    virtual void DisCheckWindow(CheckMode uMode) = 0;
    // The processor is not this model: offer the updater.
    virtual void ShowNewVersionNotice() = 0;
    // The device number arrived (ProcessorData::DeviceNumber holds it).
    virtual void DeviceIDLabel(std::string_view text) = 0;
    // A preset name or a password arrived (ProcessorData holds it); slot of module 30.
    virtual void SystemTextReceived(int /*slot*/) {}
    // An acknowledgement or a status frame arrived.
    virtual void Answered() {}
    // One unit was cut, checked and applied (its flags are set).
    virtual void UnitParsed(const ReplyUnit& /*unit*/) {}
    // Everything received in one serial event, TCP chunk or HID report was handled.
    virtual void InputDone() {}
};

// What the link lifecycle tells its owner (the editor session).
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void LinkChanged(const LinkView&) {}
    // A search starts: the access lock goes back to its first stage.
    virtual void SearchStarted() {}
    // The full read ended with the processor in scene 0 (sing) or 1 (dance); the
    // pages' remap follows it before anything is pulled from the device mirror.
    virtual void SceneReported(int /*scene*/) {}
    // A bulk transfer of modules firstModule..lastModule ended, before the link
    // is shown online again: the pages are refreshed from the device mirror.
    virtual void TransferFinished(int /*firstModule*/, int /*lastModule*/, bool /*write*/) {}
    // The processor acknowledged a stored preset (3 list A, 23 list B): the name
    // lists are shown again before the link label changes.
    virtual void PresetStored(CheckMode /*uMode*/) {}
    // A completion step ran (0 after an unlink).
    virtual void StepDone(CheckMode /*uMode*/) {}
    virtual void Message(MessageId) {}
    // The link ended while `count` changes were shown but not acknowledged (not resent).
    virtual void ChangesNotSent(int /*count*/) {}
    virtual void PitchChanged(int) {}
    virtual void WrongModel() {}
    virtual void DeviceNumberChanged(const std::string&) {}
    virtual void SystemTextReceived(int /*slot*/) {}
};

} // namespace dq5
