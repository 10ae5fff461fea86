// Image files and the progress bar's geometry and text.
#include "flashwell/core/image_file.h"
#include "flashwell/core/progress_math.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace flashwell {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each process gets its own folder under the temp directory, named by its pid. TearDown
        // removes it with everything made inside.
        dir = fs::temp_directory_path() / ("fw_image_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Make(const std::string& name, std::uintmax_t size) {
        const auto path = dir / name;
        // One 0x5A byte is written, then resize_file pads the file with zero bytes up to the
        // requested size.
        std::ofstream(path, std::ios::binary).put('\x5A');
        fs::resize_file(path, size);
        return path.string();
    }
    fs::path dir;
};

TEST_F(ImageFileTest, LoadsTheWholeFile) {
    const auto result = LoadImageFile(Make("ok.bin", 1500));
    ASSERT_EQ(result.error, ImageLoadError::None);
    ASSERT_TRUE(result.bytes);
    EXPECT_EQ(result.bytes->size(), 1500u);
    EXPECT_EQ(result.bytes->front(), 0x5A);
    // 0xA00000 bytes is still accepted; one byte more is refused as TooLarge.
    EXPECT_EQ(LoadImageFile(Make("max.bin", 0xA00000)).error, ImageLoadError::None);
}

TEST_F(ImageFileTest, RefusesWhatCannotBeFlashedWhole) {
    struct Case {
        std::string path;
        ImageLoadError error;
    };
    const Case cases[] = {
        {Make("big.bin", 0xA00001), ImageLoadError::TooLarge},
        {(dir / "missing.bin").string(), ImageLoadError::CannotOpen},
        {dir.string(), ImageLoadError::CannotOpen},
    };
    // A missing path and a directory both give CannotOpen, and any refusal leaves bytes empty.
    for (const auto& c : cases) {
        const auto result = LoadImageFile(c.path);
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_FALSE(result.bytes);
    }
}

constexpr Rgb kCyan{9, 228, 248};

TEST(ProgressPlan, PercentagesAndFill) {
    struct Case {
        int lower, upper, position, width;
        bool empty;
        int fillEnd;
        std::string text;
    };
    // A position equal to lower, or above upper, gives an empty plan. The percentage is truncated
    // and right-aligned in three places, so 1 of 0..9 shows 11 %. The fill target is the width
    // times the fraction, truncated: 500 / 9 = 55. fillEnd is one column past the target but stays
    // at 500 at full width.
    const Case cases[] = {
        {0, 100, 0, 500, true, 0, ""},
        {0, 100, 5, 500, false, 26, "  5 %"},
        {0, 100, 100, 500, false, 500, "100 %"},
        {0, 9, 1, 500, false, 56, " 11 %"},
        {0, 9, 10, 500, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const auto plan = PlanProgress(c.lower, c.upper, c.position, c.width, kCyan, kCyan, true);
        EXPECT_EQ(plan.empty, c.empty);
        EXPECT_EQ(plan.text, c.text);
        if (!c.empty) {
            EXPECT_EQ(plan.fillEnd, c.fillEnd);
        }
    }
    const auto example = PlanProgress(0, 9, 1, 500, kCyan, kCyan, true);
    EXPECT_EQ(example.fillTarget, 55);
    EXPECT_EQ(example.bandCount, 248);
}

// The count is the largest channel difference: 255 for red to blue and 5 for the second pair.
// Equal colours give 248 for cyan and 255 for black.
TEST(ProgressPlan, BandCountFollowsTheColours) {
    EXPECT_EQ(BandCount({255, 0, 0}, {0, 0, 255}), 255);
    EXPECT_EQ(BandCount({10, 20, 30}, {15, 20, 28}), 5);
    EXPECT_EQ(BandCount(kCyan, kCyan), 248);
    EXPECT_EQ(BandCount({0, 0, 0}, {0, 0, 0}), 255);
}

} // namespace
} // namespace flashwell
