#pragma once
// The option window's two view styles of its panes: tabs, or the tree (the tab
// tree's outline beside the tab view, whose tabs then hide). The view-style popup's
// items carry the tags: tabs 1, tree 2.
//
// Geometry. For a tab view placed at a fixed position, switching styles moves it by
// the width the tree area takes (left when it leaves tabs, right when it makes room
// for the tree), never twice. A tab view inside a layout is never moved: showing or
// hiding the tree area lets the layout give it the room. The option window
// (Option.ui) keeps the tree area and the tab view side by side in a layout.
//
// Fake tabs. A pane may draw its own tab-like buttons for its inner pages; such a
// button carries the dynamic property kFakeTabButtonProperty = true. They show in
// the tabs style and hide in the tree style, where the tree selects those pages.
// In a pane that has them and places its controls itself (no layout), every other
// control moves beside them in the tabs style (x = 187) and back to the left edge in
// the tree style (x = 0). A pane without fake tabs keeps its controls where they
// are: they are laid out for the pane alone.

class QTabWidget;
class QTreeView;
class QWidget;

namespace lobpress::window {

/// Marks a pane's own tab-like button.
inline constexpr const char *kFakeTabButtonProperty = "clickedFakeTabButton";

enum OptionViewStyleTag : int {
    kTabsViewStyleTag = 1,
    kTreeViewStyleTag = 2,
};

/// Shows the panes as tabs (kTabsViewStyleTag) or as the tree (kTreeViewStyleTag)
/// and then reloads the outline (a model with a reloadData() slot, such as the tab
/// tree's, reads its rows again). Any argument may be null; another tag only
/// reloads the outline.
void applyOptionViewStyle(int tag, QWidget *treeArea, QTabWidget *tabView, QTreeView *outline);

} // namespace lobpress::window
