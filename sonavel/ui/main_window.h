#pragma once
// The editor's main window: a thin shell that owns the regions (title strip,
// navigation column, sub-tab strip, page area, EQ panel), page choice, the floating
// panels' buttons, keys, the 10 ms timer and the start-up steps.

#include "sonavel/editor/access_rules.h"
#include "sonavel/editor/editor_core.h"
#include "sonavel/eq/audio_source.h"
#include "sonavel/eq/eq_view_host.h"
#include "sonavel/model/binding.h"
#include "sonavel/session/session_events.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/folders.h"
#include "sonavel/ui/page_dispatch.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QGroupBox;

namespace dq5 {
class EqCurveView;
class EditorSession;
class ParameterStore;
} // namespace dq5

namespace dq5::ui {

class BitmapButton;
class DropList;
class PageKit;
class Slider;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

// The main window's own state: language, screen and folders (the editor's state is the
// EditorCore).
struct EditorState {
    int Language = 1;      // 0 English, 1 Chinese
    int StartLanguage = 1; // from the language file
    bool StartupDone = false;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    Folders Dirs;
};

// Screen size and program folder, given so tests can choose them.
struct WindowSetup {
    QString ProgramDir;
    QString DataDir;       // for folders when ProgramDir is not writable; empty: default
    QString ChosenDataDir; // the settings file's data folder: wins over both when set
    int ScreenWidth = 0;   // 0: the primary screen's size
    int ScreenHeight = 0;
    // The screen's free area (without task bars); empty: the primary screen's, or the
    // whole screen when its size is given above.
    QRect Available;
    // The analyser's audio input, opened at creation; empty: no capture.
    std::function<std::unique_ptr<AudioSource>()> AudioInput;
    // The hidden command line's service codes (the program reads them from its settings).
    ServiceCodes Codes;
};

class TForm1 : public QWidget, public EqViewHost, public SessionObserver {
    Q_OBJECT
public:
    TForm1(EditorCore& core, const WindowSetup& setup, QWidget* parent = nullptr);
    ~TForm1() override;

    // The floating windows, created by the program after the main window.
    void AttachPanels(TForm4* sysPanel, TForm5* savePanel, TForm6* inputPanel, TForm7* notice);
    // The change dispatch (BuildEditor attaches it before the window is shown).
    void SetDispatch(PageDispatch* dispatch) { dispatch_ = dispatch; }
    // The attached floating windows (null until attached), for lookups by name.
    std::array<QWidget*, 4> Panels() const;

    EditorState& State() { return state_; }
    const EditorState& State() const { return state_; }
    const BindingTables& Tables() const { return tables_; }
    // The dispatch repoints the AUX band gains at the sub-page that shows them.
    BindingTables& EditableTables() { return tables_; }
    EditorCore& Core() const { return core_; }
    EditorSession& Session() const { return core_.Session(); }
    const PageKit& Kit() const { return *kit_; }
    EqCurveView* View() const { return view_; }

    // The widget a table entry stands for (nullptr when absent).
    QWidget* Widget(int controlIndex) const;
    QWidget* ControlAt(ModuleAddr a) const;

    // --- Page choice and panels (main_window_navigation.cpp) ---------------------------
    void FormMusTabBtnClick(QObject* button);
    // Navigation kind of the button-state routine: presses the button, releases the
    // rest, runs the page selector and shows its effects; gives the new CurrentPage.
    int NavigationAction(QObject* button);
    void HideFloatingPanels();
    void PaneSysBtnClick(bool fromMenu);
    void PaneSaveBtnClick(bool fromMenu);
    void PaneInputBtnClick();
    static constexpr int SystemPageIndex = 7;
    // The system page, which no navigation button shows (the device menu's item):
    // refused while the unlock box is up; the panels hide and the page is refreshed.
    void ShowSystemPage();
    // The page at an index of FormPageItem, shown directly (hidden pages, screenshots).
    void ShowPageIndex(int index);
    int ShownPageIndex() const;
    QWidget* Page(int index) const;

    // --- Hidden command line (main_window_command_line.cpp) ------------------------------
    // A double-click on the link picture: shows or hides the command line.
    void ToggleCommandLine();
    // Enter in the command line: the service codes show their pages.
    void CommandLineEntered();
    bool CommandLineVisible() const;

    // --- Filter text (main_window_filters.cpp) -------------------------------------------
    // The menu items ask for a file; the rest works on a path, so tests need no dialog.
    void ImportFiltersClick();
    void ExportFiltersClick();
    // Reads the file, previews the mapping onto the shown channel and sends it once the
    // preview is accepted; false when the file is refused or the preview cancelled.
    bool ImportFiltersFrom(const QString& path);
    // Writes the shown channel as filter text; false (with a message) when it cannot.
    bool ExportFiltersTo(const QString& path);

    // --- Window buttons and menus (main_window.cpp) -------------------------------------
    void MaximiseRestore();
    void OpenHelp();
    // Switches every window's texts; unless `remember` is false (a language chosen
    // for one run), the choice is written to the language file.
    void Translate(int language, bool remember = true);
    // A language chosen by the user: the switch, then the page choice and its refresh
    // again, so texts built from the stores come in the new language too.
    void ChooseLanguage(int language, bool remember = true);
    bool UnlockBoxVisible() const;
    void ShowUnlockBox(bool shown);

    // SessionObserver: the link label, its colour and the link picture; after a
    // finished transfer the page selector and the page refresh run again.
    void LinkChanged(const LinkView& view) override;
    void ValuesChanged(const ValuesChange& change) override;
    // The processor's device number under the link label.
    void DeviceNumberChanged(const std::string& number) override;
    // The processor is not the expected model: the new-version notice, centred.
    void NewVersionNotice() override;
    // The processor is locked (main_window_lock.cpp): the music page behind the
    // unlock box, everything else blocked until its password is typed.
    void UnlockStep() override;
    // The unlock box's OK (and Enter in its field).
    void UnlockClick();
    // The notice's answers: both give the link up; OK then starts the updater.
    void NoticeAnswered(bool update);

    // EqViewHost.
    int CurrentPage() const override { return core_.Page.CurrentPage; }
    int ManualMode() const override { return core_.ManualMode; }
    bool StartupDone() const override { return state_.StartupDone; }
    int OutputSelect() const override;
    bool EqPassLabelVisible() const override;
    int AuxTabIndex() const override;
    bool RedrawSuspended() const override { return core_.RedrawSuspended; }
    std::string PointLabelCaption(int pageKind, int index) const override;
    bool AuxPointLabelsTransparent() const override { return false; }
    int CurrentPoint(int pageKind) const override;
    LastChange LastChanged() const override;
    bool WheelActive() const override { return wheelActive_; }
    void SetWheelActive(bool active) { wheelActive_ = active; }
    const ParameterStore& Store() const override;
    void ActivateEdit(ModuleAddr address) override;
    void ApplyValue(DragTarget target, ModuleAddr address, double raw) override;
    void StepActiveEdit(int code) override;
    void PointGesture(bool begins) override;

    // Undo, redo and the A/B comparison (main_window_history.cpp): the keys and
    // buttons carry them out through the editor core, then the page and the curve
    // show the channel as it now is.
    enum class AbAction : std::uint8_t { Switch, Copy, End };
    void UndoStep(bool redo);
    void RunAb(AbAction action);

signals:
    // The interface language changed (0 English, 1 Chinese): windows outside the
    // editor (the status window) follow.
    void LanguageChanged(int language);
    // Start-up wants the PC's file lists filled from their folders.
    void FileListsWanted();
    // FormShow finished (StartupDone set).
    void Started();
    // The link went online.
    void WentOnline();
    // "Network address…" of the device menu was chosen.
    void NetworkAddressRequested();
    // The window is closing (close button, the device menu's exit): the program ends.
    void Closing();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Creation and start-up (main_window.cpp).
    void FormCreate(const WindowSetup& setup);
    void FormShow();
    void ConnectShell();
    void ConnectLock();
    void ConnectCommandLine();
    void HideCommandLine();

    // The regions and the table's controls (main_window_layout.cpp).
    void BuildTitleStrip();
    void BuildLeftColumn();
    void PlaceLeftBoxes();
    void BuildSubTabStrip();
    void BuildPageArea();
    void BuildEqPanel();
    void BuildUnlockBox();
    // Lays the regions out, with the bar between page and curve and the hidden stand-ins.
    void ArrangeRegions();
    void ResolveControls();
    void ApplyBindings();
    void UpdateStripArrows();
    // Undo, redo and A/B buttons of the title strip; their looks and tooltips follow
    // the core's history and comparison and the interface language.
    void BuildHistoryButtons(QWidget* parent, QHBoxLayout* row);
    void UpdateHistoryButtons();
    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y; false when the key is not one of them or belongs
    // to an edit's own uncommitted typing.
    bool HistoryKey(const QKeyEvent* k, QWidget* focus);
    void ShowAfterHistory();
    struct Strip;
    void UpdateStrip(const Strip& s);

    // Page choice (main_window_navigation.cpp).
    void ApplyPageChoice(const PageChoice& c);
    // Presses the shown sub-tab button of the current selection when none is pressed.
    void MarkSubTab(int subTab);
    // Shows a floating panel beside the window and presses its pane button; false
    // while the unlock box holds the window.
    bool OpenPanel(QWidget* panel, const char* paneButton, bool hideOthers);

    // Window buttons, moves and keys (main_window.cpp).
    void ShowWindowButtons();
    void StepMasterVolume(const char* name, int step);
    // Whether a press at `pos` (window coordinates) lands on the window's background.
    bool IsBackground(const QPoint& pos) const;
    // The nearest position at which the title strip lies on the free screen area.
    QPoint TitleOnScreen(QPoint topLeft) const;

    template <class T> T* Find(const char* name) const {
        return findChild<T*>(QString::fromLatin1(name));
    }

    EditorCore& core_;
    BindingTables tables_;
    std::unique_ptr<PageKit> kit_;
    PageDispatch* dispatch_ = nullptr;
    EditorState state_;
    TextTable texts_;               // both texts of every captioned control
    std::vector<QWidget*> widgets_; // by control index

    QWidget* title_ = nullptr;
    QWidget* left_ = nullptr;
    QGroupBox* navBox_ = nullptr;
    QGroupBox* volBox_ = nullptr;
    QGroupBox* picBox_ = nullptr;
    QGroupBox* linkBox_ = nullptr;
    QTabWidget* topTabs_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QGroupBox* unlock_ = nullptr;
    EqCurveView* view_ = nullptr;
    QTimer* timer1_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    std::vector<QMenu*> menus_;
    struct Strip {
        QScrollArea* Area;
        QWidget* Left;
        QWidget* Right;
    };
    std::vector<Strip> strips_;

    TForm4* sysPanel_ = nullptr;
    TForm5* savePanel_ = nullptr;
    TForm6* inputPanel_ = nullptr;
    TForm7* notice_ = nullptr;

    std::uint64_t shownGeneration_ = ~std::uint64_t{0};
    int shownLanguage_ = -1;
    bool pointGesture_ = false;
    bool wheelActive_ = false;
    bool shownOnce_ = false;
    bool dragging_ = false;
    QRect available_;  // the free screen area the window opens in
    QRect moveBounds_; // the free area the title strip stays on
    int linkState_ = 0;
    QPoint dragOffset_;
    ServiceCodes codes_; // never logged or shown
};

} // namespace dq5::ui
