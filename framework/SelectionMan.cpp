/*
 * Sets up the tables of a selection manager and keeps its slot marks, while the selection calls
 * and command handlers have empty bodies. Both constructors store the document and then run Init,
 * which fills the filters, resets the marks and creates the ring. MarkSlot and ResetMarks change
 * the marks together with their summary, and GetMarkedSlots relies on that summary to decide
 * whether to look at the marks.
 */
#include "framework/SelectionMan.h"

#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"

IMPLEMENT_DYNCREATE(CSelectionMan, CCmdTarget)

BEGIN_MESSAGE_MAP(CSelectionMan, CCmdTarget)
ON_COMMAND(33031, OnSelectCommand1)
ON_UPDATE_COMMAND_UI(33031, OnUpdateSelectCommand1)
ON_COMMAND(33032, OnSelectCommand2)
ON_UPDATE_COMMAND_UI(33032, OnUpdateSelectCommand2)
ON_COMMAND(33033, OnSelectCommand3)
ON_UPDATE_COMMAND_UI(33033, OnUpdateSelectCommand3)
ON_COMMAND(33029, OnSelectCommand4)
ON_UPDATE_COMMAND_UI(33029, OnUpdateSelectCommand4)
ON_COMMAND(33030, OnSelectCommand5)
ON_UPDATE_COMMAND_UI(33030, OnUpdateSelectCommand5)
END_MESSAGE_MAP()

namespace {

// The filters: name string, type mask.
struct Filter {
    UINT name;
    int mask;
};
// The position in this table is the filter's index in the getters: index 0 has mask 0x20 and index
// 5 has 0x10. Each mask is a different single bit.
constexpr Filter kFilters[SELECTION_FILTER_COUNT] = {
    {62562, 0x20}, {62563, 0x40}, {62567, 0x80}, {62564, 0x100}, {62565, 0x200}, {62181, 0x10},
};

// Bytes of one element of the picked-object ring.
constexpr int kRingElementBytes = 32;

} // namespace

CSelectionMan::CSelectionMan() : m_document(CKdrDoc::GetInstance()) { Init(); }

CSelectionMan::CSelectionMan(CKdrDoc* document) : m_document(document) { Init(); }

CSelectionMan::~CSelectionMan()
{
    for (int i = 0; i < 3; ++i) delete m_owned[i];
    m_flag = false;
    // The ring is the manager's alone, so it goes with it.
    LSTDestroy(&m_objectRing);
}

void CSelectionMan::Init()
{
    // Fills the first 6 of 10 places; the others keep mask 0 and stay disabled from their
    // initialisers.
    for (int i = 0; i < SELECTION_FILTER_COUNT; ++i) {
        // An id the string table lacks loads empty.
        if (!m_filterNames[i].LoadString(kFilters[i].name)) m_filterNames[i].Empty();
        m_filterMasks[i] = kFilters[i].mask;
        m_filterEnabled[i] = true;
    }
    ResetMarks();
    m_filterCount = SELECTION_FILTER_COUNT;
    m_pickValue = 0.0;
    // Read from the document here only, so a later change of its units shows after another Init.
    m_unitScale = m_document && m_document->m_metricUnits ? 6.0 : 1.0;
    m_words[0] = 0;
    m_words[1] = 768;
    m_words[2] = 0;
    // A repeated Init keeps the existing ring, so no second one is created over it.
    if (!m_objectRing) LSTCreate(kRingElementBytes, &m_objectRing);
    for (CObject*& owned : m_owned) owned = nullptr;
    for (int i = 0; i < 6; ++i) {
        m_ones[i] = 1;
        m_zeros[i] = 0;
    }
    m_two = 2;
    m_minusOne = -1;
    m_flag = false;
}

void CSelectionMan::BeginSelection(int, CStatefulCmd*) {}
void CSelectionMan::BeginSelection(int, int, CStatefulCmd*) {}
void CSelectionMan::Pick(int, int, int, int, const Point3&) {}
void CSelectionMan::EndSelection(bool) {}
int CSelectionMan::GetSelectionState() const { return -1; }

void CSelectionMan::ResetMarks()
{
    for (int& mark : m_slotMarks) mark = -1;
    m_markSummary = -1;
}

void CSelectionMan::MarkSlot(int slot)
{
    if (slot < 0 || slot >= SELECTION_SLOT_COUNT) return;
    m_slotMarks[slot] = 1;
    // The summary is the number of slots to scan, not of those marked: after MarkSlot(3) alone,
    // GetMarkedSlots sets slots[3] to 1 and answers 48. A caller must clear its array first, since
    // unmarked entries are not written.
    m_markSummary = SELECTION_SLOT_COUNT;
}

void CSelectionMan::GetMarkedSlots(int* count, int slots[SELECTION_SLOT_COUNT]) const
{
    if (m_markSummary > 0) {
        for (int i = 0; i < SELECTION_SLOT_COUNT; ++i)
            if (m_slotMarks[i] == 1) slots[i] = 1;
        *count = SELECTION_SLOT_COUNT;
    } else {
        *count = m_markSummary;
    }
}

// An empty handler still counts as one to MFC, so a command routed here is treated as handled.
void CSelectionMan::OnSelectCommand1() {}
void CSelectionMan::OnSelectCommand2() {}
void CSelectionMan::OnSelectCommand3() {}
void CSelectionMan::OnSelectCommand4() {}
void CSelectionMan::OnSelectCommand5() {}
void CSelectionMan::OnUpdateSelectCommand1(CCmdUI*) {}
void CSelectionMan::OnUpdateSelectCommand2(CCmdUI*) {}
void CSelectionMan::OnUpdateSelectCommand3(CCmdUI*) {}
void CSelectionMan::OnUpdateSelectCommand4(CCmdUI*) {}
void CSelectionMan::OnUpdateSelectCommand5(CCmdUI*) {}
