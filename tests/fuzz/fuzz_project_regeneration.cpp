// Fuzz target: the regeneration of the projects of an opened document, as
// "Regenerate on load" runs it: the plug-in's document read hook on arbitrary
// bytes, then every operation read recomputed in list order on this thread.
// The projects a document asks for may be of any size: within the memory
// share they are computed, past it refused before anything is taken. The
// share is set to its least, 1 percent of the machine (after the handler is
// made, which sets the share of its settings), and held all but kRoom bytes,
// a project of some nine thousand nodes; pictures, decoded or placed, have at
// most kPictureLimit pixels. Every step the share checks (a project, an
// operation, a relief's pictures) then meets its bound within a millisecond or
// so, where projects of half the machine ran a dozen inputs a second. Whatever
// the bytes, the regeneration must end within the fuzzer's time and memory
// limits, never crash or leak, and leave every operation either not computed
// or computed whole: a grid with its project's node counts, and a project's
// display mesh with an entry for every node.
//
// Input: as fuzz_project_document (byte 0: bit 0 the document's units, bit 1
// the plug-in's units before the read; then the chunk). Seeds: its seeds,
// chunks our writers wrote, and the stream writer's
// document of every kind with its relief placed within its project at 3 dots
// a unit (stream_every_kind_placed_within_*, three numbers changed), which
// fits the room where the others' projects do not.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "picture_checks.h"
#include "platform/cximage/CxImage.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/message_box.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

using picture_fuzz::Check;

namespace {

// What the share leaves for the projects of an input.
constexpr uint64_t kRoom = uint64_t(16) << 20;
// The most pixels a picture may have here.
constexpr uint64_t kPictureLimit = uint64_t(1) << 16;

// Every message of the regeneration (no curves, bad borders, a refused size) answered at once.
int AnswerOk(const MSGBOXPARAMSW*, void*) { return IDOK; }

// A computed operation's grid has its project's node counts; a computed project has a display mesh of its grid.
void CheckComputed(CROpman& manager, Rop* op)
{
    if (op->computed == 0 || op->type == ROP_RASTER_TO_VECTOR) return;
    Check(op->grid != nullptr && op->grid->heights != nullptr);
    const Rop* project = manager.FindProject(op);
    Check(project != nullptr && project->grid != nullptr);
    Check(op->grid->nx == project->grid->nx && op->grid->ny == project->grid->ny);
    if (op->type != ROP_WORKSPACE) return;
    const size_t nodes = size_t(op->grid->nx) * size_t(op->grid->ny);
    Check(op->workspace->meshVertices != nullptr && op->workspace->meshVertices->size() == 3 * nodes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A relief's smoothing passes over each pixel of its placed picture some seventy times.
    CxImage::SetPixelLimit(kPictureLimit);
    KRTSetQuiet();
    SetMessageBoxObserver(AnswerOk, nullptr);
    RhinoApp().FileNew();
    CKestrovaPlugIn::GetInstance().m_barCreated = true;
    // The handler sets the share of its settings when it is made: the share is set after it.
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (handler != nullptr) handler->memoryShare = 1;
    KRTSetMemoryShare(1);
    static const int holder = 0;
    KRTHoldMemory(&holder, KRTMemoryBudget() > kRoom ? KRTMemoryBudget() - kRoom : 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Check(doc != nullptr && handler != nullptr && handler->opman != nullptr);
    ON_3dmUnitsAndTolerances units = doc->Properties().UnitsAndTolerances();
    units.m_unit_system = (data[0] & 1) != 0 ? ON::inches : ON::millimeters;
    doc->Properties().SetUnitsAndTolerances(units);
    if ((data[0] & 2) != 0)
        handler->SetUnitsMillimetres();
    else
        handler->SetUnitsInches();

    ON_BinaryArchiveBuffer archive(ON::read, data + 1, size - 1);
    CRhinoFileReadOptions options;
    options.SetMode(1, true);
    CKestrovaPlugIn::GetInstance().ReadDocument(*doc, archive, options);

    CROpman& manager = *handler->opman;
    Ring* list = handler->GetOperationList();
    Check(list != nullptr);
    std::vector<Rop*> read;
    LSTForEachNode(list->head, [&read](RNode* node) { read.push_back(RopFromNode(node)); });
    for (Rop* op : read) {
        // As the trees recompute a document: an operation waits for its project.
        if (!manager.HasComputedProject(op)) continue;
        Rop* computed = op;
        manager.RegenerateOperation(&computed);
        // A listed operation is never freed by its regeneration, whatever became of it.
        Check(computed == op && manager.ContainsOperation(op));
    }
    for (Rop* op : read) CheckComputed(manager, op);
    handler->opman->ClearOperations();
    return 0;
}
