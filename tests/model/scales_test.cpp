#include "sonavel/model/scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace dq5 {
namespace {

// Independent of the compile-time table: std::pow and decimal rounding.
double ReferenceFrequency(int i) {
    const double v = 1000.0 * std::pow(2.0, (i - 204) / 36.0);
    const double unit = std::pow(10.0, std::floor(std::log10(v)) - 2);
    return std::round(v / unit) * unit;
}

TEST(FreqTable, FollowsTheOctaveFormulaExceptTheMarkedPositions) {
    for (int i = 0; i < FreqSteps; ++i) {
        if (i == 24 || (i >= 81 && i <= 84)) {
            continue;
        }
        EXPECT_NEAR(FreqValue[i], ReferenceFrequency(i), 1e-9 * FreqValue[i]) << "position " << i;
    }
}

struct FreqCase {
    int index;
    double value;
    const char* text;
};

TEST(FreqTable, KnownEntries) {
    const FreqCase cases[] = {
        {0, 19.7, "19.7"},       {1, 20.1, "20.1"},       {2, 20.5, "20.5"},
        {3, 20.9, "20.9"},       {24, 31.3, "31.3"},      {81, 94.0, "94.0"},
        {82, 95.0, "95.0"},      {83, 97.0, "97.0"},      {84, 99.0, "99.0"},
        {85, 101.0, "101.0"},    {203, 981.0, "981.0"},   {204, 1000.0, "1000"},
        {360, 20200.0, "20200"}, {361, 20600.0, "20600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreqValue[c.index], c.value) << c.index;
        EXPECT_EQ(FreqText[c.index], c.text) << c.index;
    }
}

TEST(FreqTable, TextReadsAsTheValueWithOneDecimalBelow1000) {
    for (int i = 0; i < FreqSteps; ++i) {
        const std::string text(FreqText[i]);
        EXPECT_EQ(std::stod(text), FreqValue[i]) << i;
        const bool hasPoint = text.find('.') != std::string::npos;
        EXPECT_EQ(hasPoint, FreqValue[i] < 1000.0) << text;
        if (hasPoint) {
            EXPECT_EQ(text.size() - text.find('.'), 2u) << text;
        }
        if (i > 0) {
            EXPECT_GT(FreqValue[i], FreqValue[i - 1]) << i;
        }
    }
}

TEST(QTable, ValuesAreTheNumbersOfTheTexts) {
    for (int i = 0; i < QSteps; ++i) {
        EXPECT_EQ(QValue[i], std::stof(std::string(QText[i]))) << QText[i];
    }
    EXPECT_EQ(QText[16], "1.00");
    EXPECT_EQ(QText[100], "128.00");
}

} // namespace
} // namespace dq5
