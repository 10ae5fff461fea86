// The status window follows the link view in the interface language.
#include "sonavel/ui/status_window.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// Builds a message that carries only an id, which is all ShowMessage is tested on here.
SessionMessage MessageOf(MessageId id) {
    SessionMessage m;
    m.Id = id;
    return m;
}

TEST(StatusWindowTest, ShowsTheLinkTextOfTheLanguageAndTheProgress) {
    // A new form starts in Chinese, with COM1 as its transport label until the first LinkChanged.
    TForm2 form;
    EXPECT_EQ(form.windowTitle(), "设备状态");
    EXPECT_EQ(form.WarnLabel->text(), "请稍等,可能需要几秒钟才能完成操作！");
    EXPECT_EQ(form.ComLabel->text(), "COM1");

    LinkView v;
    v.Label = LinkText::Linking;
    v.Transport = {TransportLabel::Kind::Network, {}};
    v.Progress = 37;
    v.StatusShown = true;
    // LinkChanged takes every shown part from the view: the link text in the current language, the
    // transport kind's name and the progress value.
    form.LinkChanged(v);
    EXPECT_EQ(form.LinkLabel->text(), "连接中...");
    EXPECT_EQ(form.ComLabel->text(), "Network");
    EXPECT_EQ(form.RzProgressStatus1->value(), 37);

    // SetLanguage(0) redraws the title, the warning and the link text already shown, without a new
    // LinkChanged.
    form.SetLanguage(0);
    EXPECT_EQ(form.windowTitle(), "Device Status");
    EXPECT_EQ(form.LinkLabel->text(), "Linking...");
    EXPECT_EQ(form.WarnLabel->text(), "Please Wait for a moment!");

    EXPECT_TRUE(form.isVisible());
    // The view's StatusShown decides visibility: true shows the window, false hides it.
    v.StatusShown = false;
    form.LinkChanged(v);
    EXPECT_FALSE(form.isVisible());
}

// A fast transfer that went back to the tick pace says so until the window hides;
// other messages are not the window's.
TEST(StatusWindowTest, ShowsTheFastTransferNoteUntilItHides) {
    TForm2 form;
    LinkView v;
    v.Label = LinkText::Linking;
    v.StatusShown = true;
    form.LinkChanged(v);
    EXPECT_TRUE(form.NoteLabel->isHidden());
    // BadChecksum is not a message this window handles, so the note stays hidden.
    form.ShowMessage(MessageOf(MessageId::BadChecksum));
    EXPECT_TRUE(form.NoteLabel->isHidden());

    form.ShowMessage(MessageOf(MessageId::PacedAgain));
    EXPECT_FALSE(form.NoteLabel->isHidden());
    EXPECT_EQ(form.NoteLabel->text(), "快速传输已改为标准速度");
    form.SetLanguage(0);
    EXPECT_EQ(form.NoteLabel->text(), "Fast transfer: back to the standard pace");
    v.Progress = 50;
    // A later progress update alone keeps the note.
    form.LinkChanged(v);
    EXPECT_FALSE(form.NoteLabel->isHidden()) << "kept for the rest of the transfer";

    // Hiding and then showing the window again clears the note, so the next transfer starts
    // without it.
    v.StatusShown = false;
    form.LinkChanged(v);
    v.StatusShown = true;
    form.LinkChanged(v);
    EXPECT_TRUE(form.NoteLabel->isHidden()) << "the next transfer starts without it";
}

// Pictures for scripts/screenshots: both languages while a serial port is tried.
TEST(StatusWindowTest, DISABLED_Screenshots) {
    TForm2 form;
    LinkView v;
    v.Label = LinkText::Searching;
    v.Transport = {TransportLabel::Kind::Serial, "/dev/ttyUSB0"};
    v.Progress = 0;
    v.StatusShown = true;
    form.LinkChanged(v);
    // Falls back to the build-time DQ5_SHOT_DIR when the environment variable is unset.
    const QString dir = qEnvironmentVariable("DQ5_SHOT_DIR", QStringLiteral(DQ5_SHOT_DIR));
    for (int language : {0, 1}) {
        form.SetLanguage(language);
        // Each language is pictured with a different link text and progress, so the two pictures
        // show two states.
        v.Label = language == 1 ? LinkText::Downloading : LinkText::Linking;
        v.Progress = language == 1 ? 62 : 37;
        form.LinkChanged(v);
        EXPECT_TRUE(form.grab().save(dir + (language == 1 ? "/tform2_cn.png" : "/tform2_en.png")));
    }
    form.ShowMessage(MessageOf(MessageId::PacedAgain));
    for (int language : {0, 1}) {
        form.SetLanguage(language);
        EXPECT_TRUE(form.grab().save(
            dir + (language == 1 ? "/tform2_note_cn.png" : "/tform2_note_en.png")));
    }
}

} // namespace
} // namespace dq5
