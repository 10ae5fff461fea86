#pragma once
// A dispatch for window tests that need no change dispatch.

#include "sonavel/ui/page_dispatch.h"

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
    LastChange LastChanged() const override { return last_; }
    void ApplyDragged(DragTarget target, ModuleAddr address, double raw) override;

private:
    TForm1& window_;
    LastChange last_;
};

} // namespace dq5::ui
