#pragma once
// A dispatch for window tests that need no change dispatch.

#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/page_dispatch.h"

#include <memory>

namespace dq5::ui {

class TForm1;

// RefreshPage shows the mirror's values as text without sending or moving partners;
// ButtonAction handles only the navigation kind (10); ResetEq does only the start-up
// reset of every channel, which sends nothing.
class StubDispatch : public PageDispatch {
public:
    explicit StubDispatch(TForm1& window) : window_(window) {}
    void RefreshPage(int module) override;
    int ButtonAction(QObject* button, ButtonKind kind) override;
    void ResetEq(int module) override;
    void MoveSlider(Slider* bar, int position) override;
    LastChange LastChanged() const override { return last_; }
    void ApplyDragged(DragTarget target, ModuleAddr address, double raw) override;

private:
    TForm1& window_;
    LastChange last_;
};

// The main window with its floating panels over a stub dispatch, for window tests
// that need no change dispatch. Not shown yet.
struct StubbedWindow {
    StubbedWindow(EditorSession& session, const WindowSetup& setup)
        : Core(std::make_unique<EditorCore>(session)), Main(std::make_unique<TForm1>(*Core, setup)),
          Stub(std::make_unique<StubDispatch>(*Main)),
          Sys(std::make_unique<TForm4>(Main->Kit(), nullptr)),
          Save(std::make_unique<TForm5>(Main->Kit(), nullptr)),
          Input(std::make_unique<TForm6>(Main->Kit(), nullptr)),
          Notice(std::make_unique<TForm7>(nullptr)) {
        Main->SetDispatch(Stub.get());
        Main->AttachPanels(Sys.get(), Save.get(), Input.get(), Notice.get());
    }

    std::unique_ptr<EditorCore> Core;
    std::unique_ptr<TForm1> Main;
    std::unique_ptr<StubDispatch> Stub;
    std::unique_ptr<TForm4> Sys;
    std::unique_ptr<TForm5> Save;
    std::unique_ptr<TForm6> Input;
    std::unique_ptr<TForm7> Notice;
};

} // namespace dq5::ui
