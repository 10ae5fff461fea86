// Tests of the wording of filter text faults and mapping notes in both languages.
#include "sonavel/ui/filter_text_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace dq5 {
namespace {

// Every note kind is built from the same numbers. Its English and Chinese wording must differ, and
// both must carry the first value: QClamped and TypeApproximated keep "15.25", while the rest only
// need the "15.2" prefix.
TEST(FilterTextMessages, EveryNoteIsWordedInBothLanguagesWithItsNumbers) {
    const MappingNoteKind kinds[] = {
        MappingNoteKind::FrequencyClamped, MappingNoteKind::GainClamped,
        MappingNoteKind::GainLimited,      MappingNoteKind::QClamped,
        MappingNoteKind::TypeApproximated, MappingNoteKind::HighPassOff,
        MappingNoteKind::LowPassOff,       MappingNoteKind::FilterDropped,
        MappingNoteKind::PreampIgnored};
    for (const MappingNoteKind k : kinds) {
        MappingNote n{k, 7, -1, 15.25, 12.5, 3};
        const std::string en = DescribeMappingNote(n, WordsEnglish);
        const std::string cn = DescribeMappingNote(n, WordsChinese);
        EXPECT_NE(en, cn);
        for (const std::string& s : {en, cn}) {
            EXPECT_NE(
                s.find(k == MappingNoteKind::QClamped || k == MappingNoteKind::TypeApproximated
                           ? "15.25"
                           : "15.2"),
                std::string::npos)
                << s;
        }
    }
}

TEST(FilterTextMessages, SentencesNameLineBandAndCounts) {
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {DescribeMappingNote({MappingNoteKind::GainClamped, 3, 1, 15, 12}),
         "line 3: band 2: gain 15.0dB clamped to 12.0dB"},
        {DescribeMappingNote({MappingNoteKind::GainClamped, 3, 1, 15, 12}, WordsChinese),
         "第 3 行：频段 2：增益 15.0dB 被限制为 12.0dB"},
        {DescribeSkippedLine({4, SkipReason::Off}), "line 4: filter switched off, skipped"},
        {DescribeFilterTextError({FilterTextError::Binary, 2, 0}),
         "line 2: a control character: not a text file"},
        {DescribeFilterTextError({FilterTextError::TooManyFilters, 0, 10000}, WordsChinese),
         "启用了 10000 个滤波器；一个通道的滤波器文本最多 100 个"},
        {DescribeMappedPoint({0, false, 3, 1, 204, 102, 28}),
         "band 1: PK 1000Hz -3.6dB Q 2.00 (line 3)"},
        {DescribeMappedPoint({-1, true, 5, 9, 73, 120, 0}, WordsChinese),
         "高通：24dB Link-Riley 80.3Hz（第 5 行）"},
        {DescribeMappedPoint({2, false, 0, 0, 100, 120, 16}), "band 3: bypass"},
    };
    // Every case in the table must produce its wanted text exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
    // The refusal text is built from Count and Room: 12 shows as "12 EQ filters" and 10 as "10
    // bands", in each language.
    FilterMapping refused;
    refused.Error = MappingError::TooManyBands;
    refused.Count = 12;
    refused.Room = 10;
    EXPECT_EQ(DescribeMappingError(refused),
              "the text has 12 EQ filters but the channel has 10 bands");
    EXPECT_EQ(DescribeMappingError(refused, WordsChinese),
              "文本有 12 个 EQ 滤波器，但通道只有 10 个频段");
}

} // namespace
} // namespace dq5
