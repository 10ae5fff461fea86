#pragma once
// The words for filter text faults, skipped lines, mapping notes and mapped points,
// in both interface languages (1 Chinese, 0 English, as `Language`); the tools use English.

#include "sonavel/eq/filter_mapping.h"
#include "sonavel/eq/filter_text.h"

#include <string>

namespace dq5 {

inline constexpr int WordsEnglish = 0;
inline constexpr int WordsChinese = 1;

// Why the text was refused, for example "line 3: a control character: not a text file".
std::string DescribeFilterTextError(const FilterTextResult& r, int language = WordsEnglish);
// "line 4: comment, skipped".
std::string DescribeSkippedLine(const SkippedLine& s, int language = WordsEnglish);
// Why the mapping was refused, naming the counts.
std::string DescribeMappingError(const FilterMapping& m, int language = WordsEnglish);
// One note of a mapping.
std::string DescribeMappingNote(const MappingNote& n, int language = WordsEnglish);
// One band or filter point as mapped: "band 1: PK 1000Hz -3.6dB Q 2.00 (line 3)".
std::string DescribeMappedPoint(const MappedPoint& p, int language = WordsEnglish);

} // namespace dq5
