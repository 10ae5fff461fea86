#pragma once
// What the editor session tells its observers: typed notifications, and the ids
// of the texts they name (the UI holds both languages of every text).

#include "sonavel/link/link_events.h"
#include "sonavel/model/address.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dq5 {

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
    // A transfer that read the processor's values (a link's full read, a recall),
    // not one that wrote the editor's.
    bool Read = false;
};

enum class PresetList : std::uint8_t { A, B }; // device modes, EQ presets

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
