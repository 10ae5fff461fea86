#pragma once
// The editor's windows made as one: the main window, its floating panels and the
// change dispatch, bound to a session. The program, the tests and the benches all
// build the editor through it.

#include "sonavel/ui/main_window.h"

#include <memory>

namespace dq5 {
class EditorSession;
}

namespace dq5::ui {

class AccessControls;
class ChangeDispatch;
class DeviceModes;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

class Editor {
public:
    Editor(EditorSession& session, const WindowSetup& setup);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    EditorCore& Core() { return *core_; }
    TForm1& Main() { return *main_; }
    ChangeDispatch& Dispatch() { return *dispatch_; }
    DeviceModes& Modes() { return *modes_; }
    AccessControls& Access() { return *access_; }
    TForm4& SysPanel() { return *sysPanel_; }
    TForm5& SavePanel() { return *savePanel_; }
    TForm6& InputPanel() { return *inputPanel_; }
    TForm7& Notice() { return *notice_; }

private:
    EditorSession& session_;
    std::unique_ptr<EditorCore> core_; // outlives the windows that hold it
    std::unique_ptr<TForm1> main_;
    // The panels are windows of their own and go before the main window.
    std::unique_ptr<TForm4> sysPanel_;
    std::unique_ptr<TForm5> savePanel_;
    std::unique_ptr<TForm6> inputPanel_;
    std::unique_ptr<TForm7> notice_;
    ChangeDispatch* dispatch_ = nullptr; // a child of the main window
    DeviceModes* modes_ = nullptr;       // a child of the main window
    AccessControls* access_ = nullptr;   // a child of the main window
};

// Windows in their order: main window (listening to the session), volume/system
// panel, save panel, input panel, new-version notice; then the dispatch, connected.
// Nothing is shown yet.
std::unique_ptr<Editor> BuildEditor(EditorSession& session, const WindowSetup& setup);

} // namespace dq5::ui
