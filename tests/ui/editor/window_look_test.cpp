// The editor window with the real dispatch, as the user sees it: the chosen band
// mode, the right level of an output pair, and a locked processor at connect.
#include "tests/ui/editor/editor_fixture.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace dq5 {
namespace {

class WindowLookTest : public ::testing::Test, public test::EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
};

double Luminance(QColor c) {
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Contrast between a picture's background (inside its frame) and the pixel that
// differs from it most, its text.
double TextContrast(const QImage& img) {
    const QColor bg = img.pixelColor(2, 2);
    double best = 1.0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double a = Luminance(bg) + 0.05;
            const double b = Luminance(img.pixelColor(x, y)) + 0.05;
            best = std::max(best, std::max(a, b) / std::min(a, b));
        }
    }
    return best;
}

TEST_F(WindowLookTest, ChosenBandModeReadsClearly) {
    auto* chosen = Find<QLabel>("MusLSQBtn1");
    ASSERT_NE(chosen, nullptr);
    static_cast<ui::Label*>(chosen)->Click();
    ASSERT_EQ(Store().UiValue(MakeAddr(0, EqSlot(0, 0, 0))), 2);
    EXPECT_GE(TextContrast(chosen->grab().toImage()), 4.5);
    EXPECT_GE(TextContrast(Find<QLabel>("MusPEQBtn1")->grab().toImage()), 4.5);
}

TEST_F(WindowLookTest, RightLevelFollowsTheMainOutputButtons) {
    Navigate(5);
    auto* level = Find<QWidget>("OutRLevelGroupBox");
    EXPECT_TRUE(level->isHidden());
    Find<ui::BitmapButton>("MainTFuntionBtn2")->Click();
    EXPECT_FALSE(level->isHidden());
    Find<ui::BitmapButton>("MainTFuntionBtn1")->Click();
    EXPECT_TRUE(level->isHidden());
}

// With no unlock box to show yet, a locked processor's first refresh leaves the
// unlock stage where it was.
// The first refresh of a locked processor's connection uses up the unlock stage once
// and shows the box; navigation waits for it.
TEST_F(WindowLookTest, LockedProcessorShowsTheUnlockBoxOnce) {
    ASSERT_EQ(session.UnlockStage(), 1);
    Store().SetDeviceValue(MakeAddr(30, 4), 1);
    Store().SetUiValue(MakeAddr(30, 4), 1);
    dispatch->RefreshPage(100);
    EXPECT_EQ(session.UnlockStage(), 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->UnlockBoxVisible(); }, 2000));
    Navigate(2);
    EXPECT_EQ(window->ShownPageIndex(), 0);
}

} // namespace
} // namespace dq5
