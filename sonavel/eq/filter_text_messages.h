#pragma once
// English sentences for the filter text reader and mapping, for the tools; the
// editor words the same ids in its own languages.

#include "sonavel/eq/filter_mapping.h"
#include "sonavel/eq/filter_text.h"

#include <string>

namespace dq5 {

// Why the text was refused, for example "line 3: a control character: not a text file".
std::string DescribeFilterTextError(const FilterTextResult& r);
// "line 4: comment, skipped".
std::string DescribeSkippedLine(const SkippedLine& s);
// Why the mapping was refused, naming the counts.
std::string DescribeMappingError(const FilterMapping& m);
// One note of a mapping.
std::string DescribeMappingNote(const MappingNote& n);
// One band or filter point as mapped: "band 1: PK 1000Hz -3.4dB Q 2.00 (line 3)".
std::string DescribeMappedPoint(const MappedPoint& p);

} // namespace dq5
