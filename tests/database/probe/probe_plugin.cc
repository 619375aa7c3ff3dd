// The model database probe: a test plug-in built on the object layer's
// static library, with commands that call the host bridge's entry points on
// the command handler's model database and print what results, so that host
// scripts can drive the bridge end to end and read the model lists back.
//
// Every command is one entry of the verb table at the end: a name, an id and
// a function from the script line to a command result. Later tests add
// verbs there. Positions name objects of the curve or surface list; host
// objects are named by serial number, as the host's own commands name them.
//
// Output lines (numbers as %.17g):
//   curve|surface POS CLASS "NAME" state S hidden H part P host SERIAL|-
//   host SERIAL KIND link FIRST,COUNT,KIND|none selected S highlighted H [ends X Y Z X Y Z]
//   host SERIAL phantom box X0 Y0 Z0 X1 Y1 Z1
//   deleted|selected curves|surfaces: POS[,POS...]|-
//   event select|deselect|selects|deselects SERIAL[,SERIAL...] [in host]
//   apply delete|add|undelete SERIAL true|false; apply replace OLD NEW rebound|refused; apply show|hide SERIAL
//   hint N
//   rails K: POS[,POS...]|-
//   curve POS shape SHAPE, then id K -> host SERIAL GEOMETRY      (DbExport curves; geometry as host_text)
//   exported host SERIAL GEOMETRY                                  (DbExport surfaces and project)
//   DbWork: N traces units FLAG tolerance T   (then per trace)  trace K points M host SERIAL part P, point X Y Z [mid]
//   DbWorkGeometry: units FLAG part box X0 Y0 Z0 X1 Y1 Z1|none curves N
//     (then per surface holding a mesh)  mesh POS triangles T tolerance T part P host SERIAL
// The watcher's event lines come while the bridge selects host objects; "in
// host" says the selecting-in-host flag was set. The apply and hint lines come
// while the watcher follows the host (DbWatch on).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "../host_geometry_text.h"
#include "../model_listing.h"
#include "database/CMObjId.h"
#include "database/CPhantomBoundingBox.h"
#include "database/HostObjectRef.h"
#include "database/MCurve.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MDataBase.h"
#include "database/MGraphic.h"
#include "database/MSurface.h"
#include "database/host_shapes.h"
#include "framework/KdrDoc.h"
#include "kernel/contours/geomobj.h"
#include "kernel/contours/region_file.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

RHINO_PLUG_IN_DECLARE
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Kestrova tests")

namespace {


CRhinoCommand::result fail(std::wstring* reason, const std::wstring& text)
{
    *reason = text;
    return CRhinoCommand::failure;
}

MDataBase* modelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->dataBase : nullptr;
}

// Empties the model database for a new document: ResetContents frees the live objects; the deleted ones it
// keeps (bound to host objects of the document that goes) are freed here too.
void resetModel()
{
    MDataBase* db = modelDataBase();
    if (!db) return;
    db->ResetContents(true);
    std::vector<CObject*> objects;
    for (CMObList* list : {&db->m_curveList, &db->m_surfaceList, &db->m_otherList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
    for (CMObList* list : {&db->m_curveList, &db->m_surfaceList, &db->m_otherList, &db->m_deletedCurveList,
                           &db->m_deletedSurfaceList, &db->m_deletedOtherList, &db->m_curveSelection,
                           &db->m_surfaceSelection, &db->m_otherSelection})
        list->RemoveAll();
    for (CObject* object : objects) delete object;
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

void print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

std::string serials(const ON_SimpleArray<const CRhinoObject*>& objects)
{
    std::string text;
    for (int i = 0; i < objects.Count(); ++i) {
        if (i) text += ',';
        text += std::to_string(objects[i]->RuntimeSerialNumber());
    }
    return text;
}

// The host objects selected (normal or locked, active) in the document.
int selectedHostCount(CRhinoDoc& doc)
{
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(true);
    int count = 0;
    for (CRhinoObject* object = it.First(); object; object = it.Next()) ++count;
    return count;
}

bool isPhantom(const CRhinoObject& object) { return CPhantomBoundingBox::Cast(&object) != nullptr; }

// Prints the host's selection events, with the selecting-in-host flag; empties the model database when the
// document is closed (New, Open), as its host objects go then.
//
// Following ("DbWatch on"), it also hands every host object event to the model at once, as the plug-in's
// synchronisation applies them: a delete through the document, then its notice to the operation guard; an add
// imported, then its notice; an undelete through the document; a replace, without the delete's notice, as soon
// as its delete and add have both arrived, then hint 59; a selection of host objects made the model selection
// (events the bridge causes itself, selecting in the host, are passed over); a change of visibility shown on
// the model objects. The phantom box's events are passed over. Each applied event prints a line "apply ...".
class ProbeWatcher : public CRhinoEventWatcher {
public:
    bool following = false;

    void OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object) override
    {
        note("select", std::to_string(object.RuntimeSerialNumber()));
        if (!followsSelection(object)) return;
        CKdrDoc::GetInstance()->SelectHostObject(true, &object, selectedHostCount(doc) > 1);
    }
    void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object) override
    {
        note("deselect", std::to_string(object.RuntimeSerialNumber()));
        if (!followsSelection(object)) return;
        CKdrDoc::GetInstance()->SelectHostObject(false, &object, selectedHostCount(doc) > 1);
    }
    void OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) override
    {
        note("selects", serials(objects));
        if (!following || CKdrDoc::GetInstance()->IsSelectingInHost()) return;
        CKdrDoc::GetInstance()->SelectHostObjects(true, objects, selectedHostCount(doc) > objects.Count());
    }
    void OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) override
    {
        note("deselects", serials(objects));
        if (!following || CKdrDoc::GetInstance()->IsSelectingInHost()) return;
        CKdrDoc::GetInstance()->SelectHostObjects(false, objects, selectedHostCount(doc) > 0);
    }
    void OnDeselectAllObjects(CRhinoDoc&, int) override
    {
        if (!following || CKdrDoc::GetInstance()->IsSelectingInHost()) return;
        CKdrDoc::GetInstance()->SelectAll(false);
    }
    void OnCloseDocument(CRhinoDoc&) override
    {
        m_replaces.clear();
        resetModel();
    }

    void OnReplaceObject(CRhinoDoc&, CRhinoObject& oldObject, CRhinoObject& newObject) override
    {
        if (following && !isPhantom(oldObject)) m_replaces.push_back({&oldObject, &newObject, false, false});
    }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& object) override
    {
        if (!following || isPhantom(object)) return;
        CObList scratch(10);
        for (Replace& replace : m_replaces)
            if (replace.oldObject == &object && !replace.deleted) {
                replace.deleted = true;
                apply("delete", object, CKdrDoc::GetInstance()->OnHostObjectDeleted(&object, &scratch));
                finishReplaces();
                return;
            }
        apply("delete", object, CKdrDoc::GetInstance()->OnHostObjectDeleted(&object, &scratch));
        if (MDataBase* db = modelDataBase()) db->NotifyHostObjectDeleting(&object);
    }
    void OnAddObject(CRhinoDoc&, CRhinoObject& object) override
    {
        if (!following || isPhantom(object)) return;
        CObList scratch(10);
        apply("add", object, CKdrDoc::GetInstance()->OnHostObjectAdded(&object, &scratch));
        for (Replace& replace : m_replaces)
            if (replace.newObject == &object && !replace.added) {
                replace.added = true;
                finishReplaces();
                return;
            }
        if (MDataBase* db = modelDataBase()) db->NotifyHostObjectAdded(&object);
    }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& object) override
    {
        if (!following || isPhantom(object)) return;
        CObList scratch(10);
        apply("undelete", object, CKdrDoc::GetInstance()->OnHostObjectUndeleted(&object, &scratch));
    }
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                  const CRhinoObjectAttributes& oldAttributes) override
    {
        if (!following || isPhantom(object)) return;
        MDataBase* db = modelDataBase();
        if (!db) return;
        const CRhinoObjectAttributes now(object.Attributes());
        if (now.IsVisible() != oldAttributes.IsVisible()) {
            db->ShowHostObjectModels(now.IsVisible(), &object);
            print(std::string("apply ") + (now.IsVisible() ? "show " : "hide ") +
                  std::to_string(object.RuntimeSerialNumber()));
            return;
        }
        const CRhinoLayerTable& layers = doc.LayerTable();
        const int from = oldAttributes.m_layer_index, to = now.m_layer_index;
        if (from == to || from < 0 || to < 0 || from >= layers.LayerCount() || to >= layers.LayerCount()) return;
        if (layers[from].IsVisible() != layers[to].IsVisible()) db->ShowHostObjectModels(layers[to].IsVisible(), &object);
    }

private:
    struct Replace {
        CRhinoObject* oldObject;
        CRhinoObject* newObject;
        bool deleted, added;
    };

    bool followsSelection(const CRhinoObject& object) const
    {
        return following && !isPhantom(object) && !CKdrDoc::GetInstance()->IsSelectingInHost();
    }
    // Every replace whose delete and add have both arrived is applied, in the order the host announced them.
    void finishReplaces()
    {
        for (auto at = m_replaces.begin(); at != m_replaces.end();) {
            if (!at->deleted || !at->added) {
                ++at;
                continue;
            }
            const Replace replace = *at;
            at = m_replaces.erase(at);
            const bool rebound = CKdrDoc::GetInstance()->OnHostObjectReplaced(replace.oldObject, replace.newObject);
            print("apply replace " + std::to_string(replace.oldObject->RuntimeSerialNumber()) + " " +
                  std::to_string(replace.newObject->RuntimeSerialNumber()) + (rebound ? " rebound" : " refused"));
            CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_OBJECT_REFERENCES_RELEASED, nullptr);
        }
    }
    static void apply(const char* what, const CRhinoObject& object, bool answer)
    {
        print(std::string("apply ") + what + " " + std::to_string(object.RuntimeSerialNumber()) +
              (answer ? " true" : " false"));
    }
    static void note(const char* what, const std::string& objects)
    {
        print(std::string("event ") + what + " " + objects +
              (CKdrDoc::GetInstance()->IsSelectingInHost() ? " in host" : ""));
    }

    std::vector<Replace> m_replaces; // replaces announced whose delete or add has not arrived yet
};

ProbeWatcher theWatcher;

// ---- Words ----

// The group a word names: "curves" or "surfaces" (singular too).
bool groupOf(const ScriptLine& line, std::size_t index, bool* curves, std::wstring* reason)
{
    const std::wstring word = index < line.words.size() ? RhinoScriptLower(line.words[index]) : L"";
    if (word == L"curves" || word == L"curve") {
        *curves = true;
        return true;
    }
    if (word == L"surfaces" || word == L"surface") {
        *curves = false;
        return true;
    }
    *reason = line.words[0] + L": \"curves\" or \"surfaces\" wanted";
    return false;
}

// The model objects at the positions given from word `first` on.
bool objectsAt(const ScriptLine& line, std::size_t first, MDataBase& db, bool curves, CObList* objects,
               std::wstring* reason)
{
    for (std::size_t i = first; i < line.words.size(); ++i) {
        double value = 0.0;
        if (!RhinoScriptNumber(line.words[0], line.words[i], &value, reason)) return false;
        const int position = static_cast<int>(value);
        MObject* object = curves ? db.GetCurveObjectAt(position, 0) : db.GetSurfaceObjectAt(position, 0);
        if (!object || value != position) {
            *reason = line.words[0] + L": no " + (curves ? L"curve" : L"surface") + L" at " + line.words[i];
            return false;
        }
        objects->AddTail(object);
    }
    return true;
}

CRhinoObject* hostBySerial(const ScriptLine& line, std::size_t index, CRhinoDoc& doc, std::wstring* reason)
{
    unsigned int serial = 0;
    if (index >= line.words.size()) {
        *reason = line.words[0] + L": a serial number wanted";
        return nullptr;
    }
    if (!RhinoScriptSerial(line.words[0], line.words[index], &serial, reason)) return nullptr;
    CRhinoObject* host = doc.LookupObjectByRuntimeSerialNumber(serial);
    if (!host || host->IsDeleted()) {
        *reason = line.words[0] + L": no object " + line.words[index];
        return nullptr;
    }
    return host;
}

// ---- Listing ----

CRhinoCommand::result dbList(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    for (const std::string& text : model_listing::ModelListing(*db, doc)) print(text);
    return CRhinoCommand::success;
}

// ---- Import ----

CRhinoCommand::result dbLoad(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    // The host objects the plug-in works on: points, curves, surfaces, breps and meshes, normal or locked.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.SetObjectFilter(ON::point_object | ON::curve_object | ON::surface_object | ON::brep_object | ON::mesh_object);
    std::vector<CRhinoObject*> hosts;
    for (CRhinoObject* host = it.First(); host; host = it.Next()) hosts.push_back(host);
    CObList made(10);
    for (CRhinoObject* host : hosts) db->AddHostObject(host, &made);
    print("DbLoad: " + std::to_string(hosts.size()) + " host objects, " + std::to_string(made.GetCount()) +
          " model objects");
    return CRhinoCommand::success;
}

CRhinoCommand::result dbAdd(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    CRhinoObject* host = hostBySerial(line, 1, doc, reason);
    if (!host) return CRhinoCommand::failure;
    CObList made(10);
    db->AddHostObject(host, &made);
    print("DbAdd: " + std::to_string(made.GetCount()) + " model objects");
    return CRhinoCommand::success;
}

CRhinoCommand::result dbFind(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    CRhinoObject* host = hostBySerial(line, 1, doc, reason);
    if (!host) return CRhinoCommand::failure;
    CObList found(10);
    const bool bound = db->CollectObjectsOfHostUuid(host->ModelObjectId(), &found);
    std::string text =
        "DbFind: host " + std::to_string(host->RuntimeSerialNumber()) + (bound ? " gives" : " gives nothing");
    for (POSITION at = found.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(found.GetNext(at));
        const bool curve = (object->GetTypeFlags() & MTYPE_CURVE) != 0;
        CMObList& list = curve ? db->m_curveList : db->m_surfaceList;
        int position = 0;
        for (POSITION p = list.GetHeadPosition(); p != nullptr && list.GetAt(p) != object; list.GetNext(p)) ++position;
        text += std::string(curve ? " curve " : " surface ") + std::to_string(position);
    }
    print(text);
    return CRhinoCommand::success;
}

// ---- Selection ----

// DbSelect curves|surfaces POS...: replaces the group's model selection by the objects and pushes the change to
// the host: the objects that left are deselected there (2006), those that stayed or came are selected (2005).
CRhinoCommand::result dbSelect(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    bool curves = true;
    CObList objects(10);
    if (!groupOf(line, 1, &curves, reason) || !objectsAt(line, 2, *db, curves, &objects, reason))
        return CRhinoCommand::failure;
    SelectionChange* change = nullptr;
    if (curves)
        db->SelectCurves(&objects, &change);
    else
        db->SelectSurfaces(&objects, &change);
    if (!change) return fail(reason, line.words[0] + L": no selection change");
    db->SelectObjectsInHost(change->left, 0, 2006);
    db->SelectObjectsInHost(change->stayed, 0, 2005);
    db->SelectObjectsInHost(change->added, 0, 2005);
    doc.Redraw();
    print("DbSelect: left " + std::to_string(change->left->GetCount()) + " stayed " +
          std::to_string(change->stayed->GetCount()) + " added " + std::to_string(change->added->GetCount()));
    return CRhinoCommand::success;
}

// DbHighlight on|off curves|surfaces POS...: codes 2007 and 2008.
CRhinoCommand::result dbHighlight(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    const std::wstring state = line.words.size() > 1 ? RhinoScriptLower(line.words[1]) : L"";
    if (state != L"on" && state != L"off") return fail(reason, line.words[0] + L": \"on\" or \"off\" wanted");
    bool curves = true;
    CObList objects(10);
    if (!groupOf(line, 2, &curves, reason) || !objectsAt(line, 3, *db, curves, &objects, reason))
        return CRhinoCommand::failure;
    db->SelectObjectsInHost(&objects, 0, state == L"on" ? 2007 : 2008);
    doc.Redraw();
    return CRhinoCommand::success;
}

// ---- Frame transform ----

// DbFrame curves|surfaces POS DIRECTION OX OY OZ XX XY XZ YX YY YZ ZX ZY ZZ: the object's frame transform.
CRhinoCommand::result dbFrame(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    bool curves = true;
    if (!groupOf(line, 1, &curves, reason)) return CRhinoCommand::failure;
    if (line.words.size() != 16)
        return fail(reason, line.words[0] + L": DbFrame curves|surfaces POS DIRECTION and the frame's twelve numbers");
    CObList objects(10);
    ScriptLine position = line;
    position.words.resize(3);
    if (!objectsAt(position, 2, *db, curves, &objects, reason)) return CRhinoCommand::failure;
    double values[12];
    if (!RhinoScriptNumbers(line, 4, 12, L"DbFrame", values, reason)) return CRhinoCommand::failure;
    double direction = 0.0;
    if (!RhinoScriptNumber(line.words[0], line.words[3], &direction, reason)) return CRhinoCommand::failure;
    Csys frame{{values[0], values[1], values[2]}, {}};
    for (int k = 0; k < 9; ++k) frame.axes.m[k] = values[3 + k];
    static_cast<MGraphic*>(objects.GetHead())->TransformByFrame(static_cast<int>(direction), &frame);
    return CRhinoCommand::success;
}

// ---- The phantom box ----

std::string recording(const CRhinoDoc& doc)
{
    return std::string("undo recording ") + (doc.UndoRecordingIsEnabled() ? "on" : "off");
}

// DbPhantom X0 Y0 Z0 X1 Y1 Z1 replaces the phantom box; DbPhantom delete deletes it.
CRhinoCommand::result dbPhantom(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    if (line.words.size() == 2 && RhinoScriptLower(line.words[1]) == L"delete") {
        db->DeletePhantomBoundingBox();
        print("DbPhantom: deleted, " + recording(doc));
        return CRhinoCommand::success;
    }
    const wchar_t* usage = L"DbPhantom x0 y0 z0 x1 y1 z1 | delete";
    if (line.words.size() != 7) return fail(reason, line.words[0] + L": " + usage);
    double v[6];
    if (!RhinoScriptNumbers(line, 1, 6, usage, v, reason)) return CRhinoCommand::failure;
    db->UpdatePhantomBoundingBox(Box{{v[0], v[1], v[2], v[3], v[4], v[5]}});
    const CRhinoObject* phantom = doc.LookupObject(MDataBaseRHINO::GetPhantomId());
    print("DbPhantom: " + (phantom ? "host " + std::to_string(phantom->RuntimeSerialNumber()) : std::string("none")) +
          ", " + recording(doc));
    return CRhinoCommand::success;
}

// DbUndoRecording on|off switches the document's undo recording.
CRhinoCommand::result dbUndoRecording(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    const std::wstring state = line.words.size() == 2 ? RhinoScriptLower(line.words[1]) : L"";
    if (state != L"on" && state != L"off") return fail(reason, line.words[0] + L": \"on\" or \"off\" wanted");
    doc.EnableUndoRecording(state == L"on");
    print("DbUndoRecording: " + recording(doc));
    return CRhinoCommand::success;
}

// DbView NAME: where the phantom box lies on the view's screen, and the screen's size.
CRhinoCommand::result dbView(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    if (line.words.size() != 2) return fail(reason, line.words[0] + L": DbView <view>");
    CRhinoView* view = RhinoApp().FindView(line.words[1].c_str());
    if (!view) return fail(reason, line.words[0] + L": no view \"" + line.words[1] + L"\"");
    const CPhantomBoundingBox* phantom = CPhantomBoundingBox::Cast(doc.LookupObject(MDataBaseRHINO::GetPhantomId()));
    if (!phantom) return fail(reason, line.words[0] + L": no phantom box");
    ON_Xform toScreen;
    if (!view->Viewport().VP().GetXform(ON::world_cs, ON::screen_cs, toScreen))
        return fail(reason, line.words[0] + L": the view has no screen transform");
    const ON_BoundingBox box = phantom->GetBox();
    ON_BoundingBox onScreen;
    for (int k = 0; k < 8; ++k)
        onScreen.Set(toScreen * ON_3dPoint(k & 1 ? box.m_max.x : box.m_min.x, k & 2 ? box.m_max.y : box.m_min.y,
                                           k & 4 ? box.m_max.z : box.m_min.z),
                     true);
    int left = 0, right = 0, bottom = 0, top = 0;
    view->Viewport().VP().GetScreenPort(&left, &right, &bottom, &top);
    print("DbView " + narrow(line.words[1].c_str()) + ": phantom " + number(onScreen.m_min.x) + " " +
          number(onScreen.m_min.y) + " " + number(onScreen.m_max.x) + " " + number(onScreen.m_max.y) + " screen " +
          std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
          std::to_string(bottom));
    return CRhinoCommand::success;
}

// ---- Following the host ----

// Prints every hint of the document's broadcast while the watcher follows the host.
void printHint(void*, void*, int hint, void*)
{
    if (theWatcher.following) print("hint " + std::to_string(hint));
}

// DbWatch on|off: the watcher hands host object events to the model (on) or only prints selections (off).
CRhinoCommand::result dbWatch(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    const std::wstring state = line.words.size() == 2 ? RhinoScriptLower(line.words[1]) : L"";
    if (state != L"on" && state != L"off") return fail(reason, line.words[0] + L": \"on\" or \"off\" wanted");
    theWatcher.following = state == L"on";
    CKdrDoc::GetInstance()->SetHintReceiver(theWatcher.following ? printHint : nullptr, nullptr);
    return CRhinoCommand::success;
}

// DbBrep N: a brep of N unit squares side by side (bridge_test::squaresBrep) added to the document.
CRhinoCommand::result dbBrep(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    double value = 0.0;
    if (line.words.size() != 2 || !RhinoScriptNumber(line.words[0], line.words[1], &value, reason) || value < 1)
        return fail(reason, line.words[0] + L": DbBrep <faces>");
    const ON_Brep brep = bridge_test::squaresBrep(static_cast<int>(value));
    if (!doc.AddBrepObject(brep)) return fail(reason, line.words[0] + L": not added");
    return CRhinoCommand::success;
}

// DbSweep POS...: a new sweep operation whose rails are the curves at these positions.
CRhinoCommand::result dbSweep(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!db || !handler->opman) return fail(reason, line.words[0] + L": no model database");
    CObList rails(10);
    if (!objectsAt(line, 1, *db, true, &rails, reason)) return CRhinoCommand::failure;
    Rop* rop = nullptr;
    RopSweepParams sweep{};
    if (Rop::Create(ROP_SWEEP, L"Sweep", nullptr, nullptr, nullptr, &sweep, nullptr, &rop) != KRT_OK || !rop->sweep)
        return fail(reason, line.words[0] + L": no sweep made");
    rop->sweep->rails = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (!rop->sweep->rails || LSTCreate(static_cast<int>(sizeof(MObject*)), &rop->sweep->rails->objects) != KRT_OK)
        return fail(reason, line.words[0] + L": no rail list");
    for (POSITION at = rails.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(rails.GetNext(at));
        LSTAppend(rop->sweep->rails->objects, &object);
    }
    if (handler->opman->AddOperation(rop) != KRT_OK) return fail(reason, line.words[0] + L": not added");
    return CRhinoCommand::success;
}

// DbRails: one line per sweep, "rails K: POS,POS" (the rails' curve-list positions, "-" for none).
CRhinoCommand::result dbRails(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!db || !handler->opman) return fail(reason, line.words[0] + L": no model database");
    int k = 0;
    LSTForEachNode(handler->opman->operations ? handler->opman->operations->head : nullptr, [&](RNode* node) {
        const Rop* rop = RopFromNode(node);
        if (!rop || rop->type != ROP_SWEEP || !rop->sweep) return;
        std::string text;
        const Ring* objects = rop->sweep->rails ? rop->sweep->rails->objects : nullptr;
        LSTForEachNode(objects ? objects->head : nullptr, [&](RNode* entry) {
            const MObject* object = nullptr;
            std::memcpy(&object, entry->data, sizeof(object));
            int position = 0;
            for (POSITION p = db->m_curveList.GetHeadPosition(); p && db->m_curveList.GetAt(p) != object;
                 db->m_curveList.GetNext(p))
                ++position;
            text += (text.empty() ? "" : ",") + std::to_string(position);
        });
        print("rails " + std::to_string(k++) + ": " + (text.empty() ? "-" : text));
    });
    return CRhinoCommand::success;
}

// ---- Export ----

// Prints the host objects added to the document from position `from` of its table on.
void listExported(const CRhinoDoc& doc, std::size_t from)
{
    for (std::size_t i = from; i < doc.Objects().size(); ++i) {
        const CRhinoObject* host = doc.Objects()[i];
        if (!host->IsDeleted())
            print("exported host " + std::to_string(host->RuntimeSerialNumber()) + " " + host_text::object(host));
    }
}

// DbExport curves FILE.zrn: curve objects over the region file's traces (not added) exported as one list; a line
// per curve with its shape and the host object its id names.
CRhinoCommand::result dbExportCurves(const ScriptLine& line, CRhinoDoc& doc, MDataBase& db, std::wstring* reason)
{
    if (line.words.size() != 3) return fail(reason, line.words[0] + L": DbExport curves <file.zrn>");
    TraceNode* traces = nullptr;
    int duplicates = 0;
    const int status = RGNFILERead(line.words[2].c_str(), &traces, &duplicates);
    if (status != KRT_OK) {
        TRACEListFree(&traces);
        return fail(reason, line.words[0] + L": the region file cannot be read (" + std::to_wstring(status) + L")");
    }
    CObList curves(10);
    for (TraceNode* node = traces; node; node = node->next == traces ? nullptr : node->next) {
        curves.AddTail(new MCurve(node->trace, &db));
        node->trace = nullptr;
    }
    TRACEListFree(&traces);
    ElemArray* ids = nullptr;
    if (ARRCreate(sizeof(ON_UUID), 10, 10, &ids) != KRT_OK) return fail(reason, line.words[0] + L": no memory");
    const bool answer = db.AddObjectsToDocument(&curves, ids);
    print("DbExport: " + std::to_string(curves.GetCount()) + " curves, " + std::to_string(ARRCount(ids)) +
          " added, answer " + (answer ? "true" : "false"));
    int position = 0;
    for (POSITION at = curves.GetHeadPosition(); at != nullptr; ++position) {
        MCurve* curve = static_cast<MCurve*>(curves.GetNext(at));
        print("curve " + std::to_string(position) + " shape " + std::to_string(curve->ClassifyShape()));
        delete curve;
    }
    for (int k = 0; k < ARRCount(ids); ++k) {
        const CRhinoObject* host = doc.LookupObject(static_cast<ON_UUID*>(ids->data)[k]);
        print("id " + std::to_string(k) + " -> " +
              (host ? "host " + std::to_string(host->RuntimeSerialNumber()) + " " + host_text::object(host)
                    : std::string("nothing")));
    }
    ARRFree(ids);
    return CRhinoCommand::success;
}
// DbExport surface SERIAL [DELETED]: a surface object (not added) over a kernel mesh of the host mesh's
// triangles, triangle DELETED flagged as deleted, exported.
CRhinoCommand::result dbExportSurface(const ScriptLine& line, CRhinoDoc& doc, MDataBase& db, std::wstring* reason)
{
    if (line.words.size() != 3 && line.words.size() != 4)
        return fail(reason, line.words[0] + L": DbExport surface <serial> [deleted triangle]");
    const CRhinoMeshObject* host = dynamic_cast<const CRhinoMeshObject*>(hostBySerial(line, 2, doc, reason));
    if (!host) return reason->empty() ? fail(reason, line.words[0] + L": not a mesh") : CRhinoCommand::failure;
    ON_Mesh triangles(*host->Mesh());
    triangles.ConvertQuadsToTriangles();
    ElemArray* points = nullptr;
    ElemArray* indices = nullptr;
    ARRCreate(sizeof(Point3), triangles.VertexCount() + 1, 16, &points);
    ARRCreate(sizeof(int32_t), 3 * triangles.FaceCount() + 1, 16, &indices);
    for (const ON_3fPoint& v : triangles.m_V) {
        const Point3 p{v.x, v.y, v.z};
        ARRAppend(&p, points);
    }
    for (const ON_MeshFace& face : triangles.m_F)
        for (int c = 0; c < 3; ++c) ARRAppend(&face.vi[c], indices);
    Mesh* mesh = nullptr;
    const int status = MESHCreateFromArrays(L"probe", points, indices, &mesh);
    ARRFree(points);
    ARRFree(indices);
    if (status != KRT_OK) return fail(reason, line.words[0] + L": no kernel mesh (" + std::to_wstring(status) + L")");
    MSurface surface(mesh, &db);
    if (line.words.size() == 4) {
        double deleted = 0.0;
        if (!RhinoScriptNumber(line.words[0], line.words[3], &deleted, reason)) return CRhinoCommand::failure;
        if (deleted < 0 || deleted >= mesh->trianglecount) return fail(reason, line.words[0] + L": no such triangle");
        mesh->triangles[static_cast<int>(deleted)].flags |= MESH_TRIANGLE_FLAGGED;
    }
    const std::size_t before = doc.Objects().size();
    CObList list(10);
    list.AddTail(&surface);
    db.AddSurfaceMeshesToDocument(&list);
    print("DbExport: surface of " + std::to_string(mesh->trianglecount) + " triangles, " +
          std::to_string(doc.Objects().size() - before) + " meshes added");
    listExported(doc, before);
    return CRhinoCommand::success;
}

// DbExport project WIDTH LENGTH single|split flat|raised DISPLAY: a project of WIDTH x LENGTH unit cells (its
// interior nodes at height 1.5 when raised) exported; its display mesh written to DISPLAY, one triangle a line
// (nine coordinates, the display's winding).
CRhinoCommand::result dbExportProject(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    const wchar_t* usage = L": DbExport project <width> <length> single|split flat|raised <display file>";
    if (line.words.size() != 7) return fail(reason, line.words[0] + usage);
    const std::wstring mode = RhinoScriptLower(line.words[4]), shape = RhinoScriptLower(line.words[5]);
    if ((mode != L"single" && mode != L"split") || (shape != L"flat" && shape != L"raised"))
        return fail(reason, line.words[0] + usage);
    double size[2] = {};
    if (!RhinoScriptNumbers(line, 2, 2, usage, size, reason)) return CRhinoCommand::failure;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!handler || !handler->opman) return fail(reason, line.words[0] + L": no operations manager");
    RopWorkspaceParams block{};
    block.width = size[0];
    block.length = size[1];
    block.resolution = 1;
    Rop* op = nullptr;
    if (Rop::Create(ROP_WORKSPACE, L"Probe", &block, nullptr, nullptr, nullptr, nullptr, &op) != KRT_OK)
        return fail(reason, line.words[0] + L": no project");
    int status = handler->opman->BuildWorkspace(op);
    if (status == KRT_OK && shape == L"raised") {
        GBuff* grid = op->grid;
        for (int i = 1; i + 1 < grid->nx; ++i)
            for (int j = 1; j + 1 < grid->ny; ++j) grid->heights[i * grid->ny + j] = 1.5f;
    }
    if (status == KRT_OK) status = handler->opman->BuildDisplayMesh(op, op);
    if (status == KRT_OK) {
        std::FILE* display = std::fopen(narrow(line.words[6].c_str()).c_str(), "w");
        const std::vector<double>& v = *op->workspace->meshVertices;
        const std::vector<int32_t>& t = *op->workspace->meshIndices;
        for (std::size_t f = 0; display && f + 2 < t.size(); f += 3) {
            for (int c = 0; c < 3; ++c)
                std::fprintf(display, "%.17g %.17g %.17g%s", v[3 * t[f + c]], v[3 * t[f + c] + 1],
                             v[3 * t[f + c] + 2], c < 2 ? " " : "\n");
        }
        if (display) std::fclose(display);
        const std::size_t before = doc.Objects().size();
        const bool answer = handler->dataBase->AddOperationMeshToDocument(op, mode == L"single");
        print("DbExport: project " + std::to_string(op->grid->nx) + " x " + std::to_string(op->grid->ny) + " nodes, " +
              std::to_string(t.size() / 3) + " triangles, answer " + (answer ? "true" : "false"));
        listExported(doc, before);
    }
    op->FreeData();
    std::free(op);
    if (status != KRT_OK) return fail(reason, line.words[0] + L": the project was not built (" + std::to_wstring(status) + L")");
    return CRhinoCommand::success;
}

CRhinoCommand::result dbExport(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    const std::wstring what = line.words.size() > 1 ? RhinoScriptLower(line.words[1]) : L"";
    if (what == L"curves") return dbExportCurves(line, doc, *db, reason);
    if (what == L"surface") return dbExportSurface(line, doc, *db, reason);
    if (what == L"project") return dbExportProject(line, doc, reason);
    return fail(reason, line.words[0] + L": \"curves\", \"surface\" or \"project\" wanted");
}

// ---- The list file ----

// DbListFile add FILE.zrn adds curves over the region file's traces; DbListFile write FILE writes the curve and
// mesh sections; DbListFile read FILE reads both and adds what they hold.
CRhinoCommand::result dbListFile(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    const std::wstring what = line.words.size() == 3 ? RhinoScriptLower(line.words[1]) : L"";
    const std::string path = line.words.size() == 3 ? narrow(line.words[2].c_str()) : "";
    if (what == L"add") {
        TraceNode* traces = nullptr;
        int duplicates = 0;
        const int status = RGNFILERead(line.words[2].c_str(), &traces, &duplicates);
        CObList* made = status == KRT_OK ? db->CreateCurves(traces) : nullptr;
        print("DbListFile: added " + std::to_string(made ? made->GetCount() : 0) + " curves, status " +
              std::to_string(status));
        delete made;
        // The curves own the traces now; the nodes remain.
        for (TraceNode* node = traces; node; node = node->next == traces ? nullptr : node->next) node->trace = nullptr;
        TRACEListFree(&traces);
        return CRhinoCommand::success;
    }
    const bool writing = what == L"write";
    if (!writing && what != L"read") return fail(reason, line.words[0] + L": DbListFile add|write|read <file>");
    std::FILE* file = std::fopen(path.c_str(), writing ? "wb" : "rb");
    if (!file) return fail(reason, line.words[0] + L": cannot open " + line.words[2]);
    FioModeScope mode(FIO_STDIO);
    if (writing) {
        const int curves = db->WriteCurveList(file);
        const int meshes = curves == KRT_OK ? db->WriteMeshList(file) : curves;
        std::fclose(file);
        print("DbListFile: write " + std::to_string(curves) + " " + std::to_string(meshes));
        return CRhinoCommand::success;
    }
    CObList* curves = nullptr;
    CObList* meshes = nullptr;
    const int curveStatus = db->ReadCurveList(file, CKdrDoc::GetInstance()->GetLayerList(), &curves);
    const int meshStatus =
        curveStatus == KRT_OK ? db->ReadMeshList(file, CKdrDoc::GetInstance()->GetLayerList(), &meshes) : curveStatus;
    std::fclose(file);
    print("DbListFile: read " + std::to_string(curveStatus) + " " + std::to_string(meshStatus) + ", " +
          std::to_string(curves ? curves->GetCount() : 0) + " curves, " +
          std::to_string(meshes ? meshes->GetCount() : 0) + " meshes");
    if (curves) db->AddCurves(curves);
    if (meshes) db->AddSurfaces(meshes);
    delete curves;
    delete meshes;
    return CRhinoCommand::success;
}

// ---- Work geometry ----

// The trace's host tag, when it has one.
const HostObjectRef* traceTag(const Trace* trace)
{
    return trace && trace->extra ? static_cast<const HostObjectRef*>(trace->extra->data) : nullptr;
}

void printTraces(TraceNode* first)
{
    int index = 0;
    for (TraceNode* node = first; node;) {
        Trace* trace = node->trace;
        const HostObjectRef* tag = traceTag(trace);
        print("trace " + std::to_string(index++) + " points " + std::to_string(trace ? LSTCount(trace) : 0) +
              (tag ? " host " + std::to_string(tag->serialNumber) + " part " + std::to_string(tag->partIndex) : ""));
        RNode* head = trace ? trace->head : nullptr;
        for (RNode* at = head; at;) {
            const TracePt* point = TRACEPointOf(at);
            print("point " + number(point->pos.x) + " " + number(point->pos.y) + " " + number(point->pos.z) +
                  (point->flags & TRACEPT_ARC_MID ? " mid" : ""));
            at = at->next == head ? nullptr : at->next;
        }
        node = node->next == first ? nullptr : node->next;
    }
}

// The chord tolerance the bridge's work curves were traced with (their first trace's tag); -1 without traces.
double workTolerance(const MDataBase& db)
{
    const HostObjectRef* tag =
        db.m_bridgeWorkCurves && db.m_bridgeWorkCurves->traces ? traceTag(db.m_bridgeWorkCurves->traces->trace)
                                                               : nullptr;
    return tag ? tag->meshTolerance : -1.0;
}

// DbWork [curves|surfaces] [POS...]: the work curves of the model objects at those positions (the caller's deep
// copies), point by point ("mid" marks an arc's middle point).
CRhinoCommand::result dbWork(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    bool curves = true;
    std::size_t first = 1;
    if (line.words.size() > 1 && !std::iswdigit(line.words[1][0])) {
        if (!groupOf(line, 1, &curves, reason)) return CRhinoCommand::failure;
        first = 2;
    }
    CObList objects(10);
    if (!objectsAt(line, first, *db, curves, &objects, reason)) return CRhinoCommand::failure;
    Ring* ring = nullptr;
    if (LSTCreate(static_cast<int>(sizeof(void*)), &ring) != 0) return fail(reason, line.words[0] + L": no memory");
    for (POSITION at = objects.GetHeadPosition(); at != nullptr;) {
        void* object = objects.GetNext(at);
        LSTAppend(ring, &object);
    }
    TraceNode* traces = nullptr;
    db->BuildWorkCurvesFromObjects(ring, &traces);
    LSTDestroy(&ring);
    int count = 0;
    for (TraceNode* node = traces; node; node = node->next == traces ? nullptr : node->next) ++count;
    print("DbWork: " + std::to_string(count) + " traces units " + std::to_string(db->m_unitFlag) + " tolerance " +
          number(workTolerance(*db)));
    printTraces(traces);
    for (TraceNode* node = nullptr; traces && LSTNodePop(&traces, &node) == 0;) {
        LSTDestroy(&node->trace);
        std::free(node);
    }
    return CRhinoCommand::success;
}

// DbWorkGeometry TOLERANCE [surfaces|curves|all] [selected|unselected|both]: builds the work geometry, then lists
// the bridge's work part and curves and every surface object holding a mesh.
CRhinoCommand::result dbWorkGeometry(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    double tolerance = 0.0;
    if (line.words.size() < 2 || !RhinoScriptNumber(line.words[0], line.words[1], &tolerance, reason))
        return fail(reason, line.words[0] + L": DbWorkGeometry TOLERANCE [surfaces|curves|all] [selected|unselected]");
    const std::wstring groups = line.words.size() > 2 ? RhinoScriptLower(line.words[2]) : L"all";
    const std::wstring which = line.words.size() > 3 ? RhinoScriptLower(line.words[3]) : L"both";
    const bool surfaces = groups != L"curves", curves = groups != L"surfaces";
    const bool selected = which != L"unselected", unselected = which != L"selected";
    db->BuildWorkGeometry(tolerance, surfaces && unselected, surfaces && selected, curves && unselected,
                          curves && selected);
    std::string text = "DbWorkGeometry: units " + std::to_string(db->m_unitFlag) + " part ";
    if (const PartGeom* part = db->m_bridgeWorkPart) {
        const Box& box = part->box;
        text += "box";
        for (double value : box.v) text += " " + number(value);
    } else {
        text += "none";
    }
    print(text + " curves " + std::to_string(GEOMOBJCountTraces(db->m_bridgeWorkCurves)) + " tolerance " +
          number(workTolerance(*db)));
    int position = 0;
    for (POSITION at = db->m_surfaceList.GetHeadPosition(); at != nullptr; ++position) {
        const MSurface* surface = dynamic_cast<const MSurface*>(static_cast<MObject*>(db->m_surfaceList.GetNext(at)));
        const Mesh* mesh = surface ? surface->GetKernelObject() : nullptr;
        const HostObjectRef* ref = surface ? surface->GetHostObjectRef() : nullptr;
        if (!mesh) continue;
        print("mesh " + std::to_string(position) + " triangles " + std::to_string(mesh->trianglecount) +
              " tolerance " + (ref ? number(ref->meshTolerance) : "-") + " part " +
              (ref ? std::to_string(ref->partIndex) : "-") + " host " +
              (ref ? std::to_string(ref->serialNumber) : "-"));
    }
    return CRhinoCommand::success;
}

// ---- Commands ----

class ProbePlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C5D"); }
    const wchar_t* PlugInName() const override { return L"KestrovaDatabaseProbe"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        theWatcher.Register();
        return CRhinoUtilityPlugIn::OnLoadPlugIn();
    }
    void OnUnloadPlugIn() override
    {
        theWatcher.UnRegister();
        // The database frees no model object it still lists: they go first.
        resetModel();
        CKestrovaCmdHandler::ReleaseInstance();
    }
};

ProbePlugIn thePlugIn;

// The verbs: one command each.
CRhinoScriptedCommand theCommands[] = {
    {L"DbLoad", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C01", dbLoad},
    {L"DbAdd", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C02", dbAdd},
    {L"DbList", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C03", dbList},
    {L"DbFind", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C04", dbFind},
    {L"DbSelect", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C05", dbSelect},
    {L"DbHighlight", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C06", dbHighlight},
    {L"DbFrame", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C07", dbFrame},
    {L"DbPhantom", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C08", dbPhantom},
    {L"DbUndoRecording", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C09", dbUndoRecording},
    {L"DbView", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0A", dbView},
    {L"DbWatch", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0B", dbWatch},
    {L"DbSweep", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0C", dbSweep},
    {L"DbRails", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0D", dbRails},
    {L"DbBrep", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0E", dbBrep},
    {L"DbExport", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C0F", dbExport},
    {L"DbListFile", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C10", dbListFile},
    {L"DbWork", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C11", dbWork},
    {L"DbWorkGeometry", "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C12", dbWorkGeometry},
};

} // namespace
