#pragma once
// Value scales: raw parameter values to display text and back.

#include "sonavel/model/address.h"

#include <array>
#include <string>
#include <string_view>

namespace dq5 {

class ParameterStore;

inline constexpr int FreqSteps = 362; // frequency positions 0..361
inline constexpr int QSteps = 101;    // Q indices 0..100

// Frequency of each position in hertz, and its text ("19.7", "1000").
extern const std::array<double, FreqSteps> FreqValue;
extern const std::array<std::string_view, FreqSteps> FreqText;
extern const std::array<std::string_view, QSteps> QText;
// The numbers written in QText ("0.40" -> 0.4f), as the response math reads them.
extern const std::array<float, QSteps> QValue;
extern const std::array<std::string_view, 41> RatioText;
extern const std::array<std::string_view, 8> ReleaseText;
extern const std::array<std::string_view, 20> AttackText;

struct NamePair {
    std::string_view Chinese;
    std::string_view English;
};
extern const std::array<NamePair, 6> InputNames;

struct Formatted {
    std::string Text;
    int Raw = 0; // the clamped raw value
};

// Display text and clamped value of `raw` on `scale`. Scale 1 (list items) and
// unknown scales give the clamped number as text.
Formatted FormatValue(int scale, int raw);

// Raw value for a typed number on `scale` (not clamped).
int ParseValue(int scale, double number);

// Keeps "-", "." and digits, in order.
std::string CleanNumberText(std::string_view text);

inline constexpr int NoEqParam = 255;
// point * 256 + param for an equaliser or filter address, or NoEqParam.
int EqParamOf(ModuleAddr addr);

// The Q address a band's Q edit stands for now (shelf or peak Q).
ModuleAddr QAddress(const ParameterStore& store, ModuleAddr addr);

} // namespace dq5
