#pragma once
// Filter text onto a channel's bands and high-/low-pass points (the processor's
// frequency, gain and Q steps), the cost of those steps in dB, and the channel
// written back as filter text.

#include "sonavel/eq/eq_points.h"
#include "sonavel/eq/filter_text.h"
#include "sonavel/model/address.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace dq5 {

// The bands and filter points one filter text stands for.
struct FilterChannel {
    int Module = -1;
    int FirstBand = 0; // the AUX page's microphone bands start at band 3
    int Bands = 0;
    int HighPassSlot = -1; // type slot, frequency the next one; -1: no filter points
    int LowPassSlot = -1;
    int FilterFreqTop = 360; // highest filter frequency step (142 on the subwoofers)
    bool HasFilters() const { return HighPassSlot >= 0; }
};

// Modules whose bands take filter text: every channel with bands (0, 2..24);
// not module 1, the music's second bank. `aux` picks the AUX module's music
// (bands 0..2) or microphone (3..5) bands.
std::optional<FilterChannel> FilterChannelOf(int module, AuxBands aux = AuxBands::Lower);

// What the mapping had to change or could not carry over.
enum class MappingNoteKind {
    FrequencyClamped, // outside the channel's steps: the nearest end (Asked, Got in Hz)
    GainClamped,      // outside the band's range (Asked, Got in dB)
    GainLimited,      // outside the AUX page's user limits (Asked, Got in dB)
    QClamped,         // outside the Q list, or a shelf outside entries 0..24 (Asked, Got)
    TypeApproximated, // high-/low-pass Q with no exact type: Type holds the one chosen (Asked = Q)
    HighPassOff,      // a high-pass on the lowest step, which switches it off (Asked Hz)
    LowPassOff,       // a low-pass on the highest steps, which switch it off (Asked Hz)
    FilterDropped,    // --keep-strongest left it out (Asked = gain in dB, 0 for pass filters)
    PreampIgnored,    // the channel has no preamp: Asked dB are not applied
    InOrder,          // the filter numbers do not name the bands: placed in text order
    EqThroughOn,      // the channel's EQ-through switch bypasses all its bands
};

struct MappingNote {
    MappingNoteKind Kind = MappingNoteKind::GainClamped;
    int Line = 0;  // text line, 0 for the whole text
    int Band = -1; // channel band (counted from 0 within the channel), -1 for none
    double Asked = 0;
    double Got = 0;
    int Type = -1; // filter type index for TypeApproximated
};

enum class MappingError {
    None,
    NotAChannel,     // the module has no bands that take filter text
    TooManyBands,    // Count EQ filters, Room bands
    TooManyHighPass, // Count high-pass filters, Room points (1, or 0 without filter points)
    TooManyLowPass,
};

// One raw value of the module's row: slot and value.
struct SlotValue {
    int Slot = 0;
    HighLowData Value = 0;
    bool operator==(const SlotValue&) const = default;
};

// One band or filter point as mapped, for showing the mapping.
struct MappedPoint {
    int Band = -1; // channel band, or -1 for a filter point
    bool HighPass = false;
    int Line = 0;      // text line, 0 when the text does not list it
    int Mode = 0;      // band mode 0..3, or the filter type index
    int Frequency = 0; // raw step
    int Gain = 120;    // raw gain (bands)
    int Q = 0;         // raw Q (peak) or shelf entry (shelves)
};

struct FilterMapping {
    MappingError Error = MappingError::None;
    int Count = 0;
    int Room = 0;
    FilterChannel Channel;
    std::vector<MappedPoint> Points; // every band of the channel, then the listed filter points
    std::vector<MappingNote> Notes;
    // The values that differ from the row the mapping started from, by slot.
    std::vector<SlotValue> Changes;
    // Largest |dB difference| over the display grid between the text's filters and
    // the mapped ones, both as second-order sections at 48 kHz.
    double MaxErrorDb = 0;
    bool Ok() const { return Error == MappingError::None; }
};

// Maps `text` onto the channel of `module` whose current values are `row` (165
// values; the AUX limits and the slots the text does not set come from it). Peaks
// become mode 1, low shelves 2, high shelves 3; bands the text does not list
// become bypass (mode only); filter points the text does not list are left alone.
// More EQ filters than bands is an error unless `keepStrongest` (largest |gain|).
// A refused text gives no changes.
FilterMapping MapFilterText(const FilterText& text, int module, AuxBands aux,
                            const HighLowData* row, bool keepStrongest);

// Writes the mapping's changes into a copy of the row it started from (the values
// to draw the mapped curve from, or to save).
void ApplyMapping(const FilterMapping& m, HighLowData* row);

// The channel's active bands and its filter points as filter text (CR LF lines),
// with the values as the processor holds them, so that mapping the text back
// onto the same row changes nothing. Empty for a module that is not a channel.
std::string ExportFilterText(int module, AuxBands aux, const HighLowData* row);

// Sample rate at which the text's filters and the mapped ones are compared.
inline constexpr double ComparisonRate = 48000.0;

} // namespace dq5
