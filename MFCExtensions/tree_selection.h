#pragma once
// Walks over a tree control's visible items and the selection rules of trees
// that let several items be selected at once (TVIS_SELECTED on each; the
// caret is the focused item). Plain functions, so that every such tree
// applies the same rules.
//
// Visible items are those from the first top-level item on through
// TVGN_NEXTVISIBLE; items inside collapsed branches take no part.

#include <vector>

#include "platform/mfc/CTreeCtrl.h"

namespace tree_selection {

// The number of ancestors of the item (top-level items: 0).
int ItemLevel(const CTreeCtrl& tree, HTREEITEM item);
bool IsSelected(const CTreeCtrl& tree, HTREEITEM item);
void SetSelected(CTreeCtrl& tree, HTREEITEM item, bool selected);

// The visible items from the top.
std::vector<HTREEITEM> VisibleItems(const CTreeCtrl& tree);
int CountSelected(const CTreeCtrl& tree);
HTREEITEM FirstSelected(const CTreeCtrl& tree);
// The next (previous) selected visible item after (before) `item`; null when none.
HTREEITEM NextSelected(const CTreeCtrl& tree, HTREEITEM item);
HTREEITEM PrevSelected(const CTreeCtrl& tree, HTREEITEM item);
HTREEITEM LastSelected(const CTreeCtrl& tree);
// Clears TVIS_SELECTED on every visible item; without `keepCaret` the caret is first set to null.
void ClearSelected(CTreeCtrl& tree, bool keepCaret);
// Makes `second` the caret and selects exactly the visible items from whichever of the two comes first to the
// other, both included; false (nothing changed) when neither is visible.
bool SelectRange(CTreeCtrl& tree, HTREEITEM first, HTREEITEM second);
// Clears TVIS_SELECTED on every item below `item`, visible or not.
void ClearDescendants(CTreeCtrl& tree, HTREEITEM item);

// Makes `item` the caret, the old caret staying selected; true. The caret again: false with `keep`, else the
// tree is left without caret (true). The caller makes `item` its anchor when it keeps one.
bool MoveCaret(CTreeCtrl& tree, HTREEITEM item, bool keep);
// An item as a notification describes it: handle, full state and data (mask 0x1C); all zero for null.
TVITEMW Describe(const CTreeCtrl& tree, HTREEITEM item);
// Sends the tree's parent, when it has one, a tree notification (NMTREEVIEWW) from the tree.
void Notify(CTreeCtrl& tree, UINT code, UINT action, const TVITEMW& itemOld, const TVITEMW& itemNew, POINT point);

// Sends the tree's parent, when it has one, TVN_KEYDOWN with the key and flags 0.
void NotifyKeyDown(CTreeCtrl& tree, UINT key);
// For a TVN_ITEMEXPANDINGW that collapses a branch: the items it hides lose their selected bit.
void ClearOnCollapse(CTreeCtrl& tree, const NMHDR* header);

// The first item in pre-order (children before the next sibling) from `start`, or from the first top-level
// item when `start` is null, whose data equals `data`; null when none.
HTREEITEM FindItemByData(const CTreeCtrl& tree, DWORD_PTR data, HTREEITEM start);
// Whether `target` lies in the branch of `item` (below it, or the item itself).
bool InBranch(const CTreeCtrl& tree, HTREEITEM target, HTREEITEM item);
// The drop rule of trees whose items move only among their siblings or to the first place under their parent:
// neither null, not the item itself nor inside its branch, and the same parent and level, or the item's
// parent.
bool CanDropAmongSiblings(const CTreeCtrl& tree, HTREEITEM dragged, HTREEITEM target);

} // namespace tree_selection
