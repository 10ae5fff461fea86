// The status window follows the link view in the interface language.
#include "sonavel/link/qt/status_window.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// The window starts in the Chinese strings, with COM1 on the transport label. LinkChanged updates
// the link text, the transport label and the progress bar. SetLanguage(0) switches to English and
// also re-renders the current link text, so it shows "Linking..." without a new view. Clearing
// StatusShown then hides the window.
TEST(StatusWindowTest, ShowsTheLinkTextOfTheLanguageAndTheProgress) {
    TForm2 form;
    EXPECT_EQ(form.windowTitle(), "设备状态");
    EXPECT_EQ(form.WarnLabel->text(), "请稍等,可能需要几秒钟才能完成操作！");
    EXPECT_EQ(form.ComLabel->text(), "COM1");

    LinkView v;
    v.Label = LinkText::Linking;
    v.Transport = {TransportLabel::Kind::Network, {}};
    v.Progress = 37;
    v.StatusShown = true;
    form.LinkChanged(v);
    EXPECT_EQ(form.LinkLabel->text(), "连接中...");
    EXPECT_EQ(form.ComLabel->text(), "Network");
    EXPECT_EQ(form.RzProgressStatus1->value(), 37);

    form.SetLanguage(0);
    EXPECT_EQ(form.windowTitle(), "Device Status");
    EXPECT_EQ(form.LinkLabel->text(), "Linking...");
    EXPECT_EQ(form.WarnLabel->text(), "Please Wait for a moment!");

    EXPECT_TRUE(form.isVisible());
#ifdef DQ5_SHOT_DIR
    form.grab().save(QStringLiteral(DQ5_SHOT_DIR "/tform2_en.png"));
    form.SetLanguage(1);
    form.grab().save(QStringLiteral(DQ5_SHOT_DIR "/tform2_cn.png"));
#endif
    v.StatusShown = false;
    form.LinkChanged(v);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace dq5
