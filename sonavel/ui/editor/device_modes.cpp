// Preset boxes, the PC's file lists and their questions, over the editor core's intents.
#include "sonavel/ui/editor/device_modes.h"

#include "sonavel/editor/preset_rules.h"
#include "sonavel/files/file_messages.h"
#include "sonavel/files/param_files.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/main_window.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QValidator>

#include <filesystem>

namespace dq5::ui {

namespace {

// Decodes the view as UTF-8 using its explicit size, so the view does not need to end in a null
// character.
QString Utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Preset names: printable ASCII only, refused as they are typed.
class PresetNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Judges the whole text on every edit: IsPresetName on its UTF-32 form gives either Acceptable
    // or Invalid, never Intermediate. A keystroke that would make the name fail is therefore
    // refused outright, and the cursor position is not consulted.
    State validate(QString& input, int& /*pos*/) const override {
        const std::u32string s = input.toStdU32String();
        return IsPresetName(s) ? Acceptable : Invalid;
    }
};

// File names: a name inside the folder, never a path.
class FileNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty name stays Acceptable so the edit can be cleared. Any other text must pass
    // IsValidFileName on its toStdString bytes, or the keystroke is refused.
    State validate(QString& input, int& /*pos*/) const override {
        return input.isEmpty() || IsValidFileName(input.toStdString()) ? Acceptable : Invalid;
    }
};

// Object names of one preset box, its name edit and its load and save buttons, with the processor
// list the box shows. Every lookup goes through Named, so a widget that is not found only leaves
// its part unconnected.
struct BoxNames {
    const char* Box;
    const char* Edit;
    const char* Load;
    const char* Save; // nullptr: recall only
    PresetList List;
};
// List A fills only the first box, and list B fills the other two. The third has no save button,
// so Connect never wires a store for it and BoxChange never enables one.
constexpr BoxNames Boxes[] = {
    {"SysModeBox", "PresetModeEdit", "SysLoadModeBtn", "SysSaveModeBtn", PresetList::A},
    {"SysMode2Box", "PresetMode2Edit", "SysLoad2ModeBtn", "SysSave2ModeBtn", PresetList::B},
    {"SysMode3Box", "PresetMode3Edit", "SysLoad3ModeBtn", nullptr, PresetList::B},
};

// Goes through toStdString (UTF-8 bytes); the core's folder paths are built this way.
std::filesystem::path ToPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

} // namespace

// Refers to one entry of the constexpr Boxes table, so a Box captured by copy in a lambda still
// points at valid names when the lambda runs later.
struct DeviceModes::Box {
    const BoxNames& N;
};

// The window's folders are copied into core_.Folders first, because FillFileList and ParamFilePath
// read them there. Then default dialogs are set, signals are connected and both lists are filled.
// Registering as an observer comes last, so PresetNamesChanged can refill the boxes from then on.
DeviceModes::DeviceModes(TForm1& window, EditorCore& core)
    : QObject(&window), w_(window), core_(core) {
    setObjectName("DeviceModes");
    const Folders& d = w_.State().Dirs;
    core_.Folders.KxModeDir = ToPath(d.KxModeDir);
    core_.Folders.HintModeDir = ToPath(d.HintModeDir);
    // Modal question: exec's result is cast back to the standard button pressed, and callers
    // compare it against the buttons they offered.
    Ask = [](QWidget* owner, const QString& caption, const QString& text,
             QMessageBox::StandardButtons buttons) {
        QMessageBox box(QMessageBox::Question, caption, text, buttons, owner);
        box.setObjectName("QuestionBox");
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    // Non-modal: open() returns at once and the box deletes itself when closed, so the caller
    // carries on while the message is still showing.
    Tell = [](QWidget* owner, const QString& caption, const QString& text, const QString& detail) {
        auto* box =
            new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
        box->setObjectName("FileMessageBox");
        box->setDetailedText(detail);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    // With fromProcessor false each box keeps its own index and BoxChange is not run, so the name
    // edits and the disabled save buttons stay as Connect left them.
    Connect();
    RefillBoxes(PresetList::A, false);
    RefillBoxes(PresetList::B, false);
    w_.Session().AddObserver(*this);
}

// Unregisters so the session stops calling an observer that is being destroyed.
DeviceModes::~DeviceModes() {
    w_.Session().RemoveObserver(*this);
}

// The main window's children are searched first, then each non-null panel in order, and the first
// match wins. A name that exists in both places therefore resolves to the window's copy.
template <class T> T* DeviceModes::Named(const char* name) const {
    const QString n = QString::fromLatin1(name);
    if (T* t = w_.findChild<T*>(n)) {
        return t;
    }
    for (QWidget* p : w_.Panels()) {
        if (T* t = p != nullptr ? p->findChild<T*>(n) : nullptr) {
            return t;
        }
    }
    return nullptr;
}

int DeviceModes::Language() const {
    return w_.State().Language;
}

// Each Box is copied into its lambdas. The save button starts disabled, and BoxChange enables it
// once an entry is picked.
void DeviceModes::Connect() {
    for (const BoxNames& n : Boxes) {
        const Box b{n};
        if (auto* box = Named<DropList>(n.Box)) {
            connect(box, &DropList::Changed, this, [this, b] { BoxChange(b); });
        }
        if (auto* edit = Named<EditBox>(n.Edit)) {
            edit->setMaxLength(PresetNameMax);
            edit->setValidator(new PresetNameValidator(edit));
        }
        if (auto* load = Named<BitmapButton>(n.Load)) {
            connect(load, &BitmapButton::Clicked, this, [this, b] { Recall(b); });
        }
        if (n.Save != nullptr) {
            if (auto* save = Named<BitmapButton>(n.Save)) {
                save->setEnabled(false); // until an entry is picked
                connect(save, &BitmapButton::Clicked, this, [this, b] { Store(b); });
            }
        }
    }
    // The parameter file buttons sit on the save panel and on the system page alike.
    std::vector<QWidget*> roots{&w_};
    for (QWidget* p : w_.Panels()) {
        if (p != nullptr) {
            roots.push_back(p);
        }
    }
    // Each button name maps to a file kind and to load or save; the kind is copied into the lambda
    // so the table can go out of scope.
    const struct {
        const char* Name;
        FileKind Kind;
        bool Save;
    } fileButtons[] = {{"RzBmpButton119", FileKind::Param, false},
                       {"RzBmpButton120", FileKind::Param, true},
                       {"HintLoadPCBtn", FileKind::Eq, false},
                       {"HintSavetoPCBtn", FileKind::Eq, true}};
    for (QWidget* root : roots) {
        for (const auto& f : fileButtons) {
            for (auto* b : root->findChildren<BitmapButton*>(QString::fromLatin1(f.Name))) {
                const FileKind kind = f.Kind;
                if (f.Save) {
                    connect(b, &BitmapButton::Clicked, this, [this, kind] { SaveFile(kind); });
                } else {
                    connect(b, &BitmapButton::Clicked, this, [this, kind] { LoadFile(kind); });
                }
            }
        }
    }
    // The name validator is set even when the list widget is missing. Only the list's own
    // connections need the list.
    for (const FileKind kind : {FileKind::Param, FileKind::Eq}) {
        QTableWidget* list = List(kind);
        if (EditBox* edit = NameEdit(kind)) {
            edit->setValidator(new FileNameValidator(edit));
        }
        if (list == nullptr) {
            continue;
        }
        // A click on any cell copies that row's name column (column 1) into the name edit. Focus
        // moves to the edit only once StartupDone is set.
        connect(list, &QTableWidget::cellClicked, this, [this, kind, list](int row, int) {
            const QTableWidgetItem* item = list->item(row, 1);
            EditBox* edit = NameEdit(kind);
            if (item == nullptr || edit == nullptr) {
                return;
            }
            edit->setText(item->text());
            if (w_.State().StartupDone) {
                edit->setFocus();
            }
        });
        // The delete action is looked up by name inside the list. The custom context menu is
        // installed only when both the action and a menu exist.
        auto* del = list->findChild<QAction*>(kind == FileKind::Param ? "MenuItem1" : "MenuItem2");
        auto* menu = list->findChild<QMenu*>();
        if (del != nullptr && menu != nullptr) {
            connect(del, &QAction::triggered, this, [this, kind] { DeleteFile(kind); });
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            // A right-click first makes the row under the cursor current in column 1, which is the
            // row DeleteFile reads. It then pops the menu at the click's global position. On empty
            // space the previous current row stays.
            connect(list, &QWidget::customContextMenuRequested, menu, [list, menu](QPoint at) {
                if (QTableWidgetItem* item = list->itemAt(at)) {
                    list->setCurrentCell(item->row(), 1);
                }
                menu->popup(list->viewport()->mapToGlobal(at));
            });
        }
    }
}

// Shows the chosen entry's name in the edit: PresetEntryName takes it from the entry text and its
// index, and index -1 clears the edit. Boxes that have a save button enable it here.
void DeviceModes::BoxChange(const Box& b) {
    auto* box = Named<DropList>(b.N.Box);
    auto* edit = Named<EditBox>(b.N.Edit);
    if (box == nullptr || edit == nullptr) {
        return;
    }
    const int index = box->ItemIndex();
    const std::string entry = box->currentText().toStdString();
    edit->setText(index < 0 ? QString() : Utf8(PresetEntryName(entry, index)));
    if (b.N.Save != nullptr) {
        if (auto* save = Named<QWidget>(b.N.Save)) {
            save->setEnabled(true);
        }
    }
}

// With no entry chosen nothing happens. The question quotes the entry text, and only a Yes sends
// RecallPreset with the box's list and index.
void DeviceModes::Recall(const Box& b) {
    auto* box = Named<DropList>(b.N.Box);
    if (box == nullptr || box->ItemIndex() < 0) {
        return;
    }
    const QString entry = box->currentText();
    // The Chinese text is used only when Language() equals Chinese; any other language value gets
    // the English text.
    const QString text = Language() == Chinese ? QStringLiteral("模式切换为") + entry + "?"
                                               : QStringLiteral("Load Mode to") + entry + "?";
    if (Ask(box->window(), QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes) {
        return;
    }
    core_.Do(intent::RecallPreset{b.N.List, box->ItemIndex()});
}

// The label counts from 1: index 0 with name "X" reads "1-X?". The name sent with StorePreset is
// the edit's text at the moment of the answer, as UTF-8 bytes.
void DeviceModes::Store(const Box& b) {
    auto* box = Named<DropList>(b.N.Box);
    auto* edit = Named<EditBox>(b.N.Edit);
    if (box == nullptr || edit == nullptr || box->ItemIndex() < 0) {
        return;
    }
    const int index = box->ItemIndex();
    const QString label = QString::number(index + 1) + "-" + edit->text() + "?";
    const QString text = Language() == Chinese ? QStringLiteral("保存当前模式为 ") + label
                                               : QStringLiteral("Save Mode to ") + label;
    if (Ask(box->window(), QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes) {
        return;
    }
    core_.Do(intent::StorePreset{b.N.List, index, edit->text().toStdString()});
}

// Each box of the given list gets PresetSlots entries built from the session's names. With
// fromProcessor, the selection comes from the stored device value for the list instead of the
// box's own index, and BoxChange then copies the name into the edit.
void DeviceModes::RefillBoxes(PresetList list, bool fromProcessor) {
    const PresetNames& names = w_.Session().Names(list);
    for (const BoxNames& n : Boxes) {
        auto* box = Named<DropList>(n.Box);
        if (n.List != list || box == nullptr) {
            continue;
        }
        int keep = box->ItemIndex();
        if (fromProcessor) {
            keep = w_.Session().Store().DeviceValue(MakeAddr(30, list == PresetList::A ? 2 : 34));
        }
        {
            // Signals are blocked across clear, refill and selection, so no intermediate change
            // reaches BoxChange. Only the processor path runs BoxChange explicitly after the
            // block.
            const QSignalBlocker refilled(box);
            box->clear();
            for (int i = 0; i < PresetSlots; ++i) {
                box->addItem(Utf8(PresetEntryText(i, names[static_cast<std::size_t>(i)])));
            }
            // A kept index inside 0 to PresetSlots-1 is selected; -1 or any out-of-range stored
            // value leaves the box with no selection.
            box->SetItemIndex(keep >= 0 && keep < PresetSlots ? keep : -1);
        }
        if (fromProcessor) {
            BoxChange(Box{n});
        }
    }
}

// Both lists take the processor's selections. The first box's save button is then enabled
// regardless of what selection the store gave.
void DeviceModes::FillPresetBoxes() {
    RefillBoxes(PresetList::A, true);
    RefillBoxes(PresetList::B, true);
    if (auto* save = Named<QWidget>("SysSaveModeBtn")) {
        save->setEnabled(true);
    }
}

// A names change keeps the selection each box already shows, and the edits are left as they are.
void DeviceModes::PresetNamesChanged(PresetList list) {
    RefillBoxes(list, false);
}

QTableWidget* DeviceModes::List(FileKind kind) const {
    return Named<QTableWidget>(kind == FileKind::Param ? "ValueListEditor1" : "ValueListEditor2");
}

EditBox* DeviceModes::NameEdit(FileKind kind) const {
    return Named<EditBox>(kind == FileKind::Param ? "FileEdit" : "FileEdit2");
}

// Parameter-file dialogs go over panel 1 while it is visible; all other dialogs belong to the main
// window. Panels() must hold at least two entries.
QWidget* DeviceModes::Owner(FileKind kind) const {
    QWidget* panel = w_.Panels()[1];
    if (kind == FileKind::Param && panel != nullptr && panel->isVisible()) {
        return panel;
    }
    return &w_;
}

// Index 0 holds the parameter names and index 1 the EQ names, the same mapping FillFileList
// writes.
const QStringList& DeviceModes::KnownNames(FileKind kind) const {
    return known_[kind == FileKind::Param ? 0 : 1];
}

// The known names are reread from the folder even without a list widget, because SaveFile's
// overwrite question depends on them. In that case the name edit is not touched.
void DeviceModes::FillFileList(FileKind kind) {
    QTableWidget* list = List(kind);
    QStringList& known = known_[kind == FileKind::Param ? 0 : 1];
    known.clear();
    const std::filesystem::path folder =
        kind == FileKind::Param ? core_.Folders.KxModeDir : core_.Folders.HintModeDir;
    for (const std::string& n : ListFileNames(folder, kind)) {
        known << QString::fromStdString(n);
    }
    if (list == nullptr) {
        return;
    }
    // Setting the row count to 0 first discards the old items. Column 0 then gets the row number
    // from 0 and column 1 the file name.
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(known.size()));
    for (int i = 0; i < known.size(); ++i) {
        list->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        list->setItem(i, 1, new QTableWidgetItem(known[i]));
    }
    // The first row is selected and its name put into the edit; an empty folder leaves no
    // selection and clears the edit.
    if (!known.isEmpty()) {
        list->setCurrentCell(0, 1);
    }
    if (EditBox* edit = NameEdit(kind)) {
        edit->setText(known.isEmpty() ? QString() : known.front());
    }
}

// Reads core_.LastFile as left by the refused intent. The message text comes from the error code
// in the current language. The detail is the native path, a newline and DescribeFileError's
// reason.
void DeviceModes::ShowFileFailure(FileKind kind) {
    const FileResult& r = core_.LastFile;
    const FileText& t = FileMessage(r.Error);
    const QString detail = QDir::toNativeSeparators(QString::fromStdString(r.Path.string())) +
                           "\n" + QString::fromStdString(DescribeFileError(r));
    Tell(Owner(kind), QString(), Utf8(Language() == Chinese ? t.Chinese : t.English), detail);
}

// The memo's whole content is replaced by the core's lines joined with newlines; an empty set
// clears it.
void DeviceModes::ShowFileLines() {
    if (auto* memo = Named<QPlainTextEdit>("Memo1")) {
        QStringList lines;
        for (const std::string& l : core_.FileLines) {
            lines << QString::fromStdString(l);
        }
        memo->setPlainText(lines.join('\n'));
    }
}

// The name comes from the edit, or is empty when there is no edit. The load goes ahead unless the
// answer is No. The working lines are shown whatever the outcome, and only Refused adds the
// failure message.
void DeviceModes::LoadFile(FileKind kind) {
    EditBox* edit = NameEdit(kind);
    const QString name = edit != nullptr ? edit->text() : QString();
    const QString text = Language() == Chinese ? QStringLiteral("加载模式：") + name + " ?"
                                               : QStringLiteral("Load File Data：") + name + " ?";
    if (Ask(Owner(kind), QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::No) {
        return;
    }
    const Outcome o = core_.Do(intent::LoadFile{kind, name.toStdString()});
    ShowFileLines();
    if (o == Outcome::Refused) {
        ShowFileFailure(kind);
    }
}

// An empty name does nothing. A name already listed (exact, case-sensitive match) needs Ok before
// it is overwritten. The list is refilled after any save attempt, so a new file appears at once.
void DeviceModes::SaveFile(FileKind kind) {
    EditBox* edit = NameEdit(kind);
    const QString name = edit != nullptr ? edit->text() : QString();
    if (name.isEmpty()) {
        return;
    }
    if (KnownNames(kind).contains(name)) {
        const bool cn = Language() == Chinese;
        const auto answer =
            Ask(Owner(kind), cn ? QStringLiteral("*系统提示*") : QStringLiteral("*Confirm*"),
                cn ? QStringLiteral("文件已存在,覆盖它吗?")
                   : QStringLiteral("File already exists, overwrite it right?"),
                QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return;
        }
    }
    const Outcome o = core_.Do(intent::SaveFile{kind, name.toStdString()});
    ShowFileLines();
    if (o == Outcome::Refused) {
        ShowFileFailure(kind);
    }
    FillFileList(kind);
}

// Uses the current row's name column. The path built below is only for the message. The file
// actually removed comes from ParamFilePath, and a name it does not accept removes nothing.
void DeviceModes::DeleteFile(FileKind kind) {
    QTableWidget* list = List(kind);
    if (list == nullptr || list->currentRow() < 0) {
        return;
    }
    const QTableWidgetItem* item = list->item(list->currentRow(), 1);
    const QString name = item != nullptr ? item->text() : QString();
    const QString folder =
        kind == FileKind::Param ? w_.State().Dirs.KxModeDir : w_.State().Dirs.HintModeDir;
    // Folder setting, a slash, the name and the kind's extension, converted to native separators.
    const QString path = QDir::toNativeSeparators(
        folder + "/" + name +
        QString::fromLatin1(FileExtension(kind).data(),
                            static_cast<qsizetype>(FileExtension(kind).size())));
    Tell(Owner(kind), QString(), path, QString());
    // Only a listed name inside the folder is ever removed.
    if (const auto p = ParamFilePath(kind, core_.Folders, name.toStdString())) {
        std::error_code ec;
        // The error_code overload reports failure in ec instead of throwing. Because ec is not
        // read, a failed removal shows only as the name staying in the refilled list.
        std::filesystem::remove(*p, ec);
    }
    FillFileList(kind);
}

} // namespace dq5::ui
