// Filter text import and export for the channel the editor shows.
#include "sonavel/editor/filter_import.h"

#include "sonavel/editor/editor_core.h"
#include "sonavel/model/parameter_store.h"

#include <algorithm>

namespace dq5 {

namespace {
// The channel a module of the editor stands for now (the output page shows outputs
// 9..19, whose subwoofers have a shorter frequency range).
int ChannelModule(const EditorCore& core, int editorModule) {
    return ModuleOf(ParameterStore::ToDeviceAddress(core.Sel(), MakeAddr(editorModule, 0)));
}
} // namespace

FilterImport PrepareFilterImport(const EditorCore& core, std::string_view bytes, AuxBands aux,
                                 bool keepStrongest) {
    FilterImport r;
    r.Module = core.Page.CurrentModule;
    r.Aux = aux;
    if (r.Module < 0 || r.Module >= ModuleCount) {
        r.Mapping.Error = MappingError::NotAChannel;
        return r;
    }
    const HighLowData* row = core.Store().UiRow(r.Module);
    std::copy_n(row, SlotCount[static_cast<std::size_t>(r.Module)], r.Before.begin());
    r.After = r.Before;
    r.Read = ParseFilterText(bytes, r.Text);
    if (!r.Read.Ok()) {
        return r;
    }
    r.Mapping =
        MapFilterText(r.Text, ChannelModule(core, r.Module), aux, r.Before.data(), keepStrongest);
    ApplyMapping(r.Mapping, r.After.data());
    return r;
}

int ApplyFilterImport(EditorCore& core, const FilterImport& import) {
    if (!import.Ok()) {
        return 0;
    }
    // The whole import is one step of the history.
    core.Do(intent::BeginGesture{GestureKind::FilterImport});
    for (const SlotValue& c : import.Mapping.Changes) {
        core.Do(intent::SetValue{MakeAddr(import.Module, c.Slot), c.Value});
    }
    core.Do(intent::EndGesture{});
    return static_cast<int>(import.Mapping.Changes.size());
}

std::string ExportShownFilters(const EditorCore& core, AuxBands aux) {
    const int m = core.Page.CurrentModule;
    if (m < 0 || m >= ModuleCount) {
        return {};
    }
    return ExportFilterText(ChannelModule(core, m), aux, core.Store().UiRow(m));
}

} // namespace dq5
