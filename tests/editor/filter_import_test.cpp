// Tests of filter text import and export on the channel the editor shows.
#include "sonavel/editor/filter_import.h"

#include "sonavel/editor/editor_core.h"
#include "sonavel/session/editor_session.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dq5 {
namespace {

bool RowIs(const EditorCore& core, int module, const std::array<HighLowData, SlotRoom>& row) {
    const HighLowData* shown = core.Store().UiRow(module);
    return std::equal(shown, shown + SlotCount[static_cast<std::size_t>(module)], row.begin());
}

// The processor's side (undo and redo write device values; the window then redraws).
bool DeviceRowIs(const EditorCore& core, int module, const std::array<HighLowData, SlotRoom>& row) {
    for (int s = 0; s < SlotCount[static_cast<std::size_t>(module)]; ++s) {
        if (core.Store().DeviceValue(MakeAddr(module, s)) != row[static_cast<std::size_t>(s)]) {
            return false;
        }
    }
    return true;
}

TEST(FilterImport, PreviewChangesNothingAndOkSendsTheMappedValues) {
    EditorSession session;
    EditorCore core(session);
    core.Page.CurrentModule = 0;
    const FilterImport imp = PrepareFilterImport(
        core, "Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00\n", AuxBands::Lower);
    ASSERT_TRUE(imp.Ok());
    ASSERT_FALSE(imp.Mapping.Changes.empty());
    EXPECT_TRUE(RowIs(core, 0, imp.Before)); // a preview stores nothing
    EXPECT_FALSE(RowIs(core, 0, imp.After));

    EXPECT_EQ(ApplyFilterImport(core, imp), static_cast<int>(imp.Mapping.Changes.size()));
    EXPECT_TRUE(RowIs(core, 0, imp.After));
    // One step of the history undoes the whole import, and redo brings it back.
    EXPECT_TRUE(DeviceRowIs(core, 0, imp.After));
    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Sent);
    EXPECT_TRUE(DeviceRowIs(core, 0, imp.Before));
    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Nothing);
    EXPECT_EQ(core.Do(intent::Redo{}), Outcome::Sent);
    EXPECT_TRUE(DeviceRowIs(core, 0, imp.After));
    // What is exported now reads back onto the same values.
    const FilterImport again =
        PrepareFilterImport(core, ExportShownFilters(core, AuxBands::Lower), AuxBands::Lower);
    ASSERT_TRUE(again.Ok());
    EXPECT_TRUE(again.Mapping.Changes.empty());
}

// The output page stands for the output it shows: a subwoofer's low-pass stops at
// its own top step.
TEST(FilterImport, TheOutputPageMapsOntoTheShownOutput) {
    EditorSession session;
    EditorCore core(session);
    core.Page.CurrentModule = 8;
    core.ChangeSelection([](Selection& s) { s.OutputSelect = 18; });
    const FilterImport imp =
        PrepareFilterImport(core, "Filter 1: ON LP Fc 5000 Hz\n", AuxBands::Lower);
    ASSERT_TRUE(imp.Ok());
    EXPECT_EQ(imp.Mapping.Channel.FilterFreqTop, 142);
    EXPECT_TRUE(
        std::any_of(imp.Mapping.Notes.begin(), imp.Mapping.Notes.end(), [](const MappingNote& n) {
            return n.Kind == MappingNoteKind::FrequencyClamped;
        }));
}

TEST(FilterImport, RefusedTextsSendNothing) {
    EditorSession session;
    EditorCore core(session);
    core.Page.CurrentModule = 0;
    const std::string binary("Filter 1: ON PK\0\x01\x02", 18);
    for (const std::string_view text :
         {std::string_view(""), std::string_view(binary), std::string_view("just words\n")}) {
        const FilterImport imp = PrepareFilterImport(core, text, AuxBands::Lower);
        EXPECT_FALSE(imp.Ok());
        EXPECT_EQ(ApplyFilterImport(core, imp), 0);
        EXPECT_TRUE(RowIs(core, 0, imp.Before));
    }
    core.Page.CurrentModule = 30; // the system page has no channel
    EXPECT_FALSE(
        PrepareFilterImport(core, "Filter 1: ON PK Fc 1000 Hz Gain 1 dB Q 1\n", AuxBands::Lower)
            .Ok());
    EXPECT_TRUE(ExportShownFilters(core, AuxBands::Lower).empty());
}

} // namespace
} // namespace dq5
