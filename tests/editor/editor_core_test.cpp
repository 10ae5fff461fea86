// Tests of the editor core over a session, without widgets.
#include "sonavel/editor/editor_core.h"

#include "sonavel/session/editor_session.h"
#include "tests/common/fake_processor_session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace dq5 {
namespace {

// A page choice re-routes the session: an edit of the shared microphone page lands
// on the microphone the page now stands for.
TEST(EditorCore, PageChoiceRoutesTheSessionsEdits) {
    EditorSession session;
    EditorCore core(session);
    core.Page.MicView = 2; // microphone 2 shown
    const PageChoice c = core.ChoosePage(2);
    EXPECT_EQ(c.Page, MakeAddr(3, 1));
    EXPECT_EQ(core.Page.CurrentModule, 3);
    EXPECT_EQ(session.Sel().MicSelect, 4);

    session.SendDatatoMCU(MakeAddr(3, 20), 77); // offline: kept, not sent
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(4, 20)), 77);
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(3, 20)), 0);
}

TEST(EditorCore, SelectionChangesGoToTheSession) {
    EditorSession session;
    EditorCore core(session);
    core.ChangeSelection([](Selection& s) { s.EffectSelect = 7; });
    EXPECT_EQ(session.Sel().EffectSelect, 7);
    EXPECT_EQ(&core.Store(), &session.Store());
}

// A value the user sets goes to the processor; the same value reported by a control
// while its page is redrawn stays in the stores and is never sent.
TEST(EditorCore, ARedrawNeverReachesTheProcessor) {
    test::FakeProcessorSession p;
    p.GoOnline();
    p.Answer();
    EditorCore core(p.session);
    const ModuleAddr a = MakeAddr(0, 11);
    auto written = [&p] {
        for (int i = 0; i < 5 && p.wire.writes.empty(); ++i) {
            p.session.Input().Timer2Timer();
        }
        return p.Answer();
    };

    core.Refreshing = true;
    EXPECT_EQ(core.Do(intent::SetValue{a, 150}), Outcome::Stored);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(core.Store().UiValue(a), 150);
    EXPECT_EQ(core.Store().DeviceValue(a), 150);

    core.Refreshing = false;
    EXPECT_EQ(core.Do(intent::SetValue{a, 151}), Outcome::Sent);
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(core.Store().DeviceValue(a), 151);
}

// A display's corrections: a Q lowered in the editor mirror only, an AUX limit in both.
TEST(EditorCore, DisplayCorrectionsKeepTheirMirrors) {
    EditorSession session;
    EditorCore core(session);
    const ModuleAddr q = MakeAddr(0, 13);
    const ModuleAddr limit = MakeAddr(21, 31);
    core.Do(intent::ShowValue{q, 100});
    core.Do(intent::KeepValue{limit, 180});
    EXPECT_EQ(core.Store().UiValue(q), 100);
    EXPECT_EQ(core.Store().DeviceValue(q), 0);
    EXPECT_EQ(core.Store().UiValue(limit), 180);
    EXPECT_EQ(core.Store().DeviceValue(limit), 180);
}

// A store offline starts nothing; online it sends index, 0 and the name and waits.
TEST(EditorCore, PresetStoreOnlyWhenOnline) {
    test::FakeProcessorSession p;
    EditorCore offline(p.session);
    EXPECT_EQ(offline.Do(intent::StorePreset{PresetList::A, 9, "Party"}), Outcome::Refused);
    EXPECT_TRUE(p.wire.writes.empty());
    EXPECT_EQ(p.session.Names(PresetList::A)[9], "");

    p.GoOnline();
    p.Answer();
    EditorCore core(p.session);
    for (const char* refused : {"123456789012345678901", "K\xe6\xad\x8c", "a\tb"}) {
        EXPECT_EQ(core.Do(intent::StorePreset{PresetList::B, 9, refused}), Outcome::Refused);
    }
    EXPECT_TRUE(p.wire.writes.empty());
    EXPECT_EQ(core.Do(intent::StorePreset{PresetList::B, 9, "Party"}), Outcome::Sent);
    ASSERT_EQ(p.wire.writes.size(), 1U);
    const std::string f = test::Describe(p.wire.writes[0]);
    EXPECT_EQ(f.substr(0, 24), "P 183 7713 9 0 80 97 114") << f;
    EXPECT_EQ(p.session.Names(PresetList::B)[9], "Party");
    EXPECT_EQ(p.session.View().Label, LinkText::Saving);
}

TEST(EditorCore, PresetRecallSendsTheIndex) {
    test::FakeProcessorSession p;
    p.GoOnline();
    p.Answer();
    EditorCore core(p.session);
    EXPECT_EQ(core.Do(intent::RecallPreset{PresetList::A, 16}), Outcome::Refused);
    EXPECT_EQ(core.Do(intent::RecallPreset{PresetList::A, 4}), Outcome::Sent);
    for (int i = 0; i < 5 && p.wire.writes.empty(); ++i) {
        p.session.Input().Timer2Timer();
    }
    ASSERT_FALSE(p.wire.writes.empty());
    EXPECT_EQ(test::Describe(p.wire.writes[0]), "S 183 7682 4");
}

// A typed file name stays inside its folder; no name is no file; a saved file loads back.
TEST(EditorCore, FileIntentsKeepToTheFolder) {
    QTemporaryDir dir;
    EditorSession session;
    EditorCore core(session);
    core.Folders.KxModeDir = dir.filePath("Kx").toStdString();
    core.Folders.HintModeDir = dir.filePath("Hint").toStdString();
    std::filesystem::create_directories(core.Folders.KxModeDir);
    std::filesystem::create_directories(core.Folders.HintModeDir);

    const struct {
        const char* Name;
        FileError Error;
    } refused[] = {
        {"", FileError::NotFound}, {"../up", FileError::BadName}, {"a/b", FileError::BadName}};
    for (const auto& c : refused) {
        EXPECT_EQ(core.Do(intent::SaveFile{FileKind::Param, c.Name}), Outcome::Refused) << c.Name;
        EXPECT_EQ(core.LastFile.Error, c.Error) << c.Name;
        EXPECT_EQ(core.Do(intent::LoadFile{FileKind::Param, c.Name}), Outcome::Refused) << c.Name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("up.Nddt").toStdString()));

    EXPECT_EQ(core.Do(intent::SaveFile{FileKind::Eq, "Hall"}), Outcome::Stored);
    EXPECT_TRUE(std::filesystem::exists(core.Folders.HintModeDir / "Hall.EQdt"));
    EXPECT_EQ(core.FileLines.size(), 85U);
    const ModuleAddr a = MakeAddr(22, 5);
    core.Do(intent::SetValue{a, 77});
    EXPECT_EQ(core.Do(intent::LoadFile{FileKind::Eq, "Hall"}), Outcome::Sent);
    EXPECT_TRUE(core.LastFile.Ok());
    EXPECT_EQ(core.Store().DeviceValue(a), 0);
    // The load is one step: undo puts back what it replaced.
    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Sent);
    EXPECT_EQ(core.Store().DeviceValue(a), 77);
    EXPECT_EQ(core.Do(intent::LoadFile{FileKind::Eq, "Missing"}), Outcome::Refused);
    EXPECT_EQ(core.LastFile.Error, FileError::NotFound);
    EXPECT_EQ(core.LastFile.Path, core.Folders.HintModeDir / "Missing.EQdt");
}

} // namespace
} // namespace dq5
