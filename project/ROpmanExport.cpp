// The export of the current operations into the host document.
//
// The export runs on the export dialog's worker. There it only computes: the
// decimated meshes and the list of what to add, in operation order. The
// adding (curves, meshes, the "nothing to export" message), the end of the
// kernel operation and the redraw run on the interface thread once the worker
// has been joined, and not at all when the export was aborted. Called on the
// interface thread itself, the same steps run at once.
//
// Beside it, a dump of what the decimator is given, for looking into a
// decimation that went wrong.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "MFCExtensions/CWorkerDialog.h"
#include "database/CMObList.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "decimation/MeshDecimator.h"
#include "framework/KdrDoc.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/local_time.h"
#include "platform/win32/temp_path.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

constexpr UINT MESSAGE_NOTHING_TO_EXPORT = 62647;
constexpr UINT MESSAGE_NOT_GENERATED = 62651;
constexpr double ZERO_HEIGHT = 1e-14;

// One thing the interface thread does, in operation order.
struct ExportStep {
    enum Kind { nothing, curves, displayMesh, triangles, failed, notGenerated } kind = nothing;
    Rop* op = nullptr;          // curves: the tracing; displayMesh, notGenerated: the project; borrowed
    bool singleMesh = false;    // displayMesh: with its base
    std::vector<double> vertices; // triangles: three doubles a vertex
    std::vector<int> indices;     // triangles: three a triangle
    int status = 0;               // failed: the decimator's status, or KRT_ERR_MEMORY_SHARE
    // failed by the memory share: what the export needed, what was left, the advice and the size it names, and
    // what of the rest was kept for Undo
    uint64_t needed = 0, left = 0, alternative = 0, kept = 0;
    int advice = KRT_ADVICE_EXPORT;
};

// The mask of the grid being decimated: 1 for every node with the single-mesh setting, else 1 for its raised nodes
// (|z| > 1e-14). Both passes take the same mask: the decimator's part flag picks the relief or the base.
std::vector<int> MaskOf(const GBuff& grid, bool singleMesh)
{
    std::vector<int> mask(static_cast<std::size_t>(grid.nx) * static_cast<std::size_t>(grid.ny), 1);
    if (singleMesh) return mask;
    for (int k = 0; k < grid.nx * grid.ny; ++k) {
        mask[static_cast<std::size_t>(k)] = std::fabs(static_cast<double>(grid.heights[k])) > ZERO_HEIGHT ? 1 : 0;
    }
    return mask;
}

// True for an operation computed since it was made or read, with a grid to export.
bool Generated(const Rop& op) { return op.computed != 0 && op.grid != nullptr; }

// Tells the user that the project must be generated before it can be exported, naming it.
void ShowNotGenerated(const Rop& project)
{
    CString format;
    if (!format.LoadString(MESSAGE_NOT_GENERATED)) return;
    std::wstring text(format.GetString());
    const std::size_t at = text.find(L"%1");
    if (at != std::wstring::npos) text.replace(at, 2, project.name);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, MESSAGE_NOT_GENERATED);
}

} // namespace

int CROpman::ExportToRhino()
{
    if (handler == nullptr || handler->currentOps == nullptr) return KRT_OK;
    // On the export dialog's worker the ledger is the one its interface thread brought up to date before.
    CWorkerDialog* worker = CWorkerDialog::OfCallingWorker();
    if (worker == nullptr) HoldProjectMemory();
    Ring* current = handler->currentOps;
    const bool singleMesh = handler->meshSingle != 0;
    const bool decimate = handler->decimateCheck != 0;
    auto steps = std::make_shared<std::vector<ExportStep>>();
    if (LSTCount(current) == 0) steps->push_back({});
    RNode* node = current->head;
    for (int n = LSTCount(current); n > 0 && !KRTIsAborted(); --n, node = node->next) {
        Rop* op = RopFromNode(node);
        KRTStepProgress();
        ExportStep step;
        if (op == nullptr) {
            steps->push_back(step);
            continue;
        }
        if (op->type == ROP_RASTER_TO_VECTOR) {
            if (op->traces != nullptr && TRACEListCount(op->traces) > 0) step.kind = ExportStep::curves;
            step.op = op;
            steps->push_back(step);
            continue;
        }
        Rop* project = FindProject(op);
        if (project == nullptr || project->workspace == nullptr) continue;
        if (!Generated(*op) || !Generated(*project)) {
            // Read from a document and not computed since: there is nothing to export until it is generated.
            const bool told = std::any_of(steps->begin(), steps->end(), [project](const ExportStep& s) {
                return s.kind == ExportStep::notGenerated && s.op == project;
            });
            if (!told) {
                ExportStep notGenerated;
                notGenerated.kind = ExportStep::notGenerated;
                notGenerated.op = project;
                steps->push_back(std::move(notGenerated));
            }
            continue;
        }
        // The export takes its meshes beside what the projects hold; refused, it says whether one without
        // decimation would fit.
        const uint64_t nodes = uint64_t(op->grid->nx) * uint64_t(op->grid->ny);
        const uint64_t plain = nodes * RELIEF_EXPORT_BYTES_PER_NODE;
        const int memory = KRTCheckMemory(decimate ? nodes * RELIEF_DECIMATION_BYTES_PER_NODE : plain);
        if (memory != KRT_OK) {
            ExportStep refused;
            refused.kind = ExportStep::failed;
            refused.status = memory;
            refused.needed = KRTLastRefusedBytes();
            refused.left = KRTLastRefusedLeft();
            refused.kept = KRTLastRefusedKept();
            // The plain export's own check would let Undo's steps go for it: it fits in what they hold too.
            if (decimate && plain <= refused.left + refused.kept) {
                refused.advice = KRT_ADVICE_NO_DECIMATION;
                refused.alternative = plain;
            }
            steps->push_back(std::move(refused));
            continue;
        }
        if (!decimate) {
            for (int k = 0; k < 30; ++k) KRTStepProgress();
            step.kind = ExportStep::displayMesh;
            step.op = project;
            step.singleMesh = singleMesh;
            steps->push_back(std::move(step));
            continue;
        }
        // The project as the views show it, every operation of it combined, as the display mesh exports it.
        const GBuff& grid = *project->grid;
        if (grid.heights == nullptr) continue;
        for (int pass = 0; pass < (singleMesh ? 1 : 2) && !KRTIsAborted(); ++pass) {
            const std::vector<int> mask = MaskOf(grid, singleMesh);
            CMeshDecimator decimator(handler->decimateAspectRatio, handler->decimateLimitingLength,
                                     handler->decimateChordalDeviation, pass == 0);
            for (int k = 0; k < 15; ++k) KRTStepProgress();
            const int status = decimator.DecimateGrid(
                grid.cell, grid.heights, mask.data(), grid.nx, grid.ny, grid.range[0], grid.range[2],
                grid.range[4], grid.range[1], grid.range[3], grid.range[5], [] { return KRTIsAborted() != 0; });
            KRTStepProgress();
            ExportStep part;
            if (status != KRT_OK) {
                part.kind = ExportStep::failed;
                part.status = status;
                steps->push_back(std::move(part));
                break;
            }
            part.kind = ExportStep::triangles;
            part.vertices.resize(static_cast<std::size_t>(decimator.GetVertexCount()) * 3);
            part.indices.resize(static_cast<std::size_t>(decimator.GetTriangleCount()) * 3);
            decimator.GetVertices(part.vertices.data());
            decimator.GetTriangleIndices(part.indices.data());
            KRTStepProgress();
            if (!part.indices.empty()) steps->push_back(std::move(part));
        }
    }

    CKestrovaCmdHandler* owner = handler;
    auto add = [steps, owner](bool cancelled) {
        // The objects the export adds are recorded by the plug-in's watcher and handed to the browser together
        // at the end, as a host command's are.
        CCommandEventWatcher* watcher = nullptr;
        if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) watcher = &plugIn->m_eventWatcher;
        if (!cancelled) {
            if (watcher != nullptr) watcher->StartRecording();
            // Everything one export adds is one step of the host's undo, as a host command's additions are: an Undo
            // right after it takes back the export and nothing before it. Inside a command, the command's step
            // holds it.
            CRhinoDoc* document = RhinoApp().ActiveDoc();
            const unsigned int undoRecord = document != nullptr ? document->BeginUndoRecord(L"Export to Rhino") : 0;
            MDataBase* db = owner->GetModelDataBase();
            for (ExportStep& step : *steps) {
                switch (step.kind) {
                case ExportStep::nothing:
                    AfxMessageBox(MESSAGE_NOTHING_TO_EXPORT, MB_OK);
                    break;
                case ExportStep::curves: {
                    CMObList curves;
                    ElemArray* ids = nullptr;
                    TraceNode* first = step.op->traces;
                    TraceNode* t = first;
                    do {
                        Trace* copy = nullptr;
                        if (LSTCopy(t->trace, &copy) == KRT_OK) curves.AddTail(new MCurve(copy, db));
                        t = t->next;
                    } while (t != first);
                    ARRCreate(16, curves.GetCount(), 0, &ids);
                    if (db != nullptr) db->AddObjectsToDocument(&curves, ids);
                    for (POSITION at = curves.GetHeadPosition(); at != nullptr;) delete curves.GetNext(at);
                    ARRFree(ids);
                    break;
                }
                case ExportStep::displayMesh:
                    if (db != nullptr) db->AddOperationMeshToDocument(step.op, step.singleMesh);
                    break;
                case ExportStep::triangles:
                    if (db != nullptr)
                        db->AddTriangleMeshToDocument(static_cast<int>(step.vertices.size() / 3),
                                                      static_cast<int>(step.indices.size() / 3),
                                                      step.vertices.data(), step.indices.data());
                    break;
                case ExportStep::failed:
                    if (step.status == KRT_ERR_MEMORY_SHARE)
                        KRTReportMemoryRefusal(step.needed, step.left, step.advice, step.alternative, step.kept);
                    else
                        KRTReportError(step.status);
                    break;
                case ExportStep::notGenerated: ShowNotGenerated(*step.op); break;
                }
            }
            if (undoRecord != 0) document->EndUndoRecord(undoRecord);
            if (watcher != nullptr) watcher->FlushObjectChanges();
        }
        KRTEndOperation();
        // The meshes the document copied and the decimated ones are no longer needed.
        steps->clear();
        ReturnFreedMemory();
        if (CKdrDoc* doc = CKdrDoc::GetInstance()) doc->UpdateAllViews(owner, HINT_REDRAW, nullptr);
    };
    if (worker != nullptr)
        worker->HandToInterface([worker, add] { add(worker->WasCancelled() != FALSE); });
    else
        add(KRTIsAborted() != 0);
    return KRT_OK;
}

void CROpman::DumpDecimationParams(const Rop* op, double aspectRatio, double limitingLength, double chordalDeviation,
                                   int reliefPart, int singleMesh)
{
    if (op == nullptr || op->grid == nullptr || op->grid->heights == nullptr) return;
    const GBuff& grid = *op->grid;
    wchar_t folder[1024] = {};
    const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(folder)), folder);
    if (length == 0 || length >= std::size(folder)) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char name[64];
    std::snprintf(name, sizeof name, "KesDecimationData%d%d%d%d.txt", now.wDayOfWeek + 1, now.wHour, now.wMinute,
                  now.wSecond);
    const std::string path = Utf8FromWide(folder) + name;
    // Made new or not at all: the temporary folder is shared, and a name already there (an earlier dump in the
    // same second, or a link someone placed) must never be written through.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return;
    }
    std::fprintf(file, "Aspect Ratio: %f\n", aspectRatio);
    std::fprintf(file, "Limit Length: %f\n", limitingLength);
    std::fprintf(file, "Chordal Deviation: %f\n", chordalDeviation);
    std::fprintf(file, "%d %d \n", grid.nx, grid.ny);
    for (int i = 0; i < grid.nx; ++i) {
        for (int j = 0; j < grid.ny; ++j) {
            std::fprintf(file, "%f %f %f \n", grid.range[0] + i * grid.dx, grid.range[2] + j * grid.dy,
                         static_cast<double>(grid.heights[i * grid.ny + j]));
        }
    }
    for (int k = 0; k < grid.nx * grid.ny; ++k) {
        int flag = 1;
        if (singleMesh == 0) {
            const bool raised = std::fabs(static_cast<double>(grid.heights[k])) > ZERO_HEIGHT;
            flag = (raised == (reliefPart != 0)) ? 1 : 0;
        }
        std::fprintf(file, "%d \n", flag);
    }
    std::fclose(file);
}
