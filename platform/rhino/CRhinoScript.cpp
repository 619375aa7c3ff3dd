/*
 * Runs a script against the host, one line at a time. CRhinoScriptReader splits text into numbered
 * lines, RhinoRunScriptLines takes them from a source and RhinoRunScriptLine decides who handles
 * each: a built-in word, a dialog, a verb or a command. Running commands and menu items can start
 * further lines, so the line in progress, the failure text and a pending quit sit in one shared
 * ScriptRunState. Failures reach the source through a counting wrapper, which settles the result
 * of the run.
 */
#include "platform/rhino/CRhinoScript.h"

#include <cstring>
#include <map>

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommandWindow.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/win32/wide_text.h"

namespace {

// ---- Shared state ----

struct ScriptRunState {
    // Verbs added by RhinoAddScriptVerb, keyed by lower-case name; findVerb lowers the word it
    // looks up in the same way.
    std::map<std::wstring, RhinoScriptVerb> verbs;
    // Borrowed from the caller of runCommand and put back when the command returns; null while no
    // line runs a command.
    const ScriptLine* commandLine = nullptr; // the line running a command
    std::wstring commandFailure;             // why it failed, as the command said
    bool quitAsked = false;                  // a menu's Quit ran inside a line: the run ends after it
};

ScriptRunState& RunState()
{
    // Made on first use and never freed, so it can be used from static constructors and during
    // exit.
    static ScriptRunState* state = new ScriptRunState;
    return *state;
}

// Forwards to the script's source and counts its failures, so that a failure reported from inside a line (a
// modal loop's quiet limit, a wrong answer) fails the run too.
class CountingSource : public ScriptLineSource {
public:
    // Only a reference is kept, so the wrapped source must outlive this object.
    explicit CountingSource(ScriptLineSource& inner) : m_inner(inner) {}
    bool PeekLine(ScriptLine* line) override { return m_inner.PeekLine(line); }
    bool PeekVerb(std::wstring* verb) override { return m_inner.PeekVerb(verb); }
    void TakeLine() override { m_inner.TakeLine(); }
    void ReportFailure(int lineNumber, const std::wstring& reason) override
    {
        ++failures;
        m_inner.ReportFailure(lineNumber, reason);
    }
    void Print(const std::wstring& text) override { m_inner.Print(text); }
    bool WaitLine(ScriptLine* line, const std::vector<std::wstring>& verbs) override
    {
        return m_inner.WaitLine(line, verbs);
    }
    bool AnswersWindows() const override { return m_inner.AnswersWindows(); }

    int failures = 0;

private:
    ScriptLineSource& m_inner;
};

// ---- The host's own verbs ----

bool newDocument(const ScriptLine& line, std::wstring* reason)
{
    // The first word is the verb itself, so a size of 1 means that nothing follows it.
    if (line.words.size() != 1) {
        *reason = L"New: takes no words";
        return false;
    }
    return RhinoApp().FileNew();
}

bool echo(const ScriptLine& line, std::wstring*)
{
    std::wstring text;
    // The words are joined again with one blank each, whatever separated them in the script.
    for (std::size_t i = 1; i < line.words.size(); ++i) text += (i > 1 ? L" " : L"") + line.words[i];
    RhinoApp().Print(L"%ls\n", text.c_str());
    return true;
}

// %g keeps six significant digits: 1234567 is shown as 1.23457e+06.
std::wstring number(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", value);
    return text;
}

// An object's type as List names it: its short description, else (a plug-in's object that describes itself
// with nothing) the name of its class.
std::wstring listedType(const CRhinoObject& object)
{
    const wchar_t* description = object.ShortDescription(false);
    if (description != nullptr && description[0] != L'\0') return description;
    const ON_ClassId* type = object.ClassId();
    const char* name = type != nullptr ? type->ClassName() : nullptr;
    return name != nullptr ? std::wstring(name, name + std::strlen(name)) : L"object";
}

bool list(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() != 1) {
        *reason = L"List: takes no words";
        return false;
    }
    CRhinoDoc& doc = *RhinoApp().ActiveDoc();
    int count = 0;
    for (const CRhinoObject* object : doc.Objects()) {
        // Deleted objects are still among the document's objects; they are neither printed nor
        // counted.
        if (object->IsDeleted()) continue;
        ++count;
        const ON_BoundingBox box = object->BoundingBox();
        std::wstring text = std::to_wstring(object->RuntimeSerialNumber()) + L" " + listedType(*object);
        // An object without a valid box is listed without coordinates.
        if (box.IsValid())
            text += L" (" + number(box.m_min.x) + L" " + number(box.m_min.y) + L" " + number(box.m_min.z) + L") (" +
                    number(box.m_max.x) + L" " + number(box.m_max.y) + L" " + number(box.m_max.z) + L")";
        const CRhinoLayer* layer = object->ObjectLayer();
        if (layer) text += std::wstring(L" layer \"") + static_cast<const wchar_t*>(layer->m_name) + L"\"";
        if (object->IsSelected()) text += L" selected";
        if (object->IsHidden()) text += L" hidden";
        RhinoApp().Print(L"%ls\n", text.c_str());
    }
    RhinoApp().Print(L"%d objects\n", count);
    return true;
}

// ---- Views and menus ----

// The open view of that name; false with the reason.
bool viewOf(const std::wstring& verb, const std::wstring& name, CRhinoView** view, std::wstring* reason)
{
    *view = RhinoApp().FindView(name.c_str());
    if (*view) return true;
    *reason = verb + L": no view \"" + name + L"\"";
    return false;
}

bool display(const ScriptLine& line, std::wstring* reason)
{
    CRhinoView* view = nullptr;
    // The word count is checked first, because the lines below index words 1 and 2.
    if (line.words.size() != 3) {
        *reason = L"Display: Display <view> wire|shaded";
        return false;
    }
    if (!viewOf(line.words[0], line.words[1], &view, reason)) return false;
    const std::wstring mode = RhinoScriptLower(line.words[2]);
    if (mode != L"wire" && mode != L"shaded") {
        *reason = L"Display: \"" + line.words[2] + L"\" is not wire or shaded";
        return false;
    }
    view->Viewport().SetDisplayMode(mode == L"wire" ? ON::wireframe_display : ON::shaded_display);
    // This only marks the view; the run loop redraws the marked views once the line is done.
    view->Invalidate();
    return true;
}

// Every open view, so that each picture shows the whole model, or what is selected.
bool zoom(const ScriptLine& line, std::wstring* reason)
{
    // A wrong number of words gives an empty string, so it falls into the same usage message as an
    // unknown word.
    const std::wstring what = line.words.size() == 2 ? RhinoScriptLower(line.words[1]) : std::wstring();
    if (what != L"extents" && what != L"selected") {
        *reason = L"Zoom: Zoom extents|selected";
        return false;
    }
    for (CRhinoView* view : CRhinoView::OpenViews()) {
        if (what == L"extents")
            view->ZoomExtents();
        else
            view->ZoomSelected();
    }
    return true;
}

bool capture(const ScriptLine& line, std::wstring* reason)
{
    CRhinoView* view = nullptr;
    if (line.words.size() != 3) {
        *reason = L"Capture: Capture <view> <file.png>";
        return false;
    }
    if (!viewOf(line.words[0], line.words[1], &view, reason)) return false;
    ON_wString why;
    if (view->Capture(line.words[2].c_str(), &why)) return true;
    *reason = L"Capture: " + line.words[2] + L": " + static_cast<const wchar_t*>(why);
    return false;
}

// `snap` of a view's name: the frame it last drew.
bool viewPicture(const std::wstring& name, const std::wstring& path, bool* written, std::wstring* reason)
{
    CRhinoView* view = RhinoApp().FindView(name.c_str());
    // False means that no view has this name and leaves the reason alone. Once a view is found the
    // result is true, and a failed save shows only in *written and the reason.
    if (!view) return false;
    ON_wString why;
    *written = view->SaveLastFrame(path.c_str(), &why);
    if (!*written) *reason = name + L": " + static_cast<const wchar_t*>(why);
    return true;
}

// A pop-up's text lists its items (it opens first); an item's text chooses it.
bool menu(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() != 2) {
        *reason = L"Menu: Menu \"<item or pop-up>\"";
        return false;
    }
    ON_wString listing;
    // Listing is tried first, so when a pop-up and an item share a text, the pop-up wins.
    if (RhinoApp().ListMenu(line.words[1].c_str(), &listing)) {
        RhinoApp().Print(L"%ls", static_cast<const wchar_t*>(listing));
        return true;
    }
    ON_wString why;
    if (RhinoApp().RunMenuItem(line.words[1].c_str(), &why)) return true;
    *reason = L"Menu: " + std::wstring(static_cast<const wchar_t*>(why));
    return false;
}

RhinoScriptVerb findVerb(const std::wstring& word)
{
    static const std::map<std::wstring, RhinoScriptVerb> own = {
        {L"new", newDocument}, {L"echo", echo},       {L"list", list}, {L"display", display},
        {L"zoom", zoom},       {L"capture", capture}, {L"menu", menu}};
    // The host's own verbs are looked up first, so a verb added under one of their names is never
    // reached.
    const std::wstring key = RhinoScriptLower(word);
    auto it = own.find(key);
    if (it != own.end()) return it->second;
    auto added = RunState().verbs.find(key);
    return added == RunState().verbs.end() ? nullptr : added->second;
}

// Lines only a getter takes. (`point` is also the Point command, which is what it means here.)
bool isGetterLine(const std::wstring& verb) { return verb == L"rect" || verb == L"pick" || verb == L"cancel"; }

bool runCommand(CRhinoCommand& command, const ScriptLine& line, std::wstring* reason)
{
    ScriptRunState& state = RunState();
    // A command can run another line, through a menu item for instance, and so come back here. The
    // outer line is kept and put back, so the outer command finds its own words again.
    const ScriptLine* outer = state.commandLine;
    state.commandLine = &line;
    // Cleared before the run, so that a reason left by an earlier command is not reported for this
    // one.
    state.commandFailure.clear();
    const CRhinoCommand::result result = RhinoApp().RunCommand(command);
    state.commandLine = outer;
    // Only these two results fail the line; any other counts as success.
    if (result != CRhinoCommand::failure && result != CRhinoCommand::unknown_command) return true;
    *reason =
        state.commandFailure.empty() ? std::wstring(command.EnglishCommandName()) + L" failed" : state.commandFailure;
    state.commandFailure.clear();
    return false;
}

} // namespace

// ---- CRhinoScriptReader ----

CRhinoScriptReader::CRhinoScriptReader(std::FILE* input) : m_input(input) {}

CRhinoScriptReader::CRhinoScriptReader(const std::string& text) : m_text(text) {}

bool CRhinoScriptReader::ReadRawLine(std::string* text)
{
    text->clear();
    if (m_input) {
        char block[4096];
        bool any = false;
        // fgets delivers at most 4095 characters at a time, so a longer line is pieced together
        // until its newline arrives. A line of 5000 characters takes two rounds.
        while (std::fgets(block, sizeof block, m_input)) {
            any = true;
            *text += block;
            if (!text->empty() && text->back() == '\n') break;
        }
        // A last line without a newline is still returned; the end is reported only when nothing
        // at all was read.
        if (!any) return false;
    } else {
        if (m_at >= m_text.size()) return false;
        std::size_t end = m_text.find('\n', m_at);
        if (end == std::string::npos) end = m_text.size();
        *text = m_text.substr(m_at, end - m_at);
        // Steps over the newline. For "a\nb" the position goes from 0 to 2 and then to 4, which is
        // past the end and stops the reading.
        m_at = end + 1;
    }
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    return true;
}

// Keeps one line of lookahead in m_line. Until TakeLine drops it, every peek returns that same
// line; the pointer stays valid, but the next read replaces what it points to.
const ScriptLine* CRhinoScriptReader::NextLine()
{
    while (!m_have) {
        std::string raw;
        if (!ReadRawLine(&raw)) return nullptr;
        // Counted before blank lines are skipped, so the numbers in messages are those of the
        // script's own lines.
        ++m_number;
        ScriptLine next;
        next.number = m_number;
        std::wstring text, reason;
        // A line that cannot be split is passed on as a marker word with the reason. The error
        // then comes up in its turn, with its line number, when RhinoRunScriptLine gets the line.
        if (!WideFromUtf8(raw, text))
            next.words = {L"#unsplittable", L"the line is not UTF-8 text"};
        else if (!ScriptSplitLine(text, &next.words, &reason))
            next.words = {L"#unsplittable", reason};
        // A stored line thus has at least one word, which PeekVerb relies on when it takes
        // words[0].
        if (next.words.empty()) continue;
        m_line = std::move(next);
        m_have = true;
    }
    return &m_line;
}

bool CRhinoScriptReader::PeekLine(ScriptLine* line)
{
    const ScriptLine* next = NextLine();
    if (next == nullptr) return false;
    *line = *next;
    return true;
}

bool CRhinoScriptReader::PeekVerb(std::wstring* verb)
{
    const ScriptLine* next = NextLine();
    if (next == nullptr) return false;
    *verb = next->words[0];
    return true;
}

void CRhinoScriptReader::TakeLine() { m_have = false; }

void CRhinoScriptReader::ReportFailure(int lineNumber, const std::wstring& reason)
{
    // Output printed so far goes out first, so that the message appears after it when both streams
    // end in the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "script:%d: %s\n", lineNumber, Utf8FromWide(reason).c_str());
    std::fflush(stderr);
}

void CRhinoScriptReader::Print(const std::wstring& text) { RhinoApp().Print(L"%ls\n", text.c_str()); }

// ---- Running lines ----

void RhinoAddScriptVerb(const wchar_t* name, RhinoScriptVerb verb)
{
    // Adding a name again replaces the earlier verb.
    RunState().verbs[RhinoScriptLower(name ? name : L"")] = verb;
}

ScriptLine RhinoScriptCommandLine(const wchar_t* command_name)
{
    const ScriptLine* line = RunState().commandLine;
    const std::wstring name = command_name ? command_name : L"";
    // The full line goes only to the command it names, ignoring case. A command started from
    // within another one gets a line holding just its own name, so it does not take the outer
    // command's words for its own.
    if (line && !line->words.empty() && RhinoScriptLower(line->words[0]) == RhinoScriptLower(name)) return *line;
    ScriptLine alone;
    alone.number = ScriptCurrentLine();
    alone.words = {name};
    return alone;
}

// Meant to be called while a command runs: runCommand empties the text beforehand and reads it
// only if the command fails.
void RhinoScriptSetCommandFailure(const std::wstring& reason) { RunState().commandFailure = reason; }

// The order of the tests decides what a word means: quit and "!" first, then getter words, dialog
// lines, verbs and last the commands. A verb therefore hides a command of the same name. False
// means that the line failed; *quit is written only when the run is to end.
bool RhinoRunScriptLine(const ScriptLine& line, std::wstring* reason, bool* quit)
{
    RhinoInstallHostCommands();
    if (line.words.empty()) return true;
    if (line.words[0] == L"#unsplittable") {
        *reason = line.words.size() > 1 ? line.words[1] : L"the line cannot be read";
        return false;
    }
    const std::wstring verb = RhinoScriptLower(line.words[0]);
    if (verb == L"quit") {
        if (line.words.size() != 1) {
            *reason = L"Quit: takes no words";
            return false;
        }
        // A person is asked about unsaved changes, as the main frame's close asks; a script is not.
        const ScriptLineSource* source = ScriptGetLineSource();
        // A close that is turned down is no failure: the line succeeds with *quit untouched, and
        // the run goes on. Without a line source or a main frame nobody is asked.
        if (source != nullptr && !source->AnswersWindows())
            if (CRhinoMainFrame* frame = RhinoApp().MainFrame(); frame != nullptr && !frame->AllowsClose()) return true;
        *quit = true;
        return true;
    }
    if (verb == L"!") {
        RhinoApp().RunScript(L"!");
        return true;
    }
    // These words get here only when no getter took them, so they are answered before the lookup
    // could call them unknown commands.
    if (isGetterLine(verb)) {
        *reason = line.words[0] + L": no getter is waiting for it";
        return false;
    }
    if (ScriptIsDialogLine(line)) return ScriptRunDialogLine(line, reason);
    if (RhinoScriptVerb own = findVerb(line.words[0])) return own(line, reason);
    CRhinoCommand* command = RhinoApp().FindCommand(line.words[0].c_str());
    if (!command) {
        *reason = L"unknown command \"" + line.words[0] + L"\"";
        return false;
    }
    return runCommand(*command, line, reason);
}

void RhinoRunMenuLine(const std::wstring& text)
{
    // With a command window the text is handed over as if typed there, and nothing below runs.
    if (CRhinoCommandWindow* typed = CRhinoCommandWindow::Current()) {
        typed->Submit(text);
        return;
    }
    ScriptLine line;
    // A menu text has no line number of its own, so a failure is reported under the line now
    // running.
    line.number = ScriptCurrentLine();
    std::wstring reason;
    bool quit = false;
    if (!ScriptSplitLine(text, &line.words, &reason) || !RhinoRunScriptLine(line, &reason, &quit)) {
        // During a run the source is the counting wrapper, so a failing menu item makes the whole
        // run fail.
        if (ScriptLineSource* source = ScriptGetLineSource())
            source->ReportFailure(line.number, reason);
        else
            std::fprintf(stderr, "%s\n", Utf8FromWide(reason).c_str());
    }
    // There is no caller to hand the quit to, so it is left in the shared state, where the run
    // loop looks after each line.
    if (quit) RunState().quitAsked = true;
}

int RhinoRunScriptLines(ScriptLineSource& source, bool keep_going)
{
    // `snap` also knows the views by name.
    ScriptAddPictureSource(viewPicture);
    CountingSource counting(source);
    // Getters and nested lines now report through the wrapper. It is a local object, so the
    // previous source must be put back before this function returns.
    ScriptLineSource* previous = ScriptSetLineSource(&counting);
    bool quit = false;
    ScriptLine line;
    // A quit left over from before this run would otherwise end it after its first line.
    RunState().quitAsked = false;
    while (!quit && counting.WaitLine(&line, {})) {
        // Taken before it runs, so that whatever peeks at the source during the command sees the
        // following line and not this one again.
        counting.TakeLine();
        ScriptSetCurrentLine(line.number);
        std::wstring reason;
        if (!RhinoRunScriptLine(line, &reason, &quit)) counting.ReportFailure(line.number, reason);
        quit = quit || RunState().quitAsked;
        // Pending work is finished before the redraw, so views it invalidates are drawn too, and
        // failures reported during it are counted before the test below.
        ScriptRunToQuiescence();
        RhinoApp().RedrawInvalidViews();
        if (counting.failures > 0 && !keep_going) break;
    }
    ScriptSetLineSource(previous);
    // The result is 1 after any failure, even when keep_going let the run reach its end.
    return counting.failures > 0 ? 1 : 0;
}
