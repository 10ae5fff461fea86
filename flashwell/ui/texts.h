#pragma once

// The dialog's text set; each build shows one language.

#include <array>
#include <string_view>

namespace flashwell {

enum class Language { Chinese, English };

struct TextSet {
    std::array<std::string_view, 16> texts; // texts[0] is text 1
    std::string_view imageTooLarge;
    std::string_view imageUnreadable;
    std::string_view resendTitle; // printf format: total packets, current position
    std::string_view noImage;     // Start with nothing (or an empty file) loaded
    std::string_view complete;
    std::string_view failedDeviceLost;
    std::string_view failedErrorReply;
    std::string_view failedNoAnswer;
    std::string_view failedInterrupted;

    std::string_view Text(int number) const {
        return texts.at(static_cast<std::size_t>(number - 1));
    }
};

const TextSet& TextSetFor(Language language);

} // namespace flashwell
