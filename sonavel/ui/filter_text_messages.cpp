// Both languages' wording of filter text faults, skipped lines and mapping notes.
#include "sonavel/ui/filter_text_messages.h"

#include "sonavel/eq/filter_response.h"
#include "sonavel/model/scales.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace dq5 {

namespace {

// The text of the language: Chinese for 1, English otherwise.
std::string_view W(int language, std::string_view cn, std::string_view en) {
    // Chinese is chosen only for WordsChinese; every other language number gets English.
    return language == WordsChinese ? cn : en;
}

std::string Number(double v, int decimals) {
    char buf[64];
    // The precision comes from the argument, so Number(2.345, 1) gives "2.3".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Some C locales write a decimal comma; the texts always use a point.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::string LineOf(int line, int language) {
    // A line of 0 or below gives no prefix, so messages that are not tied to a line start with
    // their text.
    if (line <= 0) {
        return {};
    }
    return language == WordsChinese ? "第 " + std::to_string(line) + " 行："
                                    : "line " + std::to_string(line) + ": ";
}

std::string BandName(int band, int language) {
    // Bands are shown from 1, so band 0 reads "band 1".
    return std::string(W(language, "频段 ", "band ")) + std::to_string(band + 1);
}

std::string Colon(int language) {
    // Chinese uses a full-width colon with no space, and English uses ": ".
    return std::string(W(language, "：", ": "));
}

std::string TypeName(int type) {
    std::string_view n =
        FilterTypeNames[static_cast<std::size_t>(std::clamp(type, 0, FilterTypeCount - 1))];
    while (!n.empty() && n.back() == ' ') {
        n.remove_suffix(1);
    }
    return std::string(n);
}

std::string Hz(int raw) {
    // The raw step is clamped to the frequency table before "Hz" is added.
    return std::string(FreqText[static_cast<std::size_t>(std::clamp(raw, 0, FreqSteps - 1))]) +
           "Hz";
}

} // namespace

std::string DescribeFilterTextError(const FilterTextResult& r, int language) {
    // The line prefix is added only for the faults that name a line: too long and binary.
    const std::string at = LineOf(r.Line, language);
    switch (r.Error) {
    case FilterTextError::None:
        return {};
    case FilterTextError::Empty:
        return std::string(W(language, "文本为空", "the text is empty"));
    case FilterTextError::TooLarge: {
        // Integer division: the byte limit is shown in whole KiB, rounded down.
        const std::string kib = std::to_string(MaxFilterTextBytes / 1024);
        return language == WordsChinese ? "大于 " + kib + " KiB：不是滤波器文本"
                                        : "larger than " + kib + " KiB: not a filter text";
    }
    case FilterTextError::LineTooLong: {
        const std::string n = std::to_string(MaxFilterLineLength);
        return at + (language == WordsChinese
                         ? "超过 " + n + " 个字符：不是滤波器文本"
                         : "longer than " + n + " characters: not a filter text");
    }
    case FilterTextError::Binary:
        return at + std::string(W(language, "含有控制字符：不是文本文件",
                                  "a control character: not a text file"));
    case FilterTextError::TooManyFilters: {
        const std::string n = std::to_string(r.Count);
        const std::string most = std::to_string(MaxTextFilters);
        return language == WordsChinese
                   ? "启用了 " + n + " 个滤波器；一个通道的滤波器文本最多 " + most + " 个"
                   : n + " filters switched on; a filter text for one channel has at most " + most;
    }
    case FilterTextError::NoFilters:
        return std::string(W(language, "文本中没有启用的滤波器，也没有前级增益",
                             "no filter switched on and no preamp in the text"));
    }
    // Reached only for an error value outside the listed cases, which gives an empty text.
    return {};
}

std::string DescribeSkippedLine(const SkippedLine& s, int language) {
    // A reason outside the listed cases leaves the reason empty, so only the line prefix is
    // returned.
    std::string_view why;
    switch (s.Reason) {
    case SkipReason::Comment:
        why = W(language, "注释，已跳过", "comment, skipped");
        break;
    case SkipReason::Off:
        why = W(language, "滤波器已关闭，已跳过", "filter switched off, skipped");
        break;
    case SkipReason::NoFilter:
        why = W(language, "无滤波器（NO），已跳过", "no filter (NO), skipped");
        break;
    case SkipReason::Unknown:
        why = W(language, "不是滤波器行，已跳过", "not a filter line, skipped");
        break;
    case SkipReason::Malformed:
        why = W(language, "缺少数值或数值无法读取，已跳过",
                "a value is missing or unreadable, skipped");
        break;
    case SkipReason::ExtraPreamp:
        why = W(language, "第二个前级增益，已跳过", "a second preamp, skipped");
        break;
    }
    return LineOf(s.Line, language) + std::string(why);
}

std::string DescribeMappingError(const FilterMapping& m, int language) {
    const std::string count = std::to_string(m.Count);
    const std::string room = std::to_string(m.Room);
    const bool cn = language == WordsChinese;
    switch (m.Error) {
    case MappingError::None:
        return {};
    case MappingError::NotAChannel:
        return std::string(W(language, "该模块没有可用于滤波器文本的频段",
                             "the module has no bands for filter text"));
    case MappingError::TooManyBands:
        return cn ? "文本有 " + count + " 个 EQ 滤波器，但通道只有 " + room + " 个频段"
                  : "the text has " + count + " EQ filters but the channel has " + room + " bands";
    case MappingError::TooManyHighPass:
    case MappingError::TooManyLowPass: {
        const bool high = m.Error == MappingError::TooManyHighPass;
        if (cn) {
            // A room of 0 means the channel has neither filter; any other room reads as exactly
            // one of the kind asked for.
            return "文本有 " + count + (high ? " 个高通滤波器，但通道" : " 个低通滤波器，但通道") +
                   (m.Room == 0 ? "没有高通和低通" : (high ? "只有一个高通" : "只有一个低通"));
        }
        const std::string kind = high ? "high" : "low";
        return "the text has " + count + " " + kind + "-pass filters but the channel has " +
               (m.Room == 0 ? std::string("no high-pass or low-pass") : "one " + kind + "-pass");
    }
    }
    return {};
}

std::string DescribeMappingNote(const MappingNote& n, int language) {
    const bool cn = language == WordsChinese;
    const std::string at = LineOf(n.Line, language) +
                           (n.Band >= 0 ? BandName(n.Band, language) + Colon(language) : "");
    // Frequencies and gains are written with one decimal; the Q cases below use two.
    const std::string asked1 = Number(n.Asked, 1);
    const std::string got1 = Number(n.Got, 1);
    switch (n.Kind) {
    case MappingNoteKind::FrequencyClamped:
        return at + asked1 + "Hz" +
               (cn ? " 超出通道的档位范围：" : " is outside the channel's steps: ") + got1 + "Hz";
    case MappingNoteKind::GainClamped:
        return at + (cn ? "增益 " + asked1 + "dB 被限制为 " + got1 + "dB"
                        : "gain " + asked1 + "dB clamped to " + got1 + "dB");
    case MappingNoteKind::GainLimited:
        return at + (cn ? "增益 " + asked1 + "dB 受 AUX 上限限制为 " + got1 + "dB"
                        : "gain " + asked1 + "dB limited to " + got1 + "dB by the AUX limits");
    case MappingNoteKind::QClamped:
        return at + "Q " + Number(n.Asked, 2) + (cn ? " 被限制为 " : " clamped to ") +
               Number(n.Got, 2);
    case MappingNoteKind::TypeApproximated:
        return at + "Q " + Number(n.Asked, 2) +
               (cn ? " 没有完全对应的滤波器类型：" : " has no exact filter type: ") +
               TypeName(n.Type) + (cn ? "（Q " : " (Q ") + Number(n.Got, 2) + (cn ? "）" : ")");
    case MappingNoteKind::HighPassOff:
        return at + (cn ? asked1 + "Hz 的高通落在最低档，滤波器关闭（Bypass）"
                        : "high-pass at " + asked1 +
                              "Hz lands on the lowest step, which switches it off (Bypass)");
    case MappingNoteKind::LowPassOff:
        return at + (cn ? asked1 + "Hz 的低通落在最高档，滤波器关闭（Bypass）"
                        : "low-pass at " + asked1 +
                              "Hz lands on the highest steps, which switch it off (Bypass)");
    case MappingNoteKind::FilterDropped:
        // A nonzero asked value is shown as the dropped filter's gain; zero reads as no room left.
        if (n.Asked != 0) {
            return at +
                   (cn ? "未采用（增益 " + asked1 + "dB）" : "left out (gain " + asked1 + "dB)");
        }
        return at + std::string(W(language, "未采用（没有位置）", "left out (no room)"));
    case MappingNoteKind::PreampIgnored:
        // These last three notes apply to the whole channel and carry no line or band prefix.
        return cn ? "前级增益 " + asked1 + "dB 未应用：通道没有自己的前级增益"
                  : "preamp " + asked1 + "dB is not applied: the channel has no preamp of its own";
    case MappingNoteKind::EqThroughOn:
        return std::string(W(language, "通道的 EQ 直通已打开：关闭后这些频段才起作用",
                             "the channel's EQ bypass is on: the bands take effect once it is "
                             "off"));
    case MappingNoteKind::InOrder:
        return std::string(W(language, "滤波器编号与通道的频段不对应：按文本顺序放置",
                             "the filter numbers do not name the channel's bands: placed in "
                             "text order"));
    }
    return {};
}

std::string DescribeMappedPoint(const MappedPoint& p, int language) {
    const bool cn = language == WordsChinese;
    const std::string from = p.Line > 0 ? (cn ? "（第 " + std::to_string(p.Line) + " 行）"
                                              : " (line " + std::to_string(p.Line) + ")")
                                        : "";
    if (p.Band < 0) {
        // A high-pass counts as off at step 0, and a low-pass at step 360 or above, but neither
        // does when its mode is 0.
        const bool off = p.Mode != 0 && (p.HighPass ? p.Frequency == 0 : p.Frequency >= 360);
        const std::string_view kind =
            p.HighPass ? W(language, "高通：", "high-pass: ") : W(language, "低通：", "low-pass: ");
        return std::string(kind) + TypeName(p.Mode) + " " + Hz(p.Frequency) +
               (off ? std::string(W(language, "（关闭）", " (off)")) : "") + from;
    }
    const std::string head = BandName(p.Band, language) + Colon(language);
    // Modes outside peak to high shelf are shown as bypass, with no values.
    if (p.Mode < BandPeak || p.Mode > BandHighShelf) {
        return head + std::string(W(language, "直通", "bypass"));
    }
    const char* type = p.Mode == BandPeak ? "PK" : p.Mode == BandLowShelf ? "LS" : "HS";
    // The raw gain becomes decibels as raw / 5 − 24: raw 120 gives 0.0 dB and raw 130 gives 2.0
    // dB. Shelves label the Q step "slope", and the Q index is clamped to the table.
    return head + type + " " + Hz(p.Frequency) + " " + Number(p.Gain / 5.0 - 24.0, 1) + "dB " +
           std::string(p.Mode == BandPeak ? std::string_view("Q ")
                                          : W(language, "斜率 ", "slope ")) +
           std::string(QText[static_cast<std::size_t>(std::clamp(p.Q, 0, QSteps - 1))]) + from;
}

} // namespace dq5
