// The standard controls through the framework's classes: what each user action gives the dialog's message
// map, in order, and the state it leaves.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"

namespace {

// The script lines below spell these numbers out as text, so a changed id must be changed there
// too. The two radio ids must stay neighbours in this order, because the message map and
// GetCheckedRadioButton treat them as a range.
constexpr int idEdit = 1015;
constexpr int idCheck = 1318;
constexpr int idRadioOff = 6042;
constexpr int idRadioOn = 6043;
constexpr int idCombo = 1001;
constexpr int idList = 1147;
constexpr int idSlider = 1676;
constexpr int idSpin = 1026;
constexpr int idProgress = 1665;
constexpr int idTabs = 1700;

// Positions and sizes are in dialog units. WS_GROUP on "Filter Off" opens the radio group and
// WS_GROUP on the combo box closes it, so checking one radio button clears just the other one.
const DialogItemTemplate controls[] = {
    {WC_EDIT, L"0.2", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 70, 7, 40, 14, idEdit},
    {WC_BUTTON, L"Invert", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 10, idCheck},
    {WC_BUTTON, L"Filter Off", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7, 20, 50, 10, idRadioOff},
    {WC_BUTTON, L"Filter On", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 32, 50, 10, idRadioOn},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWN | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 70, 36, 60, 60, idCombo},
    {WC_LISTBOX, nullptr, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 50, 60, 40, idList},
    {TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 70, 52, 60, 15, idSlider},
    {UPDOWN_CLASS, nullptr, UDS_ARROWKEYS | WS_VISIBLE, 0, 112, 7, 10, 14, idSpin},
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 95, 60, 10, idProgress},
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 135, 50, 60, 40, idTabs},
};
const DialogTemplate controlsTemplate{
    4712,     WS_POPUP | WS_CAPTION | WS_VISIBLE,   0, 10, 10, 200, 110, L"Controls", nullptr,
    controls, static_cast<int>(std::size(controls))};

// A dialog whose map writes each notification as text.
class ControlsDialog : public CDialog {
public:
    // The handlers append here in the order they are called. The test clears it before a line
    // runs, so it then holds what that one line caused.
    std::vector<std::string> log;
    // Handed back as the result of UDN_DELTAPOS: zero lets the spin move, nonzero makes it keep
    // its position.
    LRESULT spinAnswer = 0;

    // These accessors look the control up on each call instead of keeping a pointer, because the
    // temporary objects the framework makes go at idle. The cast is unchecked, so the id must
    // belong to a control of that class.
    CComboBox& Combo() { return *static_cast<CComboBox*>(GetDlgItem(idCombo)); }
    CListBox& List() { return *static_cast<CListBox*>(GetDlgItem(idList)); }
    CSliderCtrl& Slider() { return *static_cast<CSliderCtrl*>(GetDlgItem(idSlider)); }
    CSpinButtonCtrl& Spin() { return *static_cast<CSpinButtonCtrl*>(GetDlgItem(idSpin)); }
    CProgressCtrl& Progress() { return *static_cast<CProgressCtrl*>(GetDlgItem(idProgress)); }
    CTabCtrl& Tabs() { return *static_cast<CTabCtrl*>(GetDlgItem(idTabs)); }

protected:
    void OnEditChange() { log.push_back("EN_CHANGE"); }
    void OnEditKillFocus() { log.push_back("EN_KILLFOCUS"); }
    // Serves the radio buttons and the check box alike; the id in the text tells them apart.
    void OnClicked(UINT id) { log.push_back("BN_CLICKED " + std::to_string(id)); }
    void OnComboSelChange() { log.push_back("CBN_SELCHANGE"); }
    void OnComboEditChange() { log.push_back("CBN_EDITCHANGE"); }
    void OnListSelChange() { log.push_back("LBN_SELCHANGE"); }
    void OnHScroll(UINT code, UINT position, CScrollBar*)
    {
        log.push_back("WM_HSCROLL " + std::to_string(code) + " " + std::to_string(position));
    }
    void OnReleased(NMHDR*, LRESULT*) { log.push_back("NM_RELEASEDCAPTURE"); }
    void OnDeltaPos(NMHDR* header, LRESULT* result)
    {
        // NMUPDOWN begins with the NMHDR, so the header pointer can be read as the whole
        // structure. iPos is the position before the change and iDelta the step proposed.
        const auto* change = reinterpret_cast<NMUPDOWN*>(header);
        log.push_back("UDN_DELTAPOS " + std::to_string(change->iPos) + " " + std::to_string(change->iDelta));
        *result = spinAnswer;
    }
    void OnTabChanging(NMHDR*, LRESULT* result)
    {
        // The old tab is still selected at this point, so the log shows the tab being left. FALSE
        // lets the change go on.
        log.push_back("TCN_SELCHANGING " + std::to_string(Tabs().GetCurSel()));
        *result = FALSE;
    }
    // By now the selection has moved, so the same call gives the new tab.
    void OnTabChange(NMHDR*, LRESULT*) { log.push_back("TCN_SELCHANGE " + std::to_string(Tabs().GetCurSel())); }
    DECLARE_MESSAGE_MAP()
};

// The check box uses a range of one id, because the range form is what passes the id to OnClicked.
BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
ON_EN_CHANGE(idEdit, OnEditChange)
ON_EN_KILLFOCUS(idEdit, OnEditKillFocus)
ON_CONTROL_RANGE(BN_CLICKED, idRadioOff, idRadioOn, OnClicked)
ON_CONTROL_RANGE(BN_CLICKED, idCheck, idCheck, OnClicked)
ON_CBN_SELCHANGE(idCombo, OnComboSelChange)
ON_CBN_EDITCHANGE(idCombo, OnComboEditChange)
ON_LBN_SELCHANGE(idList, OnListSelChange)
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, idSlider, OnReleased)
ON_NOTIFY(UDN_DELTAPOS, idSpin, OnDeltaPos)
ON_NOTIFY(TCN_SELCHANGING, idTabs, OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, idTabs, OnTabChange)
END_MESSAGE_MAP()

} // namespace

// Runs script lines against one live dialog and compares, line by line, the notifications logged
// and the state of the control. Later parts refuse a spin change and drive the progress bar
// directly.
TEST(Controls, EachActionGivesItsNotificationsInOrderAndLeavesItsState)
{
    ScriptLineQueue lines;
    // Installs the queue as the source of script lines and keeps the earlier source. That one must
    // be put back before the queue, a local object, goes away.
    ScriptLineSource* previous = ScriptSetLineSource(&lines);
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&controlsTemplate));
    // Gives both lists the indexes 0 to 2, so "Subtract" is entry 1 and "choose 1147 2" means
    // "Intersect".
    for (LPCWSTR entry : {L"Unite", L"Subtract", L"Intersect"}) {
        dialog.Combo().AddString(entry);
        dialog.List().AddString(entry);
    }
    dialog.Slider().SetRange(0, 10);
    // The standard range runs from 100 down to 0: up lowers the position.
    dialog.Spin().SetPos(50);
    dialog.Tabs().InsertItem(0, L"Relief");
    dialog.Tabs().InsertItem(1, L"Filter");

    struct Case {
        const wchar_t* line;
        std::vector<std::string> notifications;
        std::function<void(ControlsDialog&)> after;
    };
    // The order matters, because the rows share one dialog: "uncheck" needs the check before it,
    // and the spin goes from 50 to 49 and back. The slider row expects a tracking, a final and an
    // ending scroll message, then the release. The ending message carries 0, although the slider
    // stands at 7.
    const Case cases[] = {
        {L"set 1015 2.5",
         {"EN_CHANGE", "EN_KILLFOCUS"},
         [](ControlsDialog& d) {
             CString text;
             d.GetDlgItemText(idEdit, text);
             EXPECT_STREQ(text, L"2.5");
         }},
        {L"check 1318", {"BN_CLICKED 1318"}, [](ControlsDialog& d) { EXPECT_EQ(d.IsDlgButtonChecked(idCheck), 1u); }},
        {L"uncheck 1318", {"BN_CLICKED 1318"}, [](ControlsDialog& d) { EXPECT_EQ(d.IsDlgButtonChecked(idCheck), 0u); }},
        {L"check 6043",
         {"BN_CLICKED 6043"},
         [](ControlsDialog& d) { EXPECT_EQ(d.GetCheckedRadioButton(idRadioOff, idRadioOn), idRadioOn); }},
        {L"click \"Filter Off\"",
         {"BN_CLICKED 6042"},
         [](ControlsDialog& d) { EXPECT_EQ(d.GetCheckedRadioButton(idRadioOff, idRadioOn), idRadioOff); }},
        {L"choose 1001 Subtract", {"CBN_SELCHANGE"}, [](ControlsDialog& d) { EXPECT_EQ(d.Combo().GetCurSel(), 1); }},
        {L"set 1001 Union",
         {"CBN_EDITCHANGE"},
         [](ControlsDialog& d) {
             EXPECT_EQ(d.Combo().GetCurSel(), -1); // typed text chooses no entry
             CString text;
             d.Combo().GetWindowText(text);
             EXPECT_STREQ(text, L"Union");
         }},
        {L"choose 1147 2", {"LBN_SELCHANGE"}, [](ControlsDialog& d) { EXPECT_EQ(d.List().GetCurSel(), 2); }},
        {L"slide 1676 7",
         {"WM_HSCROLL " + std::to_string(TB_THUMBTRACK) + " 7", "WM_HSCROLL " + std::to_string(TB_THUMBPOSITION) + " 7",
          "WM_HSCROLL " + std::to_string(TB_ENDTRACK) + " 0", "NM_RELEASEDCAPTURE"},
         [](ControlsDialog& d) { EXPECT_EQ(d.Slider().GetPos(), 7); }},
        {L"spin 1026 up", {"UDN_DELTAPOS 50 -1"}, [](ControlsDialog& d) { EXPECT_EQ(d.Spin().GetPos(), 49); }},
        {L"spin 1026 down", {"UDN_DELTAPOS 49 1"}, [](ControlsDialog& d) { EXPECT_EQ(d.Spin().GetPos(), 50); }},
        {L"tab Filter",
         {"TCN_SELCHANGING 0", "TCN_SELCHANGE 1"},
         [](ControlsDialog& d) { EXPECT_EQ(d.Tabs().GetCurSel(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        dialog.log.clear();
        ScriptLine line;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(c.line, &line.words, &reason));
        EXPECT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        // Lets waiting messages run before the comparison, so a notification that was still queued
        // would be in the log too.
        ScriptRunToQuiescence();
        EXPECT_EQ(dialog.log, c.notifications);
        c.after(dialog);
    }
    // A spin whose change the dialog refuses keeps its position.
    dialog.log.clear();
    // Moving up would take the spin from 50 to 49; with this answer it has to stay at 50.
    dialog.spinAnswer = TRUE;
    ScriptLine line;
    ASSERT_TRUE(ScriptSplitLine(L"spin 1026 up", &line.words, nullptr));
    // The line counts as done even though the dialog refused the change, and a null reason is
    // accepted.
    EXPECT_TRUE(ScriptRunDialogLine(line, nullptr));
    ScriptRunToQuiescence();
    EXPECT_EQ(dialog.Spin().GetPos(), 50);

    // The progress control: a range, a step and a position kept inside the range.
    CProgressCtrl& progress = dialog.Progress();
    // The calls below return the earlier value, not the new one. Two steps of 2 go from 0 to 4,
    // SetPos(9) returns 4 and stops at the upper end 5, and OffsetPos(-3) returns 5 and leaves 2.
    progress.SetRange32(0, 5);
    EXPECT_EQ(progress.SetStep(2), 10); // the previous step
    EXPECT_EQ(progress.StepIt(), 0);    // the previous position
    EXPECT_EQ(progress.StepIt(), 2);
    EXPECT_EQ(progress.SetPos(9), 4);
    EXPECT_EQ(progress.GetPos(), 5);
    // Start values outside the range, so an output that GetRange left unset would fail the checks.
    int lower = -1, upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(progress.OffsetPos(-3), 5);
    EXPECT_EQ(progress.GetPos(), 2);

    dialog.DestroyWindow();
    ScriptSetLineSource(previous);
    EXPECT_TRUE(lines.failures.empty());
}

namespace {

constexpr int idFirstTabs = 1701;
constexpr int idSecondTabs = 1702;
// A push button, there so that a tab line can name a control of the wrong class.
constexpr int idGo = 1703;

// The order counts: a tab line without an id takes the first tab control shown, which is the one
// listed first.
const DialogItemTemplate twoTabControls[] = {
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 90, 40, idFirstTabs},
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 100, 7, 90, 40, idSecondTabs},
    {WC_BUTTON, L"Go", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 60, 40, 14, idGo},
};
const DialogTemplate twoTabsTemplate{
    4713,           WS_POPUP | WS_CAPTION | WS_VISIBLE,         0, 10, 10, 200, 90, L"Two Tabs", nullptr,
    twoTabControls, static_cast<int>(std::size(twoTabControls))};

} // namespace

TEST(Controls, TheTabLineNamesItsTabControlByIdOrTakesTheFirstShown)
{
    ScriptLineQueue lines;
    ScriptLineSource* previous = ScriptSetLineSource(&lines);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&twoTabsTemplate));
    // Kept as objects of the test: the framework's temporary ones go at idle.
    CTabCtrl firstTabs, secondTabs;
    // Attaches the test's own object to the window the template made, so the pointers below stay
    // good while messages run.
    ASSERT_TRUE(firstTabs.SubclassDlgItem(idFirstTabs, &dialog));
    ASSERT_TRUE(secondTabs.SubclassDlgItem(idSecondTabs, &dialog));
    CTabCtrl* first = &firstTabs;
    CTabCtrl* second = &secondTabs;
    // Inserting at the current count appends, so both controls get the tabs 0 to 2. The "&" in the
    // last caption marks its key letter, and the line "tab 1702 Size" must match without it.
    for (CTabCtrl* tabs : {first, second})
        for (LPCWSTR caption : {L"Relief", L"Filter", L"&Size"}) tabs->InsertItem(tabs->GetItemCount(), caption);
    struct Case {
        const wchar_t* line;
        // The selections expected after the line. They carry over from row to row, so a failing
        // row repeats the pair of the row before it.
        int firstSel, secondSel;
        const wchar_t* failure; // a part of the reason; null: the line succeeds
    };
    // A number picks a tab from zero, so 2 is "&Size" and 3 is one too many; a word picks by
    // caption. With a single word the number is the tab, not the id: "tab 1" selects tab 1 of the
    // first control.
    const Case cases[] = {
        {L"tab 1702 2", 0, 2, nullptr},
        {L"tab 1702 \"Filter\"", 0, 1, nullptr},
        {L"tab 1702 Size", 0, 2, nullptr},
        {L"tab 1", 1, 2, nullptr}, // the one-word form: the first tab control
        {L"tab 1701 3", 1, 2, L"tab control 1701 has no tab 3"},
        {L"tab 1703 1", 1, 2, L"button 1703 \"Go\" is not a tab control"},
        {L"tab 1799 1", 1, 2, L"1799"},
        {L"tab 1701 Relief", 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        ScriptLine line;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(c.line, &line.words, &reason));
        const bool done = ScriptRunDialogLine(line, &reason);
        ScriptRunToQuiescence();
        // A line must succeed exactly where the table names no failure.
        EXPECT_EQ(done, c.failure == nullptr);
        if (c.failure != nullptr) {
            EXPECT_NE(reason.find(c.failure), std::wstring::npos) << std::string(reason.begin(), reason.end());
        }
        // Both controls are compared after each line, so a change that landed in the wrong one
        // would show.
        EXPECT_EQ(first->GetCurSel(), c.firstSel);
        EXPECT_EQ(second->GetCurSel(), c.secondSel);
    }
    // A disabled tab control refuses.
    second->EnableWindow(FALSE);
    ScriptLine line;
    std::wstring reason;
    // Tab 0 exists in this control, so the refusal comes from the disabled state and not from the
    // tab asked for.
    ASSERT_TRUE(ScriptSplitLine(L"tab 1702 0", &line.words, &reason));
    EXPECT_FALSE(ScriptRunDialogLine(line, &reason));
    EXPECT_NE(reason.find(L"is disabled"), std::wstring::npos);
    // Destroyed here, while the two attached tab objects still exist; they are declared after the
    // dialog and would otherwise go first.
    dialog.DestroyWindow();
    ScriptSetLineSource(previous);
}
