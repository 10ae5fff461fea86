// Filter text import and export from the editor window: the preview decides whether
// anything is sent, refused files say why, and an export reads back unchanged.
#include "editor_fixture.h"

#include "sonavel/editor/filter_import.h"
#include "sonavel/ui/filter_import_dialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using Frames = std::vector<std::string>;

// Each test starts online on page 0. The frames from going online and navigating are drained by
// calling Sent() here, so any later Sent() holds only frames that the test itself caused.
class FilterImportUiTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
    // The file goes in the fixture's dir. A failed open counts as a test failure, but the path is
    // still returned, so the import under test then meets a missing or empty file.
    QString Write(const char* name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Answers the next modal window: the preview with `accept`, a message box with OK;
    // keeps what it showed.
    void Answer(bool accept) {
        // The answer is queued before the import call because that call blocks in the modal
        // window's event loop; the zero-delay timer fires inside that loop once the window is
        // active.
        QTimer::singleShot(0, [this, accept] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<ui::FilterImportDialog*>(w)) {
                // Only the preview's error label is kept, so a later check such as "0.10 dB" tests
                // what that label said at the moment of answering.
                shown = d->ErrorLabel()->text();
                accept ? d->accept() : d->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                // Text and informative text are joined so a file name in either part is found.
                shown = box->text() + "\n" + box->informativeText();
                box->accept();
            }
        });
    }
    // This is never cleared between answers, so a step that shows no window leaves the previous
    // text in place.
    QString shown;
};

// Rejecting the preview returns false and sends nothing; accepting it returns true and sends
// frames for slots 10 to 13 of module 0.
TEST_F(FilterImportUiTest, AcceptedPreviewSendsTheMappedBandCancelledSendsNothing) {
    const QString path = Write("room.txt", "Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00\r\n");
    Answer(false);
    EXPECT_FALSE(window->ImportFiltersFrom(path));
    EXPECT_TRUE(Sent().empty());

    Answer(true);
    EXPECT_TRUE(window->ImportFiltersFrom(path));
    EXPECT_TRUE(shown.contains("0.10 dB")) << shown.toStdString();
    const Frames sent = Sent();
    // Each expected frame is searched for on its own, so neither their order nor extra frames
    // affect the result.
    for (const std::string& f : {At(0, 10, 1), At(0, 11, 204), At(0, 12, 102), At(0, 13, 28)}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), f), sent.end()) << f;
    }
    EXPECT_EQ(Find<ui::EditBox>("MusFreEdit1")->text(), "1000Hz");
}

TEST_F(FilterImportUiTest, RefusedFilesNameTheFileAndTheCause) {
    struct Case {
        const char* Name;
        QByteArray Text;
        const char* Says;
    };
    const Case cases[] = {
        {"empty.txt", "", "empty.txt"},
        {"binary.txt",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\x00",
                    8),
         "binary.txt"},
        {"many.txt", QByteArray("Filter: ON PK Fc 100 Hz Gain 1 dB Q 1\n").repeated(16),
         "many.txt"},
    };
    // A preview is answered with accept in case one appears, so the refusal must come from the
    // import itself and not from a cancel.
    for (const Case& c : cases) {
        Answer(true);
        EXPECT_FALSE(window->ImportFiltersFrom(Write(c.Name, c.Text))) << c.Name;
        EXPECT_TRUE(shown.contains(c.Says)) << shown.toStdString();
        EXPECT_TRUE(Sent().empty()) << c.Name;
    }
    // This path is never written, so the file does not exist.
    Answer(true);
    EXPECT_FALSE(window->ImportFiltersFrom(dir.filePath("missing.txt")));
    EXPECT_TRUE(shown.contains("missing.txt")) << shown.toStdString();
}

TEST_F(FilterImportUiTest, ExportedTextImportsWithoutAChange) {
    window->Core().Do(intent::ResetEq{0}); // the fake processor's pattern is no real channel
    dispatch->RefreshPage(0);
    Find<ui::DropList>("MusModeBox2")->SetItemIndex(2);
    dispatch->ApplyValue(Find<ui::EditBox>("MusGainEdit2"), 0, false, 140);
    Sent();
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(window->ExportFiltersTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The written file must be exactly the text ExportShownFilters builds from the same core.
    EXPECT_EQ(text.toStdString(), ExportShownFilters(window->Core(), AuxBands::Lower));
    const FilterImport again =
        PrepareFilterImport(window->Core(), text.toStdString(), AuxBands::Lower);
    // Reading the export back must parse and map to no changes, so export followed by import is a
    // round trip.
    ASSERT_TRUE(again.Ok());
    EXPECT_TRUE(again.Mapping.Changes.empty());
}

} // namespace
} // namespace dq5::test
