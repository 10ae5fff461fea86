#pragma once
// The processor's stored presets and the PC's parameter and EQ files in the editor's
// windows: the preset boxes with their names and buttons, the two file lists with their
// name edits, load, save and delete, and the questions asked before any of it.

#include "sonavel/editor/editor_core.h"
#include "sonavel/session/session_events.h"

#include <QMessageBox>
#include <QObject>

#include <functional>

class QTableWidget;

namespace dq5::ui {

class DropList;
class EditBox;
class TForm1;

class DeviceModes : public QObject, public SessionObserver {
    Q_OBJECT
public:
    DeviceModes(TForm1& window, EditorCore& core);
    ~DeviceModes() override;

    // A question with its buttons; the answer. Tests answer in place of the user.
    std::function<QMessageBox::StandardButton(QWidget* owner, const QString& caption,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        Ask;
    // A message with an optional detail text (the file and the reason).
    std::function<void(QWidget* owner, const QString& caption, const QString& text,
                       const QString& detail)>
        Tell;

    // The preset boxes refilled from the session's names, selections from the processor.
    void FillPresetBoxes();
    // The list of a kind refilled from its folder.
    void FillFileList(FileKind kind);
    // The names last listed for a kind.
    const QStringList& KnownNames(FileKind kind) const;

    void PresetNamesChanged(PresetList list) override;

private:
    struct Box;
    void Connect();
    void BoxChange(const Box& b);
    void Recall(const Box& b);
    void Store(const Box& b);
    void LoadFile(FileKind kind);
    void SaveFile(FileKind kind);
    void DeleteFile(FileKind kind);
    void ShowFileFailure(FileKind kind);
    // The log memo shows the working lines of the last file load or save.
    void ShowFileLines();
    void RefillBoxes(PresetList list, bool fromProcessor);
    QWidget* Owner(FileKind kind) const;
    QTableWidget* List(FileKind kind) const;
    EditBox* NameEdit(FileKind kind) const;
    int Language() const;
    template <class T> T* Named(const char* name) const;

    TForm1& w_;
    EditorCore& core_;
    QStringList known_[2];
};

} // namespace dq5::ui
