#pragma once
// A stand-in for the main window around the EQ view: editor state set by the
// test, a parameter store with every channel at its defaults, and a record of
// the requests the view makes.

#include "sonavel/eq/eq_points.h"
#include "sonavel/eq/eq_view_host.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

#include <array>
#include <string>
#include <vector>

namespace dq5::test {

struct Applied {
    DragTarget Target;
    ModuleAddr Address;
    double Raw;
};

class FakeEqHost : public EqViewHost {
public:
    FakeEqHost() {
        for (int m : {0, 2, 3, 5, 7, 8, 20, 21, 22}) {
            ResetChannel(m);
        }
    }

    // Every band a 0 dB peak at its default frequency, filters off.
    void ResetChannel(int module) {
        for (int b = 0; b < EqBands[static_cast<std::size_t>(module)]; ++b) {
            SetBand(module, b, BandPeak, EqDefaultPosition(module, b), 120, 16);
        }
        const ChannelLayout l = ChannelLayoutOf(module);
        if (l.HasFilters()) {
            store.SetUiValue(MakeAddr(module, l.HighPassSlot), 0);
            store.SetUiValue(MakeAddr(module, l.HighPassSlot + 1), 0);
            store.SetUiValue(MakeAddr(module, l.LowPassSlot), 0);
            store.SetUiValue(MakeAddr(module, l.LowPassSlot + 1), 360);
        }
    }

    void SetBand(int module, int band, int mode, int freqRaw, int gainRaw, int qRaw) {
        const int values[] = {mode, freqRaw, gainRaw, qRaw, qRaw};
        for (int k = 0; k < 5; ++k) {
            store.SetUiValue(MakeAddr(module, EqSlot(module, band, k)), values[k]);
        }
    }

    // High-pass (or low-pass) filter of a channel: type and frequency position.
    void SetFilter(int module, bool lowPass, int type, int freqRaw) {
        const ChannelLayout l = ChannelLayoutOf(module);
        const int slot = lowPass ? l.LowPassSlot : l.HighPassSlot;
        store.SetUiValue(MakeAddr(module, slot), type);
        store.SetUiValue(MakeAddr(module, slot + 1), freqRaw);
    }

    void ShowPage(int module, int pageIndex) { page = module * 256 + pageIndex; }

    // EqViewHost
    int CurrentPage() const override { return page; }
    int ManualMode() const override { return manual; }
    bool StartupDone() const override { return startupDone; }
    int OutputSelect() const override { return outputSelect; }
    bool EqPassLabelVisible() const override { return eqBypass; }
    int AuxTabIndex() const override { return auxTab; }
    bool RedrawSuspended() const override { return suspended; }
    std::string PointLabelCaption(int pageKind, int index) const override {
        static constexpr std::array<int, 10> bands = {15, 20, 7, 10, 5, 3, 6, 0, 3, 7};
        const bool inRow =
            pageKind >= 0 && pageKind < 10 && index < bands[static_cast<std::size_t>(pageKind)];
        return inRow ? std::to_string(index + 1) : std::string();
    }
    bool AuxPointLabelsTransparent() const override { return auxUpper; }
    int CurrentPoint(int pageKind) const override {
        return currentPoint[static_cast<std::size_t>(pageKind)];
    }
    LastChange LastChanged() const override { return last; }
    bool WheelActive() const override { return wheel; }
    const ParameterStore& Store() const override { return store; }

    void ActivateEdit(ModuleAddr address) override { activated.push_back(address); }
    // As the change dispatch does: store the value and record it as the last change.
    void ApplyValue(DragTarget target, ModuleAddr address, double raw) override {
        applied.push_back({target, address, raw});
        store.SetUiValue(address, static_cast<int>(raw));
        last = {address, static_cast<int>(raw)};
    }
    void StepActiveEdit(int code) override { steps.push_back(code); }

    ParameterStore store;
    int page = 0;
    int manual = 1;
    bool startupDone = true;
    int outputSelect = 8;
    bool eqBypass = false;
    int auxTab = 1;
    bool suspended = false;
    bool auxUpper = false;
    bool wheel = false;
    std::array<int, 9> currentPoint{};
    LastChange last;

    std::vector<Applied> applied;
    std::vector<ModuleAddr> activated;
    std::vector<int> steps;
};

} // namespace dq5::test
