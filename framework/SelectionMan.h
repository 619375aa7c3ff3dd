#pragma once
// The selection manager through which stateful commands pick model objects:
// a command begins a selection with a kind (and a count), hands it every
// point input to pick with, and ends it. The manager keeps six selection
// filters, 48 slot marks and a ring for picked objects. Beginning, picking
// and ending select nothing in this application; the commands call them so
// that a working manager can take their place.

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"

struct Point3;
struct Ring;
class CKdrDoc;
class CStatefulCmd;

// Slots that can be marked.
constexpr int SELECTION_SLOT_COUNT = 48;
// Filters a manager holds room for, and those it fills.
constexpr int SELECTION_FILTER_ROOM = 10;
constexpr int SELECTION_FILTER_COUNT = 6;

class CSelectionMan : public CCmdTarget {
    DECLARE_DYNCREATE(CSelectionMan)

public:
    // The document singleton's manager (dynamic creation uses this one).
    CSelectionMan();
    // The manager of `document` (may be null: then no document units are read).
    explicit CSelectionMan(CKdrDoc* document);
    ~CSelectionMan() override;
    CSelectionMan(const CSelectionMan&) = delete;
    CSelectionMan& operator=(const CSelectionMan&) = delete;

    // Fills the tables: the six filters with their names, masks and enabled, every mark -1, the object ring.
    void Init();

    // Selection as the stateful commands drive it: nothing is selected here.
    void BeginSelection(int kind, CStatefulCmd* command);
    void BeginSelection(int kind, int count, CStatefulCmd* command);
    void Pick(int x, int y, int flags, int extra, const Point3& point);
    void EndSelection(bool done);
    // No selection runs: -1.
    int GetSelectionState() const;

    // ---- Slot marks ----
    // Every mark and the summary -1.
    void ResetMarks();
    // A slot of 0..47 marked 1, the summary 48; other slots are ignored.
    void MarkSlot(int slot);
    // With a summary above 0: every marked slot's entry of `slots` set to 1 (others left), *count 48. Else
    // *count takes the summary.
    void GetMarkedSlots(int* count, int slots[SELECTION_SLOT_COUNT]) const;

    // ---- Filters ----
    int GetFilterCount() const { return m_filterCount; }
    const CString& GetFilterName(int index) const { return m_filterNames[index]; }
    int GetFilterMask(int index) const { return m_filterMasks[index]; }
    bool IsFilterEnabled(int index) const { return m_filterEnabled[index]; }
    // The pick scale: 6 for a metric document, else 1.
    double GetUnitScale() const { return m_unitScale; }
    CKdrDoc* GetDocument() const { return m_document; }
    Ring* GetObjectRing() const { return m_objectRing; }

protected:
    // The five commands (33029 to 33033) and their update handlers: nothing to do.
    void OnSelectCommand1();
    void OnSelectCommand2();
    void OnSelectCommand3();
    void OnSelectCommand4();
    void OnSelectCommand5();
    void OnUpdateSelectCommand1(CCmdUI* ui);
    void OnUpdateSelectCommand2(CCmdUI* ui);
    void OnUpdateSelectCommand3(CCmdUI* ui);
    void OnUpdateSelectCommand4(CCmdUI* ui);
    void OnUpdateSelectCommand5(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CString m_filterNames[SELECTION_FILTER_ROOM];
    int m_filterMasks[SELECTION_FILTER_ROOM] = {};
    int m_slotMarks[SELECTION_SLOT_COUNT] = {};
    int m_markSummary = -1; // 48 once a slot is marked, -1 after a reset
    bool m_filterEnabled[SELECTION_FILTER_ROOM] = {};
    int m_filterCount = 0;
    double m_pickValue = 0.0;
    double m_unitScale = 1.0;
    int m_words[3] = {0, 768, 0};
    Ring* m_objectRing = nullptr; // 32-byte elements; owned
    CObject* m_owned[6] = {};     // owned; nothing sets them
    int m_ones[6] = {};
    int m_zeros[6] = {};
    int m_two = 2;
    int m_minusOne = -1;
    bool m_flag = false;
    CKdrDoc* m_document = nullptr; // borrowed
};
