// A plug-in library for the command framework's tests in the host: commands
// that set up linked model curves, open a parent window and run the dialog
// input commands on it, and print what results, so that host scripts drive
// the commands with the getter lines (`point`, `rect`, `pick`, `cancel`).
//
//   CmdImport                       every host object made model objects (the curve list, linked 8, 1 each)
//   CmdLink SERIAL FIRST COUNT KIND rewrites the host object's link
//   CmdInput point|rect|pick N [delete] [noparent]
//                                   a parent window "Parent", then the input command made on it and its input
//                                   asked N times; with `delete` the parent deletes the command in the WM_SIZE of
//                                   the first restore (then N is 1); with `noparent` the command has no parent
//   CmdUse POS                      a sweep operation whose rail is the model curve at POS
//   CmdAddDelete [setup]            an add-delete command adding two new model curves (appended to the curve list)
//                                   and deleting the model curve at position 0 (the user is asked when an
//                                   operation uses it); its undo record files the adds and, when the curve's host
//                                   object went, the delete; the command is pushed on the plug-in's history. The
//                                   host's Undo and Redo undo and redo the history and the record. With `setup`
//                                   the command is made without lists and Setup's answer printed ("setup true").
//
// Output lines:
//   size TYPE                         the parent's WM_SIZE (1 minimised, 0 restored)
//   made                              the command is constructed
//   deleted                           the parent deleted the command
//   point RESULT X Y Z                after GetPoint: its result and the command's point (%.17g)
//   rect RESULT X Y Z X Y Z X Y Z X Y Z   after GetRectangle: its result and the four corners
//   pick null | pick none | pick C0,C1,...  after GetObjects: the model curves' positions in the curve list
//   states S0 S1 S2 undo U history N,M    the model states of the curves filed (adds first, then the delete), the
//                                   command's undo state and the history's stack counts
//   event begin|end NAME [RESULT]; event add|delete|undelete SERIAL     the host's events

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/CMObList.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MObject.h"
#include "framework/DlgInputCmd.h"
#include "framework/ObjAddDelete.h"
#include "framework/UndoRedoHistory.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/afxwin.h"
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

void print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

MDataBase* modelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->GetModelDataBase() : nullptr;
}

// Empties the model database: the database frees no object it still lists, so they go here.
void resetModel()
{
    MDataBase* db = modelDataBase();
    if (!db) return;
    db->ResetContents(true);
    std::vector<CObject*> objects;
    for (CMObList* list : {&db->m_curveList, &db->m_surfaceList, &db->m_otherList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
    for (CMObList* list :
         {&db->m_curveList, &db->m_surfaceList, &db->m_otherList, &db->m_deletedCurveList, &db->m_deletedSurfaceList,
          &db->m_deletedOtherList, &db->m_curveSelection, &db->m_surfaceSelection, &db->m_otherSelection})
        list->RemoveAll();
    for (CObject* object : objects) delete object;
}

// The object's position in the curve list, -1 when it is not there.
int curvePosition(const MDataBase& db, const CObject* object)
{
    int position = 0;
    for (POSITION at = db.m_curveList.GetHeadPosition(); at != nullptr; ++position)
        if (db.m_curveList.GetNext(at) == object) return position;
    return -1;
}

bool integer(const ScriptLine& line, std::size_t index, int* value, std::wstring* reason)
{
    double number = 0.0;
    if (index >= line.words.size()) {
        *reason = line.words[0] + L": too few words";
        return false;
    }
    if (!RhinoScriptNumber(line.words[0], line.words[index], &number, reason)) return false;
    *value = static_cast<int>(number);
    return true;
}

// ---- Model set-up ----

CRhinoCommand::result cmdImport(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    std::vector<CRhinoObject*> hosts;
    for (CRhinoObject* host = it.First(); host; host = it.Next()) hosts.push_back(host);
    CObList made(10);
    for (CRhinoObject* host : hosts) db->AddHostObject(host, &made);
    print("imported " + std::to_string(made.GetCount()));
    return CRhinoCommand::success;
}

CRhinoCommand::result cmdLink(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    int serial = 0, first = 0, count = 0, kind = 0;
    if (!integer(line, 1, &serial, reason) || !integer(line, 2, &first, reason) || !integer(line, 3, &count, reason) ||
        !integer(line, 4, &kind, reason))
        return CRhinoCommand::failure;
    CRhinoObject* host = doc.LookupObjectByRuntimeSerialNumber(static_cast<unsigned int>(serial));
    if (!host || !db->SetHostObjectLink(host, first, count, kind)) return fail(reason, line.words[0] + L": no link");
    return CRhinoCommand::success;
}

// ---- The input commands ----

CCommand* theInputCommand = nullptr; // the command the parent may delete

// A top-level window standing for a sheet: it prints its WM_SIZE and, when asked, deletes the input command
// inside the first restore, as a page may.
class ParentWindow : public CWnd {
public:
    bool deleteOnRestore = false;
    bool tracing = false; // from the window's creation on

protected:
    void OnSize(UINT type, int, int)
    {
        if (!tracing) return;
        print("size " + std::to_string(type));
        if (type == SIZE_RESTORED && deleteOnRestore && theInputCommand) {
            delete theInputCommand;
            theInputCommand = nullptr;
            print("deleted");
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWindow, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

std::string pickText(const CObList* objects)
{
    if (!objects) return "pick null";
    if (objects->IsEmpty()) return "pick none";
    MDataBase* db = modelDataBase();
    std::string text = "pick ";
    bool first = true;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        const CObject* object = objects->GetNext(at);
        text += (first ? "" : ",") + std::to_string(db ? curvePosition(*db, object) : -1);
        first = false;
    }
    return text;
}

CRhinoCommand::result cmdInput(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    const std::wstring usage = line.words[0] + L": CmdInput point|rect|pick N [delete] [noparent]";
    if (line.words.size() < 3) return fail(reason, usage);
    const std::wstring kind = RhinoScriptLower(line.words[1]);
    int times = 0;
    if (!integer(line, 2, &times, reason)) return CRhinoCommand::failure;
    bool deleting = false, parentless = false;
    for (std::size_t i = 3; i < line.words.size(); ++i) {
        const std::wstring word = RhinoScriptLower(line.words[i]);
        if (word == L"delete")
            deleting = true;
        else if (word == L"noparent")
            parentless = true;
        else
            return fail(reason, usage);
    }
    if (kind != L"point" && kind != L"rect" && kind != L"pick") return fail(reason, usage);

    ParentWindow parent;
    if (!parent.CreateEx(0, AfxRegisterWndClass(0), L"Parent", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                         nullptr))
        return fail(reason, line.words[0] + L": no parent window");
    parent.deleteOnRestore = deleting;
    parent.tracing = true;
    CWnd* owner = parentless ? nullptr : &parent;

    CDlgPtInputCmd* pointCommand = nullptr;
    CDlgRectInputCmd* rectCommand = nullptr;
    CDlgSingleSelectCmd* pickCommand = nullptr;
    if (kind == L"point")
        theInputCommand = pointCommand = new CDlgPtInputCmd(0, owner);
    else if (kind == L"rect")
        theInputCommand = rectCommand = new CDlgRectInputCmd(0, owner);
    else
        theInputCommand = pickCommand = new CDlgSingleSelectCmd(0, owner);
    print("made");

    for (int i = 0; i < times; ++i) {
        if (pointCommand) {
            const CRhinoCommand::result result = pointCommand->GetPoint();
            std::string text = "point " + std::to_string(result);
            if (theInputCommand) {
                const ON_3dPoint& point = pointCommand->GetPickedPoint();
                text += " " + number(point.x) + " " + number(point.y) + " " + number(point.z);
            }
            print(text);
        } else if (rectCommand) {
            const CRhinoCommand::result result = rectCommand->GetRectangle();
            std::string text = "rect " + std::to_string(result);
            if (theInputCommand) {
                double corners[4][3];
                rectCommand->GetCorners(corners[0], corners[1], corners[2], corners[3]);
                for (const auto& corner : corners)
                    for (double value : corner) text += " " + number(value);
            }
            print(text);
        } else {
            std::unique_ptr<CObList> objects(pickCommand->GetObjects());
            print(pickText(objects.get()));
        }
        if (!theInputCommand) break;
    }
    delete theInputCommand;
    theInputCommand = nullptr;
    parent.DestroyWindow();
    return CRhinoCommand::success;
}

// ---- The add-delete command and the undo round trip ----

UndoRedoHistory* theHistory = nullptr;                   // owns the commands pushed
std::vector<std::unique_ptr<UndoRedoObject>> theRecords; // the records the commands' processors list
CObjAddDelete* theLatest = nullptr;                      // the latest command pushed; the history's
std::vector<MObject*> theFiled;                          // the latest record's objects: adds, then the delete

void printStates()
{
    std::string text = "states";
    for (const MObject* object : theFiled) text += " " + std::to_string(object->GetState());
    text += " undo " + std::to_string(theLatest ? theLatest->GetUndoState() : 0);
    text += " history " + std::to_string(theHistory->GetUndoStackCount()) + "," +
            std::to_string(theHistory->GetRedoStackCount());
    print(text);
}

// A new model curve over a trace from (x, 0, 0) to (x + 1, 0, 0), added to the curve list.
MCurve* newCurve(MDataBase& db, double x)
{
    Trace* trace = nullptr;
    if (LSTCreate(static_cast<int>(sizeof(TracePt)), &trace) != 0) return nullptr;
    for (double at : {x, x + 1.0}) {
        TracePt point{};
        point.pos = {at, 0.0, 0.0};
        LSTAppend(trace, &point);
    }
    MCurve* curve = new MCurve(trace, &db);
    db.AddCurve(curve);
    return curve;
}

MObject* curveAt(MDataBase& db, int position)
{
    POSITION at = db.m_curveList.FindIndex(position);
    return at ? static_cast<MObject*>(db.m_curveList.GetAt(at)) : nullptr;
}

CRhinoCommand::result cmdUse(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!db || !handler) return fail(reason, line.words[0] + L": no model database");
    int position = 0;
    if (!integer(line, 1, &position, reason)) return CRhinoCommand::failure;
    MObject* curve = curveAt(*db, position);
    if (!curve) return fail(reason, line.words[0] + L": no curve there");
    Rop* sweep = nullptr;
    if (Rop::Create(ROP_SWEEP, L"Sweep", nullptr, nullptr, nullptr, nullptr, nullptr, &sweep) != 0)
        return fail(reason, line.words[0] + L": no operation");
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    LSTCreate(static_cast<int>(sizeof(MObject*)), &sweep->sweep->rails->objects);
    LSTAppend(sweep->sweep->rails->objects, &curve);
    if (handler->opman->AddOperation(sweep) != 0) return fail(reason, line.words[0] + L": not added");
    return CRhinoCommand::success;
}

CRhinoCommand::result cmdAddDelete(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    MDataBase* db = modelDataBase();
    if (!db) return fail(reason, line.words[0] + L": no model database");
    MObject* doomed = curveAt(*db, 0);
    if (!doomed) return fail(reason, line.words[0] + L": no curve to delete");
    CObList added(10), deleted(10);
    for (double x : {10.0, 12.0}) added.AddTail(newCurve(*db, x));
    deleted.AddTail(doomed);
    ON_UUID doomedId = ON_nil_uuid;
    db->GetHostObjectUuid(doomed, &doomedId);
    // A deleted object keeps its place in the document's table: the pointer stays good.
    const CRhinoObject* host = doc.LookupObject(doomedId);

    // With `setup` the command is made empty and set up afterwards, so that Setup's answer can be printed.
    const bool explicitSetup = line.words.size() > 1 && RhinoScriptLower(line.words[1]) == L"setup";
    CObjAddDelete* command = new CObjAddDelete(explicitSetup ? nullptr : &added, explicitSetup ? nullptr : &deleted);
    if (explicitSetup) print(std::string("setup ") + (command->Setup(&added, &deleted) ? "true" : "false"));
    // The record of what the command did: the adds, and the delete when its host object went.
    auto record = std::make_unique<UndoRedoObject>();
    theFiled.clear();
    for (POSITION at = added.GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(added.GetNext(at));
        record->AddObject(object, UNDO_FILE_ADDED_TOO);
        theFiled.push_back(object);
    }
    if (host && host->IsDeleted()) {
        record->AddObject(doomed, UNDO_FILE_DELETED_TOO);
        theFiled.push_back(doomed);
    }
    command->AddRecord(record.get());
    theRecords.push_back(std::move(record));
    theHistory->Push(command);
    theLatest = command;
    printStates();
    return CRhinoCommand::success;
}

// The host's Undo and Redo of the command undo and redo it in the history and its record.
void followHost(const std::string& name)
{
    if (!theLatest) return;
    if (name == "Undo" && theHistory->Undo())
        theLatest->GetLastRecord()->Undo();
    else if (name == "Redo" && theHistory->Redo())
        theLatest->GetLastRecord()->Redo();
    else
        return;
    printStates();
}

// ---- Events ----

class EventPrinter : public CRhinoEventWatcher {
public:
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext&) override
    {
        print("event begin " + name(command));
    }
    void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext&, CRhinoCommand::result result) override
    {
        print("event end " + name(command) + " " + std::to_string(result));
        if (result == CRhinoCommand::success) followHost(name(command));
    }
    void OnAddObject(CRhinoDoc&, CRhinoObject& object) override { serial("add", object); }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& object) override { serial("delete", object); }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& object) override { serial("undelete", object); }

private:
    static std::string name(const CRhinoCommand& command)
    {
        std::string text;
        for (const wchar_t* at = const_cast<CRhinoCommand&>(command).EnglishCommandName(); at && *at; ++at)
            text += *at < 128 ? static_cast<char>(*at) : '?';
        return text;
    }
    static void serial(const char* what, const CRhinoObject& object)
    {
        print(std::string("event ") + what + " " + std::to_string(object.RuntimeSerialNumber()));
    }
};

EventPrinter theEvents;

// ---- Commands ----

class CommandPlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("5B1C9E2A-7D34-4F8B-9A61-680000000000"); }
    const wchar_t* PlugInName() const override { return L"KestrovaCommandTests"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        theEvents.Register();
        theHistory = new UndoRedoHistory();
        return CRhinoUtilityPlugIn::OnLoadPlugIn();
    }
    void OnUnloadPlugIn() override
    {
        theEvents.UnRegister();
        // The history deletes its commands, which keep no model object; then the records, then the model.
        delete theHistory;
        theHistory = nullptr;
        theLatest = nullptr;
        theRecords.clear();
        theFiled.clear();
        resetModel();
        CKestrovaCmdHandler::ReleaseInstance();
    }
};

CommandPlugIn thePlugIn;

CRhinoScriptedCommand theCommands[] = {
    {L"CmdImport", "5B1C9E2A-7D34-4F8B-9A61-680000000001", cmdImport},
    {L"CmdLink", "5B1C9E2A-7D34-4F8B-9A61-680000000002", cmdLink},
    {L"CmdInput", "5B1C9E2A-7D34-4F8B-9A61-680000000003", cmdInput},
    {L"CmdUse", "5B1C9E2A-7D34-4F8B-9A61-680000000004", cmdUse},
    {L"CmdAddDelete", "5B1C9E2A-7D34-4F8B-9A61-680000000005", cmdAddDelete},
};

} // namespace
