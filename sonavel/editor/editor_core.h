#pragma once
// The editor core: the editor's own state over a session, without widgets — the page
// state and selection, the operating mode, the dispatch's points, flags and last
// change — the page choice on the session's selection, and the intents the windows
// send. The windows hold one and keep only widgets, layout and the binding.

#include "sonavel/editor/ab_compare.h"
#include "sonavel/editor/edit_history.h"
#include "sonavel/editor/editor_intents.h"
#include "sonavel/editor/page_select.h"
#include "sonavel/files/param_files.h"
#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"

#include <array>

namespace dq5 {

class EditorSession;
class EditorCore {
public:
    explicit EditorCore(EditorSession& session);
    ~EditorCore();
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;

    EditorSession& Session() const { return session_; }
    const ParameterStore& Store() const;
    // Which modules the shared pages stand for (held by the session, which routes
    // every editor address through it).
    const Selection& Sel() const;
    template <class F> void ChangeSelection(F change) {
        Selection sel = Sel();
        change(sel);
        SetSelection(sel);
    }

    // The page selector for navigation tag `tag` on the session's selection.
    PageChoice ChoosePage(int tag);

    // Carries out what a window asks. A value set while a page is redrawn is only
    // kept in the stores: a redraw never reaches the processor.
    Outcome Do(const Intent& i);

    // --- State -------------------------------------------------------------------
    PageState Page;
    int ManualMode = 1; // 0 automatic, 1 manual (the processor's 0/85)
    // The point each page kind shows highlighted, and the pages whose EQ is passed through.
    std::array<int, 10> CurrentPoint{};
    std::array<int, ModuleCount> EqThroughFlag{};
    int MusicLRView = 0; // 0 left, 1 linked, 2 right
    // The value entered last (the curve view's point label shows it).
    ModuleAddr LastChangeAddress = 0;
    int LastChangeValue = 0;
    // A page is being redrawn from the stores: what its controls report is shown,
    // kept in the stores where a display corrects it, and never sent.
    bool Refreshing = false;
    // A slider is being moved to match its edit or pane: its own handler holds back.
    bool SliderSync = false;
    // The operating-mode buttons are at work: the curve waits for their own redraw.
    bool RedrawSuspended = false;
    // The PC's folders of parameter and EQ files, the working lines of the last file
    // load or save (the log shows them) and how that file went.
    FileFolders Folders;
    LineBuffer FileLines;
    FileResult LastFile;

    // Undo and redo of the user's gestures, and the A/B comparison of one channel.
    const EditHistory& History() const { return history_; }
    const AbCompare& Ab() const { return ab_; }
    // Grows whenever the history or the comparison changes (the window's buttons and
    // the curve's second line follow it).
    std::uint64_t Generation() const { return history_.Generation() + abGeneration_; }

private:
    void SetSelection(const Selection& sel);
    Outcome FileAction(FileKind kind, const std::string& name, bool save);
    // Starts the comparison on the shown channel unless it runs; false where the
    // channel cannot be compared (no curve, or outputs locked in automatic mode).
    bool StartAb();
    bool TransferRunning() const;
    Outcome Switch();
    void EndAb();

    // The comparison ends when the processor's state is replaced or the link is lost.
    struct AbWatch : SessionObserver {
        explicit AbWatch(EditorCore& c) : core(c) {}
        void ValuesChanged(const ValuesChange& change) override;
        void LinkChanged(const LinkView& view) override;
        EditorCore& core;
    };

    EditorSession& session_;
    EditHistory history_;
    AbCompare ab_;
    std::uint64_t abGeneration_ = 0;
    AbWatch abWatch_{*this};
};

} // namespace dq5
