// The editor's windows made as one and bound to a session.
#include "sonavel/ui/editor/build_editor.h"

#include "sonavel/session/editor_session.h"
#include "sonavel/ui/editor/access_controls.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/editor/device_modes.h"
#include "sonavel/ui/forms.h"

namespace dq5::ui {

// core_ is declared before main_, so it is built first and the window receives a live core.
Editor::Editor(EditorSession& session, const WindowSetup& setup)
    : session_(session), core_(std::make_unique<EditorCore>(session)),
      main_(std::make_unique<TForm1>(*core_, setup)) {
    // The panels get the main window's Kit but no parent, which makes them top-level windows; they
    // are handed to the main window so lookups can reach them.
    sysPanel_ = std::make_unique<TForm4>(main_->Kit(), nullptr);
    savePanel_ = std::make_unique<TForm5>(main_->Kit(), nullptr);
    inputPanel_ = std::make_unique<TForm6>(main_->Kit(), nullptr);
    notice_ = std::make_unique<TForm7>(nullptr);
    main_->AttachPanels(sysPanel_.get(), savePanel_.get(), inputPanel_.get(), notice_.get());
    session.AddObserver(*main_);
    // Every value control reaches the processor through the dispatch.
    dispatch_ = new ChangeDispatch(*main_, *core_);
    main_->SetDispatch(dispatch_);
    dispatch_->ConnectHandlers();
    modes_ = new DeviceModes(*main_, *core_);
    dispatch_->SetDeviceModes(modes_);
    access_ = new AccessControls(*main_, *sysPanel_, *core_);
    // Using modes_ as the context object ends the connection when modes_ is deleted.
    QObject::connect(main_.get(), &TForm1::FileListsWanted, modes_, [this] {
        modes_->FillFileList(FileKind::Param);
        modes_->FillFileList(FileKind::Eq);
    });
}

Editor::~Editor() {
    // The panels are reset in the reverse order of their making; main_ then core_ go afterwards,
    // in reverse member order.
    delete modes_; // stops observing the session before the windows go
    session_.RemoveObserver(*main_);
    notice_.reset();
    inputPanel_.reset();
    savePanel_.reset();
    sysPanel_.reset();
}

std::unique_ptr<Editor> BuildEditor(EditorSession& session, const WindowSetup& setup) {
    return std::make_unique<Editor>(session, setup);
}

} // namespace dq5::ui
