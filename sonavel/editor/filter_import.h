#pragma once
// Filter text onto the channel the editor shows, and back: the mapping a window
// previews, the values it sends once the user agrees, and the text it exports.

#include "sonavel/eq/filter_mapping.h"
#include "sonavel/eq/filter_text.h"
#include "sonavel/model/tables.h"

#include <array>
#include <string>
#include <string_view>

namespace dq5 {

class EditorCore;

struct FilterImport {
    FilterTextResult Read; // why the text was refused, if it was
    FilterText Text;       // its filters and skipped lines
    FilterMapping Mapping; // onto the shown channel
    int Module = -1;       // the editor module the changes go to
    AuxBands Aux = AuxBands::Lower;
    // The shown channel's row before and after the mapping, to draw both curves.
    std::array<HighLowData, SlotRoom> Before{};
    std::array<HighLowData, SlotRoom> After{};
    bool Ok() const { return Read.Ok() && Mapping.Ok(); }
};

// Reads `bytes` and maps them onto the shown page's channel (its bands `aux` on the
// AUX page). Nothing is sent or stored.
FilterImport PrepareFilterImport(const EditorCore& core, std::string_view bytes, AuxBands aux,
                                 bool keepStrongest = false);

// Sends the mapping's changes as the user's own; returns how many values went.
int ApplyFilterImport(EditorCore& core, const FilterImport& import);

// The shown channel as filter text; empty when the page has no such channel.
std::string ExportShownFilters(const EditorCore& core, AuxBands aux);

} // namespace dq5
