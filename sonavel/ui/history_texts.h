#pragma once
// The words of the editor's history and A/B buttons in both languages: what a step
// did ("MIC 1 band 3 gain -2.0dB") and the buttons' tooltips.

#include "sonavel/editor/edit_history.h"

#include <QString>

namespace dq5::ui {

// The processor module's channel as the pages name it ("MIC 2", "MAIN R sing").
QString ChannelName(int deviceModule, int language);
// What a step did, without the undo or redo in front.
QString StepText(const StepSubject& step, int language);
// The undo (or redo) button's tooltip for the next step; nullptr: nothing to do.
QString UndoTip(const StepSubject* step, bool redo, int language);

} // namespace dq5::ui
