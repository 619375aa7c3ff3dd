#pragma once
// What the operation pages do with the curves the user picks for them.
//
// Every operation page picks its curves here. A pick runs a single-select
// command for the page's top-level sheet (minimised meanwhile), the views
// showing what they showed (the current project, the curves) while the user
// picks. A document that holds no curve to pick (only a tracing whose curves
// were never exported into it, say) starts no pick: a line on the command
// line and a message say so and where curves come from, and the sheet stays.
// A new pick frees the page's previous command and list, empty or not: the
// list becomes what the pick returned, null for a cancelled pick or none.
// Picked objects are shown selected in the host (hint 2015).
//
// Storing: the picked list, or, when the page has none and the block allows
// it, the curves selected in the model database at that moment, go into the
// block's object references (made when the block has none yet).

#include "platform/win32/windows.h"

class CDlgSingleSelectCmd;
class CObList;
class CWnd;
struct RopObjectRefs;

// Runs one pick for `page`: *command and *list are freed and replaced; the page's controls are written back when
// its window exists.
void PickPageCurves(CWnd* page, CDlgSingleSelectCmd** command, CObList** list);

// The references in *refs filled from `picked`, or from the model database's curve selection when `picked` is
// null and `selectionStandsIn` is set. Nothing (and no references made) without curves to store.
void StorePageCurves(RopObjectRefs** refs, CObList* picked, bool selectionStandsIn);

// The pick buttons' icon: the 15 x 15 arrow picture (490), its pure green see-through; the caller's to destroy.
// Null when the picture cannot be made.
HICON LoadPickIcon();
