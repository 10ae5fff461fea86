/*
 * Declares one builder per page of the editor's page area and a table of them in page-index order.
 * A caller builds page i by calling PageBuilders[i] with a shared PageKit and a parent widget.
 */
#pragma once
// The nine pages of the editor's page area, one builder per file.

class QWidget;

namespace dq5::ui {

class PageKit;

QWidget* BuildMusicPage(const PageKit& kit, QWidget* parent);   // 0
QWidget* BuildMicPage(const PageKit& kit, QWidget* parent);     // 1
QWidget* BuildEffectsPage(const PageKit& kit, QWidget* parent); // 2
QWidget* BuildOutputPage(const PageKit& kit, QWidget* parent);  // 3
QWidget* BuildHintPage(const PageKit& kit, QWidget* parent);    // 4
QWidget* BuildRecPage(const PageKit& kit, QWidget* parent);     // 5
QWidget* BuildAuxPage(const PageKit& kit, QWidget* parent);     // 6
QWidget* BuildSystemPage(const PageKit& kit, QWidget* parent);  // 7
QWidget* BuildDeqPage(const PageKit& kit, QWidget* parent);     // 8

// Page builders in page-index order.
using PageBuilder = QWidget* (*)(const PageKit&, QWidget*);
// The position in this array is the page index, and it matches the numbers in the trailing
// comments above. A new page must go in at the same position in both places.
inline constexpr PageBuilder PageBuilders[] = {BuildMusicPage,  BuildMicPage,    BuildEffectsPage,
                                               BuildOutputPage, BuildHintPage,   BuildRecPage,
                                               BuildAuxPage,    BuildSystemPage, BuildDeqPage};

} // namespace dq5::ui
