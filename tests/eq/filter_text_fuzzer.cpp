// Arbitrary text through the filter text reader and onto a channel: a refused text
// changes nothing, a mapped one changes only the channel's own slots and gives a
// finite error, and the channel it leaves exports to a text that maps back unchanged.
#include "sonavel/eq/filter_mapping.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using Row = std::array<dq5::HighLowData, dq5::SlotRoom>;

std::size_t Index(int slot) {
    return static_cast<std::size_t>(slot);
}

void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool ChannelSlot(const dq5::FilterChannel& ch, int slot) {
    for (int b = 0; b < ch.Bands; ++b) {
        for (int k = 0; k < 5; ++k) {
            if (slot == dq5::EqSlot(ch.Module, ch.FirstBand + b, k)) {
                return true;
            }
        }
    }
    return ch.HasFilters() && ((slot >= ch.HighPassSlot && slot <= ch.HighPassSlot + 1) ||
                               (slot >= ch.LowPassSlot && slot <= ch.LowPassSlot + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the channel and the options; the rest is the text.
    const int module = data[0] % 25;
    const auto aux = (data[0] & 0x40) != 0 ? dq5::AuxBands::Upper : dq5::AuxBands::Lower;
    const bool keep = (data[0] & 0x80) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    dq5::FilterText parsed;
    if (!dq5::ParseFilterText(text, parsed).Ok()) {
        Require(parsed.Filters.empty() && parsed.Skipped.empty() && !parsed.Preamp);
        return 0;
    }
    const std::optional<dq5::FilterChannel> ch = dq5::FilterChannelOf(module, aux);
    if (!ch) {
        return 0;
    }
    // Values the processor can hold, each band with values of its own; AUX limits wide open.
    Row row{};
    for (int b = 0; b < dq5::EqBands[static_cast<std::size_t>(module)]; ++b) {
        const std::array<int, 5> top = {3, 360, 180, 100, 24};
        for (int k = 0; k < 5; ++k) {
            row[static_cast<std::size_t>(dq5::EqSlot(module, b, k))] =
                (b * 37 + k * 11) % (top[k] + 1);
        }
    }
    if (module == dq5::AuxModule) {
        for (int b = 0; b < 6; ++b) {
            row[static_cast<std::size_t>(dq5::EqSlot(module, b, 2))] = 60 + b * 20;
            row[Index(31 + 2 * b)] = 180;
            row[Index(32 + 2 * b)] = 60;
        }
    }
    if (ch->HasFilters()) {
        row[static_cast<std::size_t>(ch->HighPassSlot)] = module % 13;
        row[Index(ch->HighPassSlot + 1)] = module * 5 % (ch->FilterFreqTop + 1);
        row[static_cast<std::size_t>(ch->LowPassSlot)] = (module + 5) % 13;
        row[Index(ch->LowPassSlot + 1)] = ch->FilterFreqTop - module;
    }
    const dq5::FilterMapping m = dq5::MapFilterText(parsed, module, aux, row.data(), keep);
    if (!m.Ok()) {
        Require(m.Changes.empty());
        return 0;
    }
    Require(std::isfinite(m.MaxErrorDb));
    Row after = row;
    for (const dq5::SlotValue& v : m.Changes) {
        Require(ChannelSlot(m.Channel, v.Slot));
        after[static_cast<std::size_t>(v.Slot)] = v.Value;
    }
    dq5::FilterText again;
    Require(dq5::ParseFilterText(dq5::ExportFilterText(module, aux, after.data()), again).Ok() ||
            again.Filters.empty());
    if (!again.Filters.empty()) {
        Require(dq5::MapFilterText(again, module, aux, after.data(), false).Changes.empty());
    }
    return 0;
}
