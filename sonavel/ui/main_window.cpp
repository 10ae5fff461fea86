// The main window shell: creation, start-up, window buttons, moves, keys, session notices.
#include "sonavel/ui/main_window.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/help_document.h"
#include "sonavel/ui/link_texts.h"
#include "sonavel/ui/main_window_parts.h"
#include "sonavel/ui/pages/page_kit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace dq5::ui {

using window_parts::DesignHeight;
using window_parts::DesignWidth;
using window_parts::SetPair;
using window_parts::ShowPanel;
using window_parts::TitleHeight;

// --- Creation ---------------------------------------------------------------------------

TForm1::TForm1(EditorCore& core, const WindowSetup& setup, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName("TForm1");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    kit_ = std::make_unique<PageKit>(tables_);
    // The tables are filled (names, kinds) before any widget is made from them.
    ParameterStore scratch;
    tables_.BindControls(scratch);
    FormCreate(setup);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
}

void TForm1::FormCreate(const WindowSetup& setup) {
    // 1. Number texts use "." whatever the system locale says.
    QLocale::setDefault(QLocale::c());
    // 2. Screen size, and the free area the window opens in.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize screen = primary != nullptr ? primary->size() : QSize(DesignWidth, DesignHeight);
    const bool given = setup.ScreenWidth > 0 && setup.ScreenHeight > 0;
    state_.ScreenWidth = given ? setup.ScreenWidth : screen.width();
    state_.ScreenHeight = given ? setup.ScreenHeight : screen.height();
    available_ = setup.Available;
    if (available_.isEmpty()) {
        available_ = given || primary == nullptr
                         ? QRect(0, 0, state_.ScreenWidth, state_.ScreenHeight)
                         : primary->availableGeometry();
    }
    // Several screens: the strip may go to any of them.
    moveBounds_ = setup.Available.isEmpty() && !given && primary != nullptr
                      ? primary->availableVirtualGeometry()
                      : available_;
    state_.Dirs = ResolveFolders(setup.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : setup.ProgramDir,
                                 setup.DataDir, setup.ChosenDataDir);

    BuildTitleStrip();
    BuildLeftColumn();
    BuildSubTabStrip();
    BuildPageArea();
    BuildEqPanel();
    BuildUnlockBox();

    ArrangeRegions();

    ResolveControls();
    ApplyBindings();

    // 3. EQ view is prepared by its own constructor; 5. Qt paints double-buffered.
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(10);
    connect(timer1_, &QTimer::timeout, this, [this] {
        view_->Timer1Timer();
        UpdateHistoryButtons();
    });
    // 4. Without an input (none built in, or none on the machine) the analyser
    // cannot be switched on.
    view_->Editor().StartAnalyserCapture(setup.AudioInput ? setup.AudioInput() : nullptr);

    codes_ = setup.Codes;
    ConnectShell();
    ConnectLock();
    ConnectCommandLine();
    const int minH = state_.ScreenHeight > 780 ? 780 : state_.ScreenHeight - 50;
    setMinimumSize(state_.ScreenWidth / 2, minH);
    // The design size where it fits, else the free area, never below the minimum.
    const QSize size(std::max(std::min(DesignWidth, available_.width()), minimumWidth()),
                     std::max(std::min(DesignHeight, available_.height()), minH));
    resize(size);
    move(available_.center() - QPoint(size.width() / 2, size.height() / 2));
    move(TitleOnScreen(pos()));
    PlaceLeftBoxes();
    qApp->installEventFilter(this);
    texts_.Collect(this);
    texts_.Show(Chinese);
    NameControls(this, Chinese);
}

void TForm1::ConnectShell() {
    for (int i : tables_.NavigationButtons) {
        auto* b = static_cast<BitmapButton*>(Widget(i));
        connect(b, &BitmapButton::Clicked, this,
                [this](BitmapButton* s) { FormMusTabBtnClick(s); });
    }
    connect(Find<BitmapButton>("PaneSysBtn"), &BitmapButton::Clicked, this,
            [this] { PaneSysBtnClick(false); });
    connect(Find<BitmapButton>("PaneSaveBtn"), &BitmapButton::Clicked, this,
            [this] { PaneSaveBtnClick(false); });
    connect(Find<BitmapButton>("PaneInputBtn"), &BitmapButton::Clicked, this,
            [this] { PaneInputBtnClick(); });
    connect(Find<QAction>("VolPanelBtn"), &QAction::triggered, this,
            [this] { PaneSysBtnClick(true); });
    connect(Find<QAction>("SysPanelBtn"), &QAction::triggered, this,
            [this] { PaneSaveBtnClick(true); });
    connect(Find<QAction>("AuxiliaryBtn"), &QAction::triggered, this,
            [this] { FormMusTabBtnClick(Find<QObject>("FormAUXTabBtn")); });
    connect(Find<QAction>("HelpMenuItem"), &QAction::triggered, this, [this] { OpenHelp(); });
    // Filter text from the menu and from the EQ view's own context menu.
    for (const char* name : {"ImportFiltersMenuItem", "ExportFiltersMenuItem"}) {
        view_->addAction(Find<QAction>(name));
    }
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Find<QAction>("ImportFiltersMenuItem"), &QAction::triggered, this,
            [this] { ImportFiltersClick(); });
    connect(Find<QAction>("ExportFiltersMenuItem"), &QAction::triggered, this,
            [this] { ExportFiltersClick(); });
    connect(Find<QAction>("ChBtn"), &QAction::triggered, this, [this] { ChooseLanguage(Chinese); });
    connect(Find<QAction>("EnBtn"), &QAction::triggered, this, [this] { ChooseLanguage(English); });
    connect(Find<QAction>("ExitMenuItem"), &QAction::triggered, this, &QWidget::close);
    connect(Find<QAction>("NetAddrMenuItem"), &QAction::triggered, this,
            &TForm1::NetworkAddressRequested);
    connect(Find<QAction>("SysPageMenuItem"), &QAction::triggered, this,
            [this] { ShowSystemPage(); });
    connect(Find<PlainButton>("RzBmpButton3"), &PlainButton::Clicked, this, &QWidget::close);
    connect(Find<PlainButton>("RzBmpButton2"), &PlainButton::Clicked, this,
            &QWidget::showMinimized);
    connect(Find<PlainButton>("RzBmpButton1"), &PlainButton::Clicked, this,
            [this] { MaximiseRestore(); });
    connect(Find<PlainButton>("MaxFormBtn"), &PlainButton::Clicked, this,
            [this] { MaximiseRestore(); });
    connect(Find<Label>("EQPassLabel"), &Label::Clicked, view_, &EqCurveView::EQlabelMouseUp);

    // Music / DEQ sub-tab: which of the two the MUSIC button shows.
    for (int i : tables_.MusicFunctionButtons) {
        connect(static_cast<BitmapButton*>(Widget(i)), &BitmapButton::Clicked, this,
                [this](BitmapButton* s) {
                    core_.Page.MusicDeqShown = Tag(s) == 1;
                    for (int j : tables_.MusicFunctionButtons) {
                        static_cast<BitmapButton*>(Widget(j))->SetDown(Widget(j) == s);
                    }
                    FormMusTabBtnClick(Find<QObject>("FormMusTabBtn"));
                });
    }
    // Effect channel buttons: the inner page of the effects page.
    for (int i : tables_.EffectButtons) {
        connect(static_cast<BitmapButton*>(Widget(i)), &BitmapButton::Clicked, this,
                [this](BitmapButton* s) {
                    const int tag = Tag(s);
                    core_.ChangeSelection([tag](Selection& sel) { sel.EffectSelect = 5 + tag; });
                    for (int j : tables_.EffectButtons) {
                        static_cast<BitmapButton*>(Widget(j))->SetDown(Widget(j) == s);
                    }
                    Find<QTabWidget>("EffPageControl")->setCurrentIndex(tag == 2 ? 1 : 0);
                    const int module = tag == 2 ? 7 : 5;
                    core_.Page.CurrentPage = MakeAddr(module, 2);
                    core_.Page.CurrentModule = module;
                    dispatch_->RefreshPage(module);
                    view_->RedrawEQCurve(AllPoints, module);
                });
    }
    // Strip arrows scroll fully left or right.
    for (const Strip& s : strips_) {
        auto scroll = [s](bool right) {
            QScrollBar* bar = s.Area->horizontalScrollBar();
            bar->setValue(right ? bar->maximum() : 0);
            static_cast<BitmapButton*>(s.Left)->SetDown(!right);
            static_cast<BitmapButton*>(s.Right)->SetDown(right);
        };
        connect(static_cast<BitmapButton*>(s.Left), &BitmapButton::Clicked, this,
                [scroll] { scroll(false); });
        connect(static_cast<BitmapButton*>(s.Right), &BitmapButton::Clicked, this,
                [scroll] { scroll(true); });
    }
    // STUB(dispatch): the value handlers of the pages (sliders, edits, lists, spin
    // buttons, mode labels, pair and channel buttons) are connected by the dispatch.
}

// --- Start-up -----------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Closing is never refused and ends the program, floating panels open or not (the
    // program sends the leaving notice on its way out).
    QWidget::closeEvent(e);
    e->accept();
    emit Closing(); // the leaving notice goes out before the program ends
    QCoreApplication::quit();
}

void TForm1::FormShow() {
    // 1. Bind the controls (twice, as the tags of shared controls settle on the second).
    for (int run = 0; run < 2; ++run) {
        core_.Page.BindingBusy = true;
        core_.Session().BindControls(tables_);
        ApplyBindings();
        core_.Page.BindingBusy = false;
    }
    // 2. Flat equalisers in both mirrors.
    dispatch_->ResetEq(100);
    // 3 and 4. Folders, language file (creates missing folders).
    state_.StartLanguage = ReadLanguageFile(state_.Dirs, state_.StartLanguage);
    // 5. The PC's parameter and EQ file lists.
    emit FileListsWanted();
    // 6. Start language.
    if (state_.StartLanguage != state_.Language) {
        Translate(state_.StartLanguage);
    }
    // 7. The music page.
    FormMusTabBtnClick(Find<QObject>("FormMusTabBtn"));
    // 8. Timer1.
    timer1_->start();
    // 9. Serial ports present; a failure leaves the list as it was.
    if (auto* ports = Find<DropList>("ComComboBox1")) {
        QStringList names;
        for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
            names << p.portName();
        }
        ports->addItems(names);
    }
    // 10.
    state_.StartupDone = true;
    emit Started();
}

bool TForm1::UnlockBoxVisible() const {
    return !unlock_->isHidden();
}

void TForm1::ShowUnlockBox(bool shown) {
    unlock_->setVisible(shown);
    if (shown) {
        unlock_->raise();
    }
}

// --- Window ---------------------------------------------------------------------------------

void TForm1::MaximiseRestore() {
    if (isMaximized()) {
        showNormal();
    } else {
        // The window system keeps the taskbar out of a maximised window's area here.
        showMaximized();
    }
    ShowWindowButtons();
}

void TForm1::ShowWindowButtons() {
    // Maximise and restore share one place: only one of them shows.
    const bool maximised = isMaximized();
    Find<QWidget>("RzBmpButton1")->setVisible(!maximised);
    Find<QWidget>("MaxFormBtn")->setVisible(maximised);
}

void TForm1::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && title_ != nullptr) {
        ShowWindowButtons(); // also when the window system maximises or restores
    }
}

void TForm1::OpenHelp() {
    const QString path = ChooseHelpDocument(state_.Dirs.ProgramDir, state_.Language);
    if (!path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Information, QString(),
                        path.isEmpty() ? HelpMissingText(state_.Dirs.ProgramDir, state_.Language)
                                       : HelpNotOpenedText(path, state_.Language),
                        QMessageBox::Ok, this);
    box->setObjectName("HelpMessageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TForm1::Translate(int language, bool remember) {
    if (language == state_.Language) {
        return;
    }
    state_.Language = language;
    for (QWidget* w :
         std::initializer_list<QWidget*>{sysPanel_, savePanel_, inputPanel_, notice_}) {
        if (auto* f = qobject_cast<FloatingForm*>(w)) {
            f->Translate(language);
        }
    }
    texts_.Show(language);
    NameControls(this, language);
    // The "Language" button reads in the language not shown.
    if (auto* b = Find<QToolButton>("RzToolButton1")) {
        b->setText(language == Chinese ? "Language" : "语言");
    }
    emit LanguageChanged(language);
    if (remember && !WriteLanguageFile(state_.Dirs, language)) {
        // The switch itself is done; only the next start will not know of it.
        const QString path = QDir::toNativeSeparators(state_.Dirs.ModeDir + "/mod.dat");
        auto* box = new QMessageBox(
            QMessageBox::Warning, QString(),
            language == Chinese
                ? QStringLiteral("无法保存语言设置: %1").arg(path)
                : QStringLiteral("The language choice could not be saved: %1").arg(path),
            QMessageBox::Ok, this);
        box->setObjectName("LanguageFileMessageBox");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void TForm1::ChooseLanguage(int language, bool remember) {
    if (language == state_.Language) {
        return;
    }
    Translate(language, remember);
    if (state_.StartupDone && dispatch_ != nullptr) {
        ApplyPageChoice(core_.ChoosePage(core_.Page.CurrentNavTag));
        dispatch_->RefreshPage(core_.Page.CurrentModule);
    }
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UpdateStripArrows();
    if (unlock_ != nullptr) {
        unlock_->move(width() / 2 - unlock_->width() / 2, height() / 3);
    }
}

bool TForm1::IsBackground(const QPoint& pos) const {
    // The form itself, the title strip with its caption and picture, and the left
    // column between its boxes. A control is never background, enabled or not.
    const QWidget* w = childAt(pos);
    return w == nullptr || w == title_ || w == left_ || w->objectName() == "RzLabel9" ||
           w->objectName() == "Image2";
}

QPoint TForm1::TitleOnScreen(QPoint topLeft) const {
    if (isMaximized() || isFullScreen()) {
        return topLeft;
    }
    // The whole title strip height and a grip's width of it stay on the free area.
    const QRect a = moveBounds_;
    const int grip = std::min(width(), 160);
    topLeft.setX(std::clamp(topLeft.x(), a.left() - width() + grip, a.right() + 1 - grip));
    topLeft.setY(std::clamp(topLeft.y(), a.top(), std::max(a.top(), a.bottom() + 1 - TitleHeight)));
    return topLeft;
}

void TForm1::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // However the window got there (the window system's move, a restore), its title
    // strip stays reachable.
    const QPoint to = TitleOnScreen(pos());
    if (to != pos()) {
        move(to);
    }
}

void TForm1::mousePressEvent(QMouseEvent* e) {
    // A press on the window's own background moves it like a title bar.
    if (e->button() == Qt::LeftButton && !isMaximized() && IsBackground(e->position().toPoint())) {
        QWindow* w = windowHandle();
        if (w == nullptr || !w->startSystemMove()) {
            dragging_ = true;
            dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        }
    }
    QWidget::mousePressEvent(e);
}

void TForm1::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        move(TitleOnScreen(e->globalPosition().toPoint() - dragOffset_));
    }
    QWidget::mouseMoveEvent(e);
}

void TForm1::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(e);
}

void TForm1::StepMasterVolume(const char* name, int step) {
    if (auto* bar = Find<Slider>(name); bar != nullptr && dispatch_ != nullptr) {
        dispatch_->MoveSlider(bar, bar->Position() + step);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        for (const Strip& s : strips_) {
            if (watched == s.Area) {
                UpdateStrip(s);
            }
        }
    }
    // A double-click on the link picture opens or closes the service command line.
    if (e->type() == QEvent::MouseButtonDblClick && watched != nullptr &&
        watched->objectName() == QLatin1String("Image_PCLink")) {
        ToggleCommandLine();
    }
    // A panel closed by its own close box gives its pane button back.
    if (e->type() == QEvent::Hide && watched != nullptr) {
        const std::pair<QObject*, const char*> panels[] = {
            {savePanel_, "PaneSaveBtn"}, {sysPanel_, "PaneSysBtn"}, {inputPanel_, "PaneInputBtn"}};
        for (const auto& [panel, button] : panels) {
            if (panel != nullptr && watched == panel) {
                Find<BitmapButton>(button)->SetDown(false);
            }
        }
    }
    // Key preview: the window sees keys before its controls and lets them pass on.
    // A key goes to the focus widget and then up its parents; act once, at the first.
    if (e->type() == QEvent::KeyPress) {
        QWidget* focus = QApplication::focusWidget();
        auto* w = qobject_cast<QWidget*>(watched);
        const bool first = focus != nullptr ? watched == focus : watched == this;
        // Letters typed into a text (a name, a code, an address, a value) are text.
        const bool typing = qobject_cast<QLineEdit*>(w) != nullptr ||
                            qobject_cast<QTextEdit*>(w) != nullptr ||
                            qobject_cast<QPlainTextEdit*>(w) != nullptr ||
                            qobject_cast<QAbstractSpinBox*>(w) != nullptr;
        if (first && w != nullptr && w->window() == this &&
            HistoryKey(static_cast<QKeyEvent*>(e), focus)) {
            return true;
        }
        if (first && !typing && w != nullptr && w->window() == this) {
            switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Q:
                StepMasterVolume("SysMusNormalVolBar", 1);
                break;
            case Qt::Key_A:
                StepMasterVolume("SysMusNormalVolBar", -1);
                break;
            case Qt::Key_W:
                StepMasterVolume("SysMicNormalVolBar", 1);
                break;
            case Qt::Key_S:
                StepMasterVolume("SysMicNormalVolBar", -1);
                break;
            case Qt::Key_E:
                StepMasterVolume("SysEffNormalVolBar", 1);
                break;
            case Qt::Key_D:
                StepMasterVolume("SysEffNormalVolBar", -1);
                break;
            case Qt::Key_P:
                view_->Editor().ToggleAnalyserFrozen();
                break;
            default:
                break;
            }
        }
    }
    // The window's wheel: while a value edit is active it steps that edit, from
    // wherever the mouse is over the window, and the event goes no further.
    if (e->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && w->window() == this &&
            view_->FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y())) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --- Session ----------------------------------------------------------------------------------

void TForm1::LinkChanged(const LinkView& view) {
    const TextPair t = LinkTextPair(view.Label);
    SetPair(linkLabel_, QString::fromUtf8(t.Cn.data(), static_cast<int>(t.Cn.size())),
            QString::fromUtf8(t.En.data(), static_cast<int>(t.En.size())), state_.Language);
    linkLabel_->setStyleSheet(QString("color: %1;").arg(QColor::fromRgb(view.LabelColour).name()));
    Find<QWidget>("Image_PCLink")->setVisible(view.PcLinkShown);
    Find<QWidget>("Image_Unlink")->setVisible(!view.PcLinkShown);
    if (view.Label == LinkText::Searching) {
        HideCommandLine(); // a new link starts without the service command line
    }
    const bool online = view.LinkState == 2 && linkState_ != 2;
    linkState_ = view.LinkState;
    if (online) {
        emit WentOnline();
    }
}

std::array<QWidget*, 4> TForm1::Panels() const {
    return {sysPanel_, savePanel_, inputPanel_, notice_};
}

void TForm1::DeviceNumberChanged(const std::string& number) {
    Find<QLabel>("DeviceIDLabel")->setText(QString::fromStdString(number));
}

void TForm1::NewVersionNotice() {
    ShowPanel(notice_, this);
}

void TForm1::ValuesChanged(const ValuesChange& change) {
    if (change.Cause != ChangeCause::TransferDone || !state_.StartupDone) {
        return;
    }
    // A finished read: the page selector for the current page, then every page.
    core_.Do(intent::PullFromDevice{});
    ApplyPageChoice(core_.ChoosePage(core_.Page.CurrentNavTag));
    dispatch_->RefreshPage(100);
    view_->RedrawEQCurve(AllPoints, core_.Page.CurrentModule);
}

// --- EqViewHost ---------------------------------------------------------------------------------

int TForm1::OutputSelect() const {
    return core_.Sel().OutputSelect;
}

const ParameterStore& TForm1::Store() const {
    return core_.Store();
}

bool TForm1::EqPassLabelVisible() const {
    const auto* l = Find<QWidget>("EQPassLabel");
    return l != nullptr && !l->isHidden();
}

int TForm1::AuxTabIndex() const {
    const auto* t = Find<QTabWidget>("AuxPageCtrol");
    return t == nullptr ? -1 : t->currentIndex();
}

std::string TForm1::PointLabelCaption(int pageKind, int index) const {
    if (pageKind < 0 || pageKind >= 10 || index < 0 || index >= 22) {
        return {};
    }
    const auto* l = qobject_cast<QLabel*>(Widget(
        tables_.PointLabels[static_cast<std::size_t>(pageKind)][static_cast<std::size_t>(index)]));
    return l == nullptr ? std::string() : l->text().toStdString();
}

int TForm1::CurrentPoint(int pageKind) const {
    return dispatch_->CurrentPoint(pageKind);
}

LastChange TForm1::LastChanged() const {
    return dispatch_->LastChanged();
}

void TForm1::ActivateEdit(ModuleAddr address) {
    dispatch_->ActivateEdit(address);
}

void TForm1::ApplyValue(DragTarget target, ModuleAddr address, double raw) {
    dispatch_->ApplyDragged(target, address, raw);
}

void TForm1::StepActiveEdit(int code) {
    dispatch_->StepActiveEdit(code);
}

} // namespace dq5::ui
