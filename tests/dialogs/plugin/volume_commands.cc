// The interactive puff and sweep commands in the sheet test plug-in: nothing in the plug-in constructs them, so
// these commands do, and verbs look at what they built.
//
//   TestPuffCmd                  a new CPuffVectorCmd(0); the previous test command (and its clone) deleted first
//   TestSweepCmd                 a new CSweptVolumeCmd(); likewise
//   volumecmd puff|sweep <v>     a new CPuffVectorCmd() (the default constructor, without a page) or
//                                CSweptVolumeCmd(v); likewise
//   volumecmd probe              "volumecmd: <kind> value <v> sheet open|none title <t>" for the command and its
//                                clone ("volumeclone: ..."), and "sheets: N", the windows "Shape the Profile"
//   volumecmd clone|delete       the command cloned (the clone kept); the command and its clone deleted
//   meshprobe x y ...            "meshes: N", "mesh: <vertices> <faces> box x0 y0 z0 x1 y1 z1" per host mesh and
//                                "height x y: z" (the highest face over the point of any mesh; "none")
//   volumeref puff <shape> <H> <R> <max> <smoothing|-1> <serials> x y ...
//   volumeref sweep <section> <first.x> <first.z> <second.x> <second.z> <fill> <serials> x y ...
//                                the kernel builders run straight on the curves of those host serials (comma
//                                separated) over the grid the commands use: "ref x y: z mesh m", z the height of
//                                the node nearest (x, y) and m the document's meshes' height over that node

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "dialogs/VolumeCmds.h"
#include "framework/KdrDoc.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ReliefObject.h"

namespace {

std::unique_ptr<CVolumeCmd> command, clone;

void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The test command becomes `made` (null: none); the previous one and its clone are deleted.
void Replace(CVolumeCmd* made)
{
    clone.reset();
    command.reset(made);
}

class CommandTestPuffCmd : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E2C47-91D3-4A8E-B6F2-641000000001"); }
    const wchar_t* EnglishCommandName() override { return L"TestPuffCmd"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        Replace(new CPuffVectorCmd(0));
        return success;
    }
};
CommandTestPuffCmd thePuffCmd;

class CommandTestSweepCmd : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E2C47-91D3-4A8E-B6F2-641000000002"); }
    const wchar_t* EnglishCommandName() override { return L"TestSweepCmd"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        Replace(new CSweptVolumeCmd);
        return success;
    }
};
CommandTestSweepCmd theSweepCmd;

std::string Describe(const CVolumeCmd& made)
{
    int value = 0;
    if (const auto* puff = dynamic_cast<const CPuffVectorCmd*>(&made)) value = puff->GetValue();
    if (const auto* sweep = dynamic_cast<const CSweptVolumeCmd*>(&made)) value = sweep->GetValue();
    std::string title;
    for (int i = 0; i < made.GetTitle().GetLength(); ++i) title += static_cast<char>(made.GetTitle()[i]);
    return std::string(dynamic_cast<const CPuffVectorCmd*>(&made) ? "puff" : "sweep") + " value " +
           std::to_string(value) + " sheet " + (made.GetSheet() != nullptr ? "open" : "none") + " title " + title;
}

bool VolumeCmd(const ScriptLine& line, std::wstring* reason)
{
    const std::wstring what = line.words.size() > 1 ? line.words[1] : L"";
    if (what == L"probe") {
        Print("volumecmd: " + (command ? Describe(*command) : std::string("none")));
        if (clone) Print("volumeclone: " + Describe(*clone));
        int sheets = 0;
        ::EnumWindows(
            [](HWND window, LPARAM count) -> BOOL {
                wchar_t text[64] = {};
                ::GetWindowTextW(window, text, 64);
                if (std::wstring(text) == L"Shape the Profile") ++*reinterpret_cast<int*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&sheets));
        Print("sheets: " + std::to_string(sheets));
        return true;
    }
    if (what == L"puff") {
        Replace(new CPuffVectorCmd);
        return true;
    }
    if (what == L"sweep" && line.words.size() > 2) {
        Replace(new CSweptVolumeCmd(std::stoi(line.words[2])));
        return true;
    }
    if (what == L"clone" && command) {
        clone.reset(static_cast<CVolumeCmd*>(command->Clone()));
        return true;
    }
    if (what == L"delete") {
        Replace(nullptr);
        return true;
    }
    *reason = L"volumecmd puff|sweep <value>|probe|clone|delete";
    return false;
}

// The height of the mesh's faces over (x, y): the highest, or false when none lies over it.
bool HeightAt(const ON_Mesh& mesh, double x, double y, double* z)
{
    bool found = false;
    for (const ON_MeshFace& face : mesh.m_F) {
        const ON_3fPoint& a = mesh.m_V[static_cast<std::size_t>(face.vi[0])];
        const ON_3fPoint& b = mesh.m_V[static_cast<std::size_t>(face.vi[1])];
        const ON_3fPoint& c = mesh.m_V[static_cast<std::size_t>(face.vi[2])];
        const double det = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                           (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
        if (std::fabs(det) < 1e-18) continue;
        const double u =
            ((x - a.x) * (static_cast<double>(c.y) - a.y) - (static_cast<double>(c.x) - a.x) * (y - a.y)) / det;
        const double v =
            ((static_cast<double>(b.x) - a.x) * (y - a.y) - (x - a.x) * (static_cast<double>(b.y) - a.y)) / det;
        if (u < -1e-6 || v < -1e-6 || u + v > 1.0 + 1e-6) continue;
        const double h = a.z + u * (static_cast<double>(b.z) - a.z) + v * (static_cast<double>(c.z) - a.z);
        if (!found || h > *z) *z = h;
        found = true;
    }
    return found;
}

// The host document's meshes.
std::vector<const ON_Mesh*> HostMeshes()
{
    std::vector<const ON_Mesh*> meshes;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return meshes;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next())
        if (const auto* host = dynamic_cast<const CRhinoMeshObject*>(object); host != nullptr && host->Mesh())
            meshes.push_back(host->Mesh());
    return meshes;
}

// The highest height of the document's meshes over (x, y) as text, "none" where no face lies over it.
std::string MeshHeight(double x, double y)
{
    double best = 0.0;
    bool found = false;
    for (const ON_Mesh* mesh : HostMeshes()) {
        double z = 0.0;
        if (!HeightAt(*mesh, x, y, &z)) continue;
        if (!found || z > best) best = z;
        found = true;
    }
    return found ? Number(best) : std::string("none");
}

bool MeshProbe(const ScriptLine& line, std::wstring*)
{
    const std::vector<const ON_Mesh*> meshes = HostMeshes();
    Print("meshes: " + std::to_string(meshes.size()));
    for (const ON_Mesh* mesh : meshes) {
        double lo[3] = {}, hi[3] = {};
        mesh->GetBBox(lo, hi);
        Print("mesh: " + std::to_string(mesh->m_V.size()) + " " + std::to_string(mesh->m_F.size()) + " box " +
              Number(lo[0]) + " " + Number(lo[1]) + " " + Number(lo[2]) + " " + Number(hi[0]) + " " + Number(hi[1]) +
              " " + Number(hi[2]));
    }
    for (std::size_t i = 1; i + 1 < line.words.size(); i += 2) {
        const double x = std::stod(line.words[i]), y = std::stod(line.words[i + 1]);
        Print("height " + Number(x) + " " + Number(y) + ": " + MeshHeight(x, y));
    }
    return true;
}

// The model curves of the host serials ("3,1"), converted to kernel traces as the operations convert them.
TraceNode* TracesOf(const std::wstring& serials)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    CObList objects;
    std::size_t from = 0;
    while (db != nullptr && from < serials.size()) {
        std::size_t comma = serials.find(L',', from);
        if (comma == std::wstring::npos) comma = serials.size();
        const int serial = std::stoi(serials.substr(from, comma - from));
        for (POSITION at = db->m_curveList.GetHeadPosition(); at != nullptr;) {
            auto* object = static_cast<MObject*>(db->m_curveList.GetNext(at));
            const HostObjectRef* ref = object != nullptr ? object->GetHostObjectRef() : nullptr;
            if (ref != nullptr && ref->serialNumber == serial) objects.AddTail(object);
        }
        from = comma + 1;
    }
    TraceNode* traces = nullptr;
    if (!objects.IsEmpty()) CKdrDoc::GetInstance()->BuildWorkCurvesFromList(&objects, &traces);
    return traces;
}

bool VolumeRef(const ScriptLine& line, std::wstring* reason)
{
    const bool puff = line.words.size() > 1 && line.words[1] == L"puff";
    const std::size_t serialsAt = puff ? 7 : 8;
    if (line.words.size() <= serialsAt) {
        *reason = L"volumeref puff|sweep <values> <serials> x y ...";
        return false;
    }
    auto word = [&](std::size_t i) { return std::stod(line.words[i]); };
    TraceNode* traces = TracesOf(line.words[serialsAt]);
    Box box;
    BOXInit(&box);
    GBuff* grid = nullptr;
    Csys frame{};
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1.0;
    int status = traces != nullptr ? TRACEListGetBox(traces, &box) : KRT_ERR_EMPTY;
    if (puff) {
        if (status == KRT_OK) status = GBUFFBuildBoxBuff(&box, Point3{0.0, 0.0, 0.0}, 0.01, 0.01, &grid);
        if (status == KRT_OK)
            status =
                RELIEFBuildPuff(grid, traces, nullptr, static_cast<int>(word(2)), 0, word(4), word(3), &frame, word(5));
        if (status == KRT_OK && word(6) >= 0) status = CReliefObject::SmoothHeightGrid(grid, static_cast<int>(word(6)));
    } else {
        const double A[3] = {word(3), 0.0, word(4)}, B[3] = {word(5), 0.0, word(6)};
        const double margin = 2.0 * B[2];
        if (status == KRT_OK) status = GBUFFBuildBoxBuff(&box, Point3{margin, margin, 0.0}, 0.0001, 0.01, &grid);
        const int section = static_cast<int>(word(2)), fill = static_cast<int>(word(7));
        if (status == KRT_OK)
            status = fill != 0 ? RELIEFBuildSweep(grid, traces, &frame, A, B, section, 0, fill)
                               : RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, grid, &traces, &frame, A, B, section, 0, 0);
    }
    Print("ref status: " + std::to_string(status));
    for (std::size_t i = serialsAt + 1; status == KRT_OK && i + 1 < line.words.size(); i += 2) {
        const double x = word(i), y = word(i + 1);
        const int ni = static_cast<int>(std::lround((x - grid->range[0]) / grid->dx));
        const int nj = static_cast<int>(std::lround((y - grid->range[2]) / grid->dy));
        if (ni < 0 || ni >= grid->nx || nj < 0 || nj >= grid->ny) {
            Print("ref " + Number(x) + " " + Number(y) + ": none");
            continue;
        }
        const double nodeX = grid->range[0] + ni * grid->dx, nodeY = grid->range[2] + nj * grid->dy;
        Print("ref " + Number(x) + " " + Number(y) + ": " +
              Number(grid->heights[static_cast<std::size_t>(ni) * grid->ny + nj]) + " mesh " +
              MeshHeight(nodeX, nodeY));
    }
    GBUFFFree(&grid);
    TRACEListFree(&traces);
    return true;
}

struct VolumeVerbs {
    VolumeVerbs()
    {
        ScriptAddVerb(L"volumecmd", VolumeCmd, false);
        ScriptAddVerb(L"meshprobe", MeshProbe, false);
        ScriptAddVerb(L"volumeref", VolumeRef, false);
    }
} theVolumeVerbs;

} // namespace
