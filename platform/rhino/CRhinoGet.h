#pragma once
// The host's input getters: a point, a rectangle, a set of objects.
//
// The user answers a getter through the script: the next line, when it fits,
// is taken and answers it (`point x y z` a point, `rect x0 y0 x1 y1` a
// rectangle, `pick <serial...>` objects; `cancel` cancels any getter, and `!`
// cancels the getter and the running command). A getter whose next line does
// not fit, or that has no line at all, cancels and leaves the line for
// whatever reads next. A fitting line whose words are wrong (a bad number, a
// serial number that names no acceptable object, too few or too many
// objects) is taken, reported as a failing script line, and cancels.
// `snap` lines before the answer run while the getter waits, the views drawn
// as they show then.

#include <string>
#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/rhino/CRhinoCommand.h"
#include "platform/rhino/CRhinoObject.h"

class CRhinoHistory;

// What a getter has in common: its prompt and how the input ended.
class CRhinoGet {
public:
    // How a get ended.
    enum result : int {
        no_result = 0,
        cancel = 1,
        nothing = 2,
        point = 8,
        rect2d = 11,
        object = 12,
    };

    CRhinoGet() = default;
    virtual ~CRhinoGet() = default;
    CRhinoGet(const CRhinoGet&) = delete;
    CRhinoGet& operator=(const CRhinoGet&) = delete;

    // The prompt printed when the getter asks (as "<prompt>:").
    void SetCommandPrompt(const wchar_t* prompt);
    const wchar_t* CommandPrompt() const;
    // The last get's end.
    result Result() const;
    // The last get's end as a command result: success for an answer, cancel, or nothing.
    CRhinoCommand::result CommandResult() const;

protected:
    std::wstring m_prompt;
    result m_result = no_result;
};

// Asks for one point; success (0) with the point set, else cancel and the point as it was.
CRhinoCommand::result RhinoGetPoint(const wchar_t* prompt, bool accept_nothing, ON_3dPoint& point);

// How the rectangle getter asks: its prompts (the world XY plane is the rectangle's plane).
class CArgsRhinoGetPlane {
public:
    void SetFirstPointPrompt(const wchar_t* prompt) { m_first_prompt = prompt ? prompt : L""; }
    void SetSecondPointPrompt(const wchar_t* prompt) { m_second_prompt = prompt ? prompt : L""; }
    const wchar_t* FirstPointPrompt() const { return m_first_prompt.c_str(); }
    const wchar_t* SecondPointPrompt() const { return m_second_prompt.c_str(); }

private:
    std::wstring m_first_prompt = L"First corner of rectangle";
    std::wstring m_second_prompt = L"Other corner or length";
};

// Asks for a rectangle in the world XY plane; success (0) with the corners set in order: the first corner
// (x0, y0), (x1, y0), the opposite corner (x1, y1), (x0, y1), all at z = 0. Else cancel and the corners as they
// were. The history record is not kept.
CRhinoCommand::result RhinoGetRectangle(CArgsRhinoGetPlane& args, ON_3dPoint corners[4],
                                        CRhinoHistory* history = nullptr);

// Asks for document objects. Pre-selection: objects already selected that pass the filters are taken when
// their number is within the asked range, without a line. Post-selection: a `pick` line; every serial number
// must name a live, selectable object that passes the filters. Picked objects are selected (announced as
// selection events) and highlighted when highlighting is on; with unselect-on-exit they are deselected when the
// getter ends (its destruction or ClearObjects).
class CRhinoGetObject : public CRhinoGet {
public:
    CRhinoGetObject() = default;
    ~CRhinoGetObject() override;

    void EnableHighlight(bool enable = true);
    void EnableUnselectObjectsOnExit(bool enable = true);
    // Whether objects selected before the get count; ignore_unacceptable: selected objects that do not pass the
    // filters are passed over (else they make the pre-selection unusable).
    void EnablePreSelect(bool enable = true, bool ignore_unacceptable_preselected_objects = true);
    void EnableDeselectAllBeforePostSelect(bool enable = true);
    void EnablePostSelect(bool enable = true);
    // Kinds of objects accepted (ON::object_type bits); every kind by default.
    void SetGeometryFilter(unsigned int object_types);
    unsigned int GeometryFilter() const;

    // Gets between minimum and maximum objects (maximum 0: no upper bound); object on success.
    result GetObjects(int minimum_number = 1, int maximum_number = 1);
    // The objects got, in the order given.
    int ObjectCount() const;
    CRhinoObjRef Object(int index) const;
    // Forgets the objects got (deselecting those this getter selected, with unselect-on-exit).
    void ClearObjects();

    // True when the object may be got: live in its document, visible, not locked, and passing the filter.
    virtual bool CustomGeometryFilter(const CRhinoObject& object) const;

private:
    bool Acceptable(const CRhinoObject* object) const;
    bool CountFits(int count, int minimum, int maximum) const;

    bool m_highlight = true;
    bool m_unselect_on_exit = true;
    bool m_preselect = true;
    bool m_ignore_unacceptable = true;
    bool m_deselect_all_before_post = false;
    bool m_postselect = true;
    unsigned int m_filter = 0xFFFFFFFF;
    std::vector<const CRhinoObject*> m_objects;
    std::vector<ON_UUID> m_selected_here; // ids of the objects this getter selected, deselected on exit
};
