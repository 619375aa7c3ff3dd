/*
 * Answers the getters from script lines. A getter asks takeAnswer for the next line with its verb
 * (point, rect or pick), checks the words and either fills its result or cancels, reporting a
 * malformed line as a script failure. GetObjects first tries the objects already selected and
 * turns to a pick line only when they do not serve. It remembers which objects it selected itself,
 * so that ClearObjects, run at the next GetObjects and at destruction, can deselect those alone.
 */
#include "platform/rhino/CRhinoGet.h"

#include <algorithm>

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/RhinoScriptWords.h"

namespace {

// How a getter's turn at the script ended.
enum class Answer {
    none,    // no fitting line: cancel, the line left
    cancel,  // `cancel` or `!` taken
    fitting, // the getter's own line taken, in *line
};

// Takes the next line when it answers a getter of that verb. `snap` lines before the answer are run while the
// getter waits, with the views drawn as they show then: a test sees what the user sees while picking.
Answer takeAnswer(const wchar_t* verb, ScriptLine* line)
{
    // Goes round once per snap line: with a snap line and then `point 1 2 3`, the first turn runs
    // the snap and the second returns fitting.
    for (;;) {
        if (!RhinoScriptTakeLineOf({verb, L"cancel", L"!", L"snap"}, line)) return Answer::none;
        if (RhinoScriptLower(line->words[0]) != L"snap") break;
        // Pending work is settled and the views redrawn before the snap line runs; in another
        // order it would meet an outdated view.
        ScriptRunToQuiescence();
        RhinoApp().RedrawInvalidViews();
        std::wstring reason;
        // A failed snap is reported but does not end the wait.
        if (!ScriptRunDialogLine(*line, &reason)) RhinoScriptReportFailure(*line, reason);
    }
    const std::wstring taken = RhinoScriptLower(line->words[0]);
    if (taken == L"!") {
        // Cancels the running command too.
        RhinoApp().RunScript(L"!");
        return Answer::cancel;
    }
    if (taken == L"cancel") {
        // Extra words are reported, yet the getter still cancels.
        if (line->words.size() != 1) RhinoScriptReportFailure(*line, L"cancel: takes no words");
        return Answer::cancel;
    }
    return Answer::fitting;
}

// Reads exactly `count` numbers after the verb; reports the line and answers false when they are not there.
bool numbersOf(const ScriptLine& line, std::size_t count, const wchar_t* usage, double* values)
{
    std::wstring reason;
    // The verb counts as a word: `point 1 2 3` has four words for a count of 3, and a fifth is
    // refused here. Too few or unreadable numbers are left to RhinoScriptNumbers.
    if (line.words.size() > count + 1)
        reason = line.words[0] + L": too many words (" + usage + L")";
    else if (RhinoScriptNumbers(line, 1, count, usage, values, &reason))
        return true;
    RhinoScriptReportFailure(line, reason);
    return false;
}

} // namespace

// ---- CRhinoGet ----

void CRhinoGet::SetCommandPrompt(const wchar_t* prompt) { m_prompt = prompt ? prompt : L""; }

// The pointer holds only until the prompt is set again or the getter is destroyed.
const wchar_t* CRhinoGet::CommandPrompt() const { return m_prompt.c_str(); }

CRhinoGet::result CRhinoGet::Result() const { return m_result; }

CRhinoCommand::result CRhinoGet::CommandResult() const
{
    switch (m_result) {
    case point:
    case rect2d:
    case object: return CRhinoCommand::success;
    case nothing: return CRhinoCommand::nothing;
    default: return CRhinoCommand::cancel;
    }
}

// ---- Points and rectangles ----

CRhinoCommand::result RhinoGetPoint(const wchar_t*, bool, ON_3dPoint& point)
{
    ScriptLine line;
    double xyz[3];
    // The numbers are read only from a fitting line, and point is left untouched on cancel.
    if (takeAnswer(L"point", &line) != Answer::fitting || !numbersOf(line, 3, L"point x y z", xyz))
        return CRhinoCommand::cancel;
    point = ON_3dPoint(xyz[0], xyz[1], xyz[2]);
    return CRhinoCommand::success;
}

CRhinoCommand::result RhinoGetRectangle(CArgsRhinoGetPlane&, ON_3dPoint corners[4], CRhinoHistory*)
{
    ScriptLine line;
    double c[4];
    // corners is tested first, so a null array cancels without taking a script line.
    if (!corners || takeAnswer(L"rect", &line) != Answer::fitting || !numbersOf(line, 4, L"rect x0 y0 x1 y1", c))
        return CRhinoCommand::cancel;
    // The corners go round the rectangle from the first one typed, without sorting: `rect 0 0 4 2`
    // gives (0,0), (4,0), (4,2), (0,2), all at z 0.
    corners[0] = ON_3dPoint(c[0], c[1], 0.0);
    corners[1] = ON_3dPoint(c[2], c[1], 0.0);
    corners[2] = ON_3dPoint(c[2], c[3], 0.0);
    corners[3] = ON_3dPoint(c[0], c[3], 0.0);
    return CRhinoCommand::success;
}

// ---- Objects ----

CRhinoGetObject::~CRhinoGetObject() { ClearObjects(); }

void CRhinoGetObject::EnableHighlight(bool enable) { m_highlight = enable; }

void CRhinoGetObject::EnableUnselectObjectsOnExit(bool enable) { m_unselect_on_exit = enable; }

void CRhinoGetObject::EnablePreSelect(bool enable, bool ignore_unacceptable_preselected_objects)
{
    m_preselect = enable;
    m_ignore_unacceptable = ignore_unacceptable_preselected_objects;
}

void CRhinoGetObject::EnableDeselectAllBeforePostSelect(bool enable) { m_deselect_all_before_post = enable; }

void CRhinoGetObject::EnablePostSelect(bool enable) { m_postselect = enable; }

void CRhinoGetObject::SetGeometryFilter(unsigned int object_types) { m_filter = object_types; }

unsigned int CRhinoGetObject::GeometryFilter() const { return m_filter; }

int CRhinoGetObject::ObjectCount() const { return static_cast<int>(m_objects.size()); }

CRhinoObjRef CRhinoGetObject::Object(int index) const
{
    // An index out of range gives an empty reference instead of reading past the list.
    if (index < 0 || index >= ObjectCount()) return CRhinoObjRef();
    return CRhinoObjRef(m_objects[static_cast<std::size_t>(index)]);
}

bool CRhinoGetObject::CustomGeometryFilter(const CRhinoObject& object) const
{
    // One shared bit is enough to pass; a filter of 0 accepts nothing.
    return (static_cast<unsigned int>(object.ObjectType()) & m_filter) != 0;
}

bool CRhinoGetObject::Acceptable(const CRhinoObject* object) const
{
    return object && !object->IsDeleted() && object->Document() == RhinoApp().ActiveDoc() &&
           object->IsSelectable(true) && CustomGeometryFilter(*object);
}

bool CRhinoGetObject::CountFits(int count, int minimum, int maximum) const
{
    // A maximum of 0 or less means no upper limit: 3 objects fit a minimum of 1 and a maximum of
    // 0.
    return count >= minimum && (maximum <= 0 || count <= maximum);
}

void CRhinoGetObject::ClearObjects()
{
    if (m_unselect_on_exit && !m_selected_here.empty()) {
        // By id: the objects may have been replaced (moved) or the document emptied meanwhile.
        CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        // Only objects that are still found and still selected are passed on to be deselected.
        ON_SimpleArray<const CRhinoObject*> still;
        for (const ON_UUID& id : m_selected_here)
            if (const CRhinoObject* selected = doc.LookupObject(id))
                if (selected->IsSelected()) still.Append(selected);
        if (still.Count() > 0) doc.SelectObjects(still, false);
    }
    m_selected_here.clear();
    m_objects.clear();
}

CRhinoGet::result CRhinoGetObject::GetObjects(int minimum_number, int maximum_number)
{
    // Lets go of an earlier call's objects first, so its selection is not mistaken for a
    // preselection below.
    ClearObjects();
    // With a minimum of 0, a bare `pick` succeeds with no objects.
    if (minimum_number < 0) minimum_number = 0;
    CRhinoDoc& doc = *RhinoApp().ActiveDoc();

    if (m_preselect) {
        std::vector<const CRhinoObject*> chosen;
        bool usable = true;
        for (const CRhinoObject* candidate : doc.Objects()) {
            if (candidate->IsDeleted() || !candidate->IsSelected()) continue;
            if (Acceptable(candidate))
                chosen.push_back(candidate);
            else if (!m_ignore_unacceptable)
                usable = false;
        }
        // One unacceptable object spoils the whole preselection unless such objects are ignored.
        // An empty or ill-fitting one, such as two objects for a maximum of 1, falls through to
        // the pick.
        if (usable && !chosen.empty() && CountFits(static_cast<int>(chosen.size()), minimum_number, maximum_number)) {
            // m_selected_here stays empty on this path, so ClearObjects leaves the user's own
            // selection alone.
            m_objects = chosen;
            for (const CRhinoObject* got : m_objects) got->Highlight(m_highlight);
            m_result = CRhinoGet::object;
            return m_result;
        }
    }

    // Set ahead, so that each early return below reports cancel.
    m_result = cancel;
    if (!m_postselect) return m_result;
    // Done before the script line is taken, so the selection is emptied even if the pick is then
    // cancelled.
    if (m_deselect_all_before_post) doc.UnselectAll();
    ScriptLine line;
    if (takeAnswer(L"pick", &line) != Answer::fitting) return m_result;

    std::vector<const CRhinoObject*> picked;
    std::wstring reason;
    std::vector<unsigned int> serials;
    if (line.words.size() > 1) RhinoScriptSerials(line, 1, doc, &serials, &reason);
    // Stops at the first problem, and does not start if reading the serials already gave one.
    for (std::size_t i = 0; i < serials.size() && reason.empty(); ++i) {
        const CRhinoObject* named = doc.LookupObjectByRuntimeSerialNumber(serials[i]);
        const std::wstring serial = std::to_wstring(serials[i]);
        if (!Acceptable(named))
            reason = L"pick: object " + serial + L" cannot be picked here";
        else if (std::find(picked.begin(), picked.end(), named) != picked.end())
            reason = L"pick: object " + serial + L" is named twice";
        else
            picked.push_back(named);
    }
    // For example, one object against a minimum of 2 and no maximum reports "1 objects given, 2 or
    // more wanted".
    if (reason.empty() && !CountFits(static_cast<int>(picked.size()), minimum_number, maximum_number)) {
        reason = L"pick: " + std::to_wstring(picked.size()) + L" objects given, " + std::to_wstring(minimum_number) +
                 (maximum_number > 0 ? L" to " + std::to_wstring(maximum_number) : std::wstring(L" or more")) +
                 L" wanted";
    }
    // The whole line is checked before anything is selected, so a refused pick selects nothing.
    if (!reason.empty()) {
        RhinoScriptReportFailure(line, reason);
        return m_result;
    }

    // Objects selected beforehand are left out here and so are not recorded as this getter's own;
    // ClearObjects will not deselect them.
    ON_SimpleArray<const CRhinoObject*> toSelect;
    for (const CRhinoObject* named : picked)
        if (!named->IsSelected()) toSelect.Append(named);
    doc.SelectObjects(toSelect, true);
    for (int i = 0; i < toSelect.Count(); ++i) m_selected_here.push_back(toSelect[i]->ModelObjectId());
    for (const CRhinoObject* named : picked) named->Highlight(m_highlight);
    m_objects = picked;
    m_result = CRhinoGet::object;
    return m_result;
}
