#pragma once
// The dialog lines of a script: what a user does in dialogs, sheets and
// message boxes, written one action a line.
//
//   click <id|"caption">        set <id> <text>          check <id>  uncheck <id>
//   choose <id> <index|"text">  slide <id> <position>    spin <id> up|down
//   tab [<id>] <index|"caption">  key <name>             close
//   window <"caption"|id>       mouse <control|.> down|up|move|dblclick <x> <y>
//   wheel <control|.> <delta>   answer ok|cancel|yes|no|abort|retry|ignore
//   snap <id|"caption"|.> <png>  menu "<text>" (only while a pop-up is tracked)
//   drag <tree> "<from>" "<to>"|outside            expand <tree> "<path>"
//   collapse <tree> "<path>"    hover <control|.> <x y|"item path">
//   type <id> "<text>"          select <path>             file <path>
//
// `select <path>` selects a file in the open or save dialog that is the
// innermost modal dialog, as a user's click would: the dialog's folder
// changes first when the path lies in another, then the file is selected;
// the dialog stays open. `file <path>` selects, then presses OK. The path is
// taken against the current folder; its folder must exist, the file need not.
// Outside a file dialog both fail.
//
// `mouse <control|.> down|up|rdown|rup|move|dblclick <x y|"item path"> [shift]
// [ctrl]`: the MK_* of the buttons held (pressed by an earlier `down` or
// `rdown` line and not released since) and of the modifiers go in wParam, and
// GetKeyState answers the modifiers while the message is handled (their key
// messages go to the thread, no window sees them). On a tree an item path
// stands for the point: labels joined by '/' from a top-level item, the point
// being the centre of the last item's label; a path to a missing item, or to
// one inside a collapsed branch, fails the line. A point outside the client
// area but on the window's frame (a scroll bar, the border) goes as the
// frame's message (WM_NCLBUTTONDOWN with the hit-test code and the screen
// point, ...), as the system sends it; while the window holds the mouse
// every point goes to it as a client point.
// `drag` presses on the first item's label, moves past the drag threshold
// (SM_CXDRAG + 1 to the right), moves to the second item's label (`outside`:
// 20 pixels right of the client area, at the first item's height) and
// releases there. `expand` and `collapse` run the tree's own expand
// processing (as a click on the item's button), for a shown item with
// children. `hover` moves the mouse there, lets the tip delays pass on their
// timers and prints "tooltip: <text>", or "tooltip: none" when no tip shows.
// `tab` without an id picks a tab of the first tab control shown that has a
// tab of that caption (a page's nested sheet is found under its sheet's own
// tabs), or, for an index or a caption no tab has, of the first one shown;
// with an id, of that tab control.
// `type` gives the control the focus, then for each character its key down
// and key up on a US keyboard ("=" is VK_OEM_PLUS; shifted characters inside
// Shift down and up); the loop's translation gives the WM_CHAR between them.
//
// An action is the user's input through the queue: a line posts the input
// it stands for to the control's thread, and the loop that runs there (a
// modal loop, or the host's after each line) dispatches it with the
// notifications it causes. `set` gives EN_CHANGE then EN_KILLFOCUS; `spin up`
// UDN_DELTAPOS with iDelta -1 for the standard range; `tab` TCN_SELCHANGING
// then TCN_SELCHANGE. Hidden and disabled controls refuse an action, and the
// refusal names the control.
//
// `click <id>` with a number that no control of the target has presses the
// button of that command on a visible tool bar of the target (a disabled one
// refuses); the bar sends WM_COMMAND to its owner once.
//
// Target: the innermost modal dialog, else the window the last `window` line
// named, else the newest visible top-level window (a showing tool tip is
// passed over). Controls are found by id,
// or by caption with '&' ignored, depth first in creation order over the
// target's visible descendants, pages and nested sheets included.
//
// A modal loop that runs dry takes the next line when it is a dialog line
// (ScriptTakeAnswer), else waits for a post, a sent message or a timer. A
// dialog that ends by itself (ScriptModalEndsByItself: a progress dialog)
// takes only `key`, `close` and the dialog lines that name it or one of its
// controls (`click 6007`, `snap .`, `window "Processing..."`); any other line
// waits until it has ended, so the line after a command that computes needs
// nothing between them. Past
// the quiet limit with nothing arriving it sends the dialog WM_COMMAND
// IDCANCEL, so that its own cancel path runs, and reports the line that
// opened it as failed. A message box prints "message: <text>" and takes the
// next line when it is `answer`, else its default button.
//
// `snap` writes what a window shows in its client area as a PNG picture: a
// control of the target by id or caption, else a visible window by caption
// (or dialog template id), else a picture another part of the program names
// (ScriptAddPictureSource); `.` is the target itself. Pending paints of the
// window and its descendants are carried out first.
//
// A tracked pop-up menu (TrackPopupMenu) first runs the `snap` lines that
// follow it, with the pop-up shown and its window as the target (`snap . p`
// is a picture of the pop-up), then takes the next line when it is
// `menu "<text>"`: the item of that text ('&' ignored, inner pop-ups
// searched depth first, each opened with WM_INITMENUPOPUP on the way) is
// chosen. Any other next line is left and nothing is chosen; a `menu` line
// naming no enabled item is taken, fails, and nothing is chosen.
//
// Lines are read on the thread that set the line source: only its modal
// loops take them. A line whose target is a modal dialog of another
// interface thread is posted to that thread as any action is, and the line
// then waits until that thread's loop has handled it and waits again (at most
// the quiet limit), so that the next line sees its effect.
//
// Lines come from a ScriptLineSource (the host's script reader, a test);
// other parts of the program add their own verbs (ScriptAddVerb).

#include <string>
#include <vector>

#include "platform/win32/windows.h"

// One line of a script.
struct ScriptLine {
    int number = 0;                  // its number in the script, from 1
    std::vector<std::wstring> words; // its words, quotes removed
};

// Splits a line into words: blanks separate words, "..." keeps blanks (\" and \\ inside quotes stand for " and
// \), # outside quotes starts a comment. FALSE, with the reason, for a quote that is not closed.
bool ScriptSplitLine(const std::wstring& text, std::vector<std::wstring>* words, std::wstring* reason);

// Where lines come from and where failures and printed text go.
class ScriptLineSource {
public:
    virtual ~ScriptLineSource() = default;
    // The next line, not taken yet; false when there is none now.
    virtual bool PeekLine(ScriptLine* line) = 0;
    // The first word of the line PeekLine would give; false when there is none now. Loops that only ask whether
    // the next line is theirs look this way, without copying a line that may hold millions of words each time.
    virtual bool PeekVerb(std::wstring* verb)
    {
        ScriptLine line;
        if (!PeekLine(&line) || line.words.empty()) return false;
        *verb = line.words[0];
        return true;
    }
    // Takes the line PeekLine gave.
    virtual void TakeLine() = 0;
    // A line failed: its number and why.
    virtual void ReportFailure(int lineNumber, const std::wstring& reason) = 0;
    // Text the script prints ("message: ..." for message boxes).
    virtual void Print(const std::wstring& text) = 0;
    // Waits for the next line, not taken yet, where lines come as a person types them (a desktop's command
    // line): the interface thread runs meanwhile, and `verbs` names the lines the waiter takes (a getter's), which
    // a desktop's views may give for a click. False when none will come. Lines given in advance answer as
    // PeekLine does.
    virtual bool WaitLine(ScriptLine* line, const std::vector<std::wstring>& verbs)
    {
        (void)verbs;
        return PeekLine(line);
    }
    // Whether message boxes and tracked pop-ups take their answers from the lines (a script's), rather than from
    // a person at a desktop.
    virtual bool AnswersWindows() const { return true; }
};

// A source over lines given in advance, that records failures and printed text: what tests use.
class ScriptLineQueue : public ScriptLineSource {
public:
    // Adds a line (split as ScriptSplitLine does); its number is its position, from 1.
    void Add(const std::wstring& text);
    bool PeekLine(ScriptLine* line) override;
    bool PeekVerb(std::wstring* verb) override;
    void TakeLine() override;
    void ReportFailure(int lineNumber, const std::wstring& reason) override;
    void Print(const std::wstring& text) override;
    // The lines not taken yet.
    int Remaining() const { return static_cast<int>(m_lines.size() - m_next); }

    std::vector<std::wstring> failures; // "LINE: reason"
    std::vector<std::wstring> printed;

private:
    std::vector<ScriptLine> m_lines;
    std::size_t m_next = 0;
};

// Makes `source` the one modal loops and message boxes take their answers from (null: none); the previous one.
// A source that does not answer windows leaves message boxes and tracked pop-ups to whoever shows them.
ScriptLineSource* ScriptSetLineSource(ScriptLineSource* source);
ScriptLineSource* ScriptGetLineSource();
// The number of the line taken last (the one running), 0 before any.
int ScriptCurrentLine();
// Names the line now running (a reader that takes lines itself, such as the host's, says which).
void ScriptSetCurrentLine(int lineNumber);

// TRUE when the line's first word is a dialog line (`answer` included) or a verb added for modal loops.
bool ScriptIsDialogLine(const ScriptLine& line);
// Runs a dialog line or an added verb now; FALSE, with the reason, when it cannot (an unknown verb, no target,
// no such control, a hidden or disabled control, a word missing or wrong).
bool ScriptRunDialogLine(const ScriptLine& line, std::wstring* reason);

// A verb of another part of the program: runs the line, FALSE with a reason on failure.
typedef bool (*ScriptVerb)(const ScriptLine& line, std::wstring* reason);
// Adds a verb (case-insensitive); `answersModalLoops`: a modal loop takes such a line as an answer.
void ScriptAddVerb(LPCWSTR name, ScriptVerb verb, bool answersModalLoops);

// Writes a picture another part of the program keeps under `name` (a host's view) as PNG to `path`. FALSE
// when the name is not one of its pictures; else TRUE, with `written` telling whether the file was written
// and `reason` why not.
typedef bool (*ScriptPictureSource)(const std::wstring& name, const std::wstring& path, bool* written,
                                    std::wstring* reason);
// Adds a source that `snap` asks for names that no window has.
void ScriptAddPictureSource(ScriptPictureSource source);

// If the next line answers a modal loop, takes it and runs it (reporting a failure to the source); TRUE when a
// line was taken.
BOOL ScriptTakeAnswer();
// Marks a modal dialog as one that ends by itself: while it is the innermost, its loop takes only the dialog
// lines that name it or its controls. The mark goes with the dialog's modal loop.
void ScriptModalEndsByItself(HWND window);
// How long a modal loop waits with nothing arriving before it cancels its dialog; 30 000 ms at first.
DWORD ScriptGetQuietLimit();
void ScriptSetQuietLimit(DWORD milliseconds);

// Runs the calling thread until nothing is left to do: every queued message dispatched (with the message hooks),
// then idle processing, again until the queue stays empty. A WM_QUIT stays queued for the caller.
void ScriptRunToQuiescence();

// Modal loops register their windows as the innermost targets while they run.
void ScriptPushModal(HWND window);
void ScriptPopModal(HWND window);
