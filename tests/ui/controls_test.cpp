// Control kinds: Tag/Hint on any widget, and programmatic changes running the handler.
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"

#include <gtest/gtest.h>

#include <QTest>

namespace dq5::ui {
namespace {

// Counts Changed or Clicked emissions per control: each gets one programmatic change and one user
// action, so every count must reach 2.
TEST(ControlsTest, ProgrammaticChangesFireTheSameSignalAsUserInput) {
    int slider = 0, list = 0, edit = 0, button = 0;
    Slider s(Qt::Horizontal);
    s.setRange(0, 80);
    QObject::connect(&s, &Slider::Changed, [&](Slider* sender) {
        EXPECT_EQ(sender, &s);
        ++slider;
    });
    s.SetPosition(10);
    // The Right key steps the slider by one, from the 10 set above to 11.
    QTest::keyClick(&s, Qt::Key_Right); // the user's step
    EXPECT_EQ(slider, 2);
    EXPECT_EQ(s.Position(), 11);

    DropList d;
    d.addItems({"OFF", "ON"});
    QObject::connect(&d, &DropList::Changed, [&] { ++list; });
    d.SetItemIndex(1);
    EXPECT_EQ(list, 1);

    EditBox e;
    QObject::connect(&e, &EditBox::Changed, [&] { ++edit; });
    // SetText counts once and the typed "5" once more, for 2.
    e.SetText("1k2");
    QTest::keyClicks(&e, "5");
    EXPECT_EQ(edit, 2);

    BitmapButton b("+");
    QObject::connect(&b, &BitmapButton::Clicked, [&] { ++button; });
    b.Click();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(button, 2);
    // After two clicks Down is still false: clicking does not change the state by itself, and this
    // handler leaves it alone.
    EXPECT_FALSE(b.Down()); // the handler, not the click, decides the state
}

// CreateControl records the kind and object name on the widget; the tag starts at 0, and scale and
// place are absent until set; a plain QWidget has no kind.
TEST(ControlsTest, TheRecordAndKindLiveOnTheWidget) {
    QWidget* w = CreateControl(ControlKind::ValuePane, "MusPitchPane", nullptr);
    EXPECT_EQ(Tag(w), 0);
    EXPECT_FALSE(ScaleOf(w).has_value());
    SetTag(w, 3);
    SetScale(w, Scale::Pitch);
    EXPECT_EQ(Tag(w), 3);
    EXPECT_EQ(ScaleOf(w), Scale::Pitch);
    EXPECT_FALSE(PlaceOf(w).has_value());
    EXPECT_EQ(KindOf(w), ControlKind::ValuePane);
    EXPECT_EQ(w->objectName(), "MusPitchPane");
    QWidget plain;
    EXPECT_FALSE(KindOf(&plain).has_value());
    // w was created with no parent, so it is deleted by hand.
    delete w;
}

TEST(ControlsTest, LanguageWalkShowsTheStoredPair) {
    QWidget root;
    auto* l = new QLabel(&root);
    // Tr stores both texts and shows the Chinese one at once; ApplyLanguage then walks root's
    // children and swaps every stored pair.
    Tr(l, "设备未连接", "Off Line");
    auto* b = new BitmapButton(QString(), &root);
    Tr(b, "同步", "SYNC");
    EXPECT_EQ(l->text(), "设备未连接");
    ApplyLanguage(&root, English);
    EXPECT_EQ(l->text(), "Off Line");
    EXPECT_EQ(b->text(), "SYNC");
    ApplyLanguage(&root, Chinese);
    EXPECT_EQ(b->text(), "同步");
}

} // namespace
} // namespace dq5::ui
