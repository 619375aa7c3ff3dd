#pragma once
// The operations manager: every operation of the document in one ordered
// list, which it owns. A project is a workspace operation with the
// operations that follow it up to the next workspace; the browser keeps that
// order as it inserts and removes operations. Raster-to-vector operations
// sit in the same list and belong to the project before them.
//
// The manager also fills a project's display mesh (the four arrays of its
// workspace block) from the grid of one of its operations: node (i, j) of
// the grid is vertex k = i * ny + j, entries 3k .. 3k + 2 of the vertex,
// normal and colour arrays.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"
#include "platform/win32/win_types.h"

class CKestrovaCmdHandler;
class MObject;
struct OperationRequest;
struct Rop;
struct RopWorkspaceParams;
struct RopObjectRefs;
struct TraceNode;
struct GBuff;

// Characters of LoadCommandCaption's output, terminator included.
constexpr int ROPMAN_CAPTION_CHARS = 256;

class CROpman {
public:
    // A manager owned by `handler`, with an empty list (null when it cannot be made).
    explicit CROpman(CKestrovaCmdHandler* handler);
    // A manager without owner or list.
    CROpman();
    // Frees every operation and the list.
    virtual ~CROpman();
    CROpman(const CROpman&) = delete;
    CROpman& operator=(const CROpman&) = delete;

    // ---- The list ----
    // Frees every operation of `list` (data and record) and empties it; nothing for no list.
    static void FreeOperationList(Ring* list);
    // Frees every operation, the host's undo history first (its steps name them); then no operation is current.
    void ClearOperations();
    // ClearOperations.
    void Reset();
    // Appends `op` unless it is listed; 0 also when it was or there is no list; KRT_ERR_ARG for no `op`;
    // KRT_ERR_NOMEM.
    int AddOperation(Rop* op);
    // Takes `op` out of the list without freeing it; nothing when it is not listed.
    void RemoveOperation(Rop* op);
    // Inserts `op` right after `after`; 0 also when `after` is not listed, `op` already is, or there is no
    // list; KRT_ERR_ARG for no `op`; KRT_ERR_NOMEM.
    int InsertOperationAfter(Rop* after, Rop* op);
    // Puts `op` first unless it is listed; statuses as AddOperation.
    int PrependOperation(Rop* op);
    // True when `op` is listed.
    bool ContainsOperation(const Rop* op) const;
    // Frees every operation and the list itself (then null).
    void DestroyOperationList();
    // Frees every operation; then adopts *list (nulling it) when there is one; then no operation is current.
    void SetOperationList(Ring** list);
    // The listed operations in list order.
    std::vector<Rop*> Order() const;
    // Lists exactly `order`, in that order: what it leaves out is no longer listed (and the caller's), what it
    // adds is listed (and the list's). 0; KRT_ERR_NOMEM with the list as it was.
    int SetOrder(const std::vector<Rop*>& order);
    // `type` for relief, raster-to-vector, sweep and puff; -1 otherwise.
    static int CheckOperationType(int type);

    // ---- Projects ----
    // The last workspace at or before `op` in the list; for the new operation a commit computes, the project it
    // will join (the one the Projects tree shows as current); for another operation not listed (or null) the last
    // workspace of all; null when none qualifies. Steps the progress once.
    Rop* FindProject(const Rop* op);
    // False for a listed relief, sweep or puff whose project is not computed (its grid would have nothing to go
    // into); true for a workspace, a tracing or an operation not listed (its build decides). Steps the progress
    // once.
    bool HasComputedProject(const Rop* op);
    // The project's operations in list order: `workspace` and every operation after it up to the next
    // workspace, raster-to-vector ones included; empty when `workspace` is no listed workspace.
    std::vector<Rop*> ProjectOperations(const Rop* workspace) const;
    // Copies the text after the first line feed of string `id` into `out` (cut to 255 characters), or
    // "*****" when the string has no line feed or does not exist.
    static void LoadCommandCaption(UINT id, wchar_t* out);

    // ---- Curves the operations use ----
    // 1 when `object` is in the object list of a sweep's rails or a puff's border or detail curves, else 0;
    // relief containment curves do not count.
    int IsObjectReferenced(const MObject* object) const;
    // The listed operations that compute from any of `curves`, each once, in list order: reliefs by their
    // containment curves, sweeps by their rails, puffs by their borders and details.
    std::vector<Rop*> OperationsUsing(const std::vector<const MObject*>& curves) const;
    // Takes every entry of `object` out of those same lists, the other entries keeping their order. A list
    // that fails ends only its operation's turn; the status of the last failure, 0 when none.
    int RemoveObjectReferences(const MObject* object);
    // RemoveObjectReferences for a curve whose host object is being deleted (and may come back): a record that
    // lists it first keeps the host ids of every curve it lists, when it has none yet, so that RebindObjectIds
    // gives it the curve back at the places it had once its host object is back. The host objects behind the
    // listed curves must still exist (deleted or not).
    int ReleaseObjectReferences(const MObject* object);

    // Takes the curves whose host objects are deleted out of a sweep's rails or a puff's borders and details (a copy
    // kept in a clipboard while its curve went); how many went.
    static int ForgetDeletedCurves(Rop& op);
    // How many curves a sweep (its rails) or a puff (its borders and details) uses; 0 for another operation.
    static int CurvesUsed(const Rop& op);
    // The serial numbers of the host objects behind the curves `op` computes from, in list order: a relief's
    // containment curves, a sweep's rails, a puff's borders then details (0 for a curve deleted or bound to none).
    // The host replaces an object it transforms or edits by a new one, to which the curve's model object is bound
    // again, and an undo of that binds it back to the old one: a list that changed tells that the operation's grid
    // was computed from curves it no longer has.
    static std::vector<int> CurveHosts(const Rop& op);

    // Rebuilds the object lists of relief, sweep and puff reference records from their stored host ids
    // (each record's old list freed first; a record without ids keeps its list). 0, or the first failing
    // list status (the operations after it are not rebound).
    int RebindObjectIds();

    // ---- Committing and regenerating ----
    // The end of every Generate: a new operation from the request's block (the commit takes the block, its
    // picture and records, nulling the request's pointers) or the operation it edits, computed with progress,
    // announced (hint 2011), made current, then hint 0 and the project recombined. A new operation that fails
    // or that no list took after hint 2011 is freed. 0; -34 when cancelled; a failing SetParams' status.
    int CommitOperation(OperationRequest* request);
    // Computes *op under the progress dialog. Work curves are made here first; the worker runs only the
    // builder; the rest of the regeneration runs here after the join. 0, or -34 when cancelled: a new
    // operation is then freed (*op null), a listed one kept, marked not computed, with the grid its last
    // computation gave it (which its project keeps combining until the operation is computed to its end), or
    // marked stopped when it has none (Rop::stopped).
    int RunWithProgress(Rop** op);
    // The builder of the operation's type, its display mesh, phantom box and defaults, the reports of a
    // failed sweep or puff (a new one freed, *op nulled). Off the interface thread only the builder runs.
    // The builder's status.
    int RegenerateOperation(Rop** op);
    // Zeroes the project grid of `op`'s project and combines each of its operations into it once (one whose
    // grid lacks the project's node counts is regenerated first, combined by its builder; without
    // `computeMissing` it is left out). 0; with `missing`, how many were left out.
    int RebuildProjectGrid(Rop* op, bool computeMissing = true, int* missing = nullptr);
    // RebuildProjectGrid without computeMissing and without showing: the grid alone, its display mesh left as it is
    // (for a run whose worker builds the mesh of the grid it will give).
    void CombineProjectGrid(Rop* op);
    // Takes `op` out of the list (RemoveOperation; the operation stays the caller's) and what it added out of its
    // project's grid: a computed project is combined again from the operations left (RebuildProjectGrid).
    void TakeOutOfProject(Rop* op);
    // Combines the computed project of `workspace` again from what its operations hold, nothing computed again
    // (RebuildProjectGrid without computeMissing), and shows it; a project computed but without its grid (whose
    // grid and display mesh were let go while it was kept for Undo) gets them back first (BuildWorkspace), and one
    // that cannot have them is left not computed, the refusal reported. Nothing for a workspace not listed, nor for
    // one without a grid that is not computed.
    void CombineAgain(Rop* workspace);
    // True when `grid` lies on the nodes of `project`: the same counts, origin and spacing.
    static bool LiesOnNodes(const GBuff& grid, const GBuff& project);
    // A relief, sweep or puff linked into a project (pasted) enters that project's grid: its grid, when it lies
    // on other nodes than the project's (made in another project), is dropped and the operation computed again
    // there, and a computed project is combined again from its operations. Nothing for another operation, one
    // not listed or a project not computed.
    void CombineIntoItsProject(Rop* op);
    // RunWithProgress on each operation of the list in turn, each made current; the first failure ends it.
    int RegenerateOperations(Ring* list);
    // A listed sweep or puff computed by anything but its own sheet and found without curves (they were deleted)
    // is named, as the opening of a document names an operation, its project in place of the document, with the
    // message a sheet's Generate has. While a gathering lives (they nest) such operations are only noted: the end
    // of the outermost one names them all in one message. Held by an action that computes several operations.
    class GatheredCurveMessages {
    public:
        explicit GatheredCurveMessages(CROpman& manager);
        ~GatheredCurveMessages();
        GatheredCurveMessages(const GatheredCurveMessages&) = delete;
        GatheredCurveMessages& operator=(const GatheredCurveMessages&) = delete;

    private:
        CROpman& m_manager;
    };
    // While `document` is named (the file just opened, whose operations are computed again), an operation whose
    // curves cannot be found or whose values are refused says so naming itself and the document, in place of the
    // messages of a sheet's Generate; an empty name ends that.
    void SetOpenedDocument(const std::wstring& document) { m_openedDocument = document; }
    // RegenerateOperation, a failure told as the opening of a document tells it but naming `where` (the project a
    // paste put the operation in, say) in place of the document: for an operation whose curves went while it
    // waited in a clipboard, which nobody picked for it now.
    int RegenerateNamingPlace(Rop** op, const std::wstring& where);

    // ---- Builds ----
    // The workspace's project grid (flat) and its display mesh: vertices and indices from the grid,
    // normals 3 and colours 3 entries per node, all 0. 0; KRT_ERR_ARG for no workspace block or values
    // no grid can be built from; KRT_ERR_GRID_TOO_LARGE or KRT_ERR_MEMORY_SHARE, before anything is freed or taken,
    // for a project past the most nodes of a grid or the memory budget (CReliefObject::CheckWorkspaceMemory);
    // KRT_ERR_NOMEM; KRT_ERR_ABORTED (the display arrays then
    // emptied); a kernel step's status.
    int BuildWorkspace(Rop* op);
    // The relief's grid from its picture (grey by weights or by colour filter), combined into the
    // project grid by the block's combine mode. -1 without a picture; KRT_ERR_EMPTY without a project;
    // KRT_ERR_ARG for bad values; otherwise the status of the grid build (a failed grid is not combined)
    // or of the combination.
    int BuildRelief(Rop* op, Rop* project);
    // The operation's curves traced from its picture made black and white (by threshold or colour
    // filter); the operation keeps no grid. -1 without a picture; otherwise the status of the tracing.
    // `project` is not read.
    int BuildRasterToVector(Rop* op, Rop* project);
    // The section swept along the rails over a grid of the project's box, combined into the project grid.
    // -1 without operation or block; -2 without rails in use or for project values no grid can be built
    // from; otherwise 0 or the first failing kernel status (nothing combined then).
    int BuildSweep(Rop* op, Rop* project);
    // Cushions inside the border curves (creased by the detail curves), combined into the project grid.
    // -1 without block; -2 without border traces or for bad project values; -3 when a border stays open;
    // -4 when the borders cannot be prepared otherwise; else 0 or the first failing kernel status.
    int BuildPuff(Rop* op, Rop* project);

    // ---- Memory ----
    // Enters every computed project of the list in the memory ledger (memory_budget.h) with what it holds
    // (CReliefObject::ProjectHeldBytes of its grid's nodes and of its operations that hold grids), and takes out
    // the projects it entered before that are no longer listed or computed. Run on the interface thread: after
    // every regeneration and change of the list, and before the checks.
    void HoldProjectMemory();
    // Enters what the active host document's deleted objects hold (CRhinoDoc::SizeOfDeletedObjects) in the memory
    // ledger as kept for Undo: only an Undo or a Redo can bring them back. On the interface thread only, where the
    // document changes; elsewhere nothing.
    static void HoldDeletedObjectMemory();
    // 0 when a project of `planned` fits the memory share beside what the other projects hold, in place of
    // `editing` (the project being edited or generated again, whose operations count then; null for a new one):
    // CReliefObject::CheckWorkspaceMemory. KRT_ERR_MEMORY_SHARE, the refusal kept (KRTReportError names it), or
    // KRT_ERR_ARG for values no grid can be built from. What the Project Setup sheet and the generation ask.
    int CheckProjectMemory(const RopWorkspaceParams& planned, const Rop* editing);
    // The nodes of the computed projects of the list, `project`'s own left out: what the views draw beside it.
    uint64_t NodesShownBeside(const Rop* project) const;
    // What `op` holds in memory: its grid, its display mesh and its picture.
    static uint64_t HeldBytes(const Rop& op);
    // Gives the system back the memory freed during a piece of work that the C library still keeps (run when a
    // regeneration, an export or a document's projects end).
    static void ReturnFreedMemory();

    // ---- Export ----
    // Every current operation into the host document, in order: a tracing's curves (62647 without any), any
    // other computed operation's project mesh, its display mesh (with the base by the single-mesh setting) or,
    // with decimation, the project's grid decimated (relief part, then base, unless single). On a worker only the
    // meshes are computed; the adding, the end of the kernel operation and hint 0 run on the interface thread
    // after the join, not at all after an abort. A failed decimation is reported and adds nothing for its
    // operation, as does one whose meshes would pass the memory budget (the message names the size). An
    // operation or project read from a document and not generated since adds nothing: a message names the
    // project, once for each. 62647 for an empty current set. 0.
    int ExportToRhino();
    // Writes the decimator's input for `op`'s grid to a new file "KesDecimationData<d><h><m><s>.txt" (day of the
    // week 1 Sunday .. 7 Saturday, local hour, minute, second) in the temporary folder: the three parameters, the
    // node counts, x, y and height of every node, then every node's mask value (1 with `singleMesh`; otherwise
    // with `reliefPart` 1 for |height| > 1e-14, without it 1 for the flat nodes). The file is made only when the
    // name is free (never opened over an existing file, readable by the user alone); a name in use, a file that
    // cannot be made or an operation without a grid writes nothing.
    void DumpDecimationParams(const Rop* op, double aspectRatio, double limitingLength, double chordalDeviation,
                              int reliefPart, int singleMesh);

    // ---- Display mesh ----
    // Heights, normals and colours of the project's mesh from `op`'s grid, with the handler's colour
    // settings: 0; 0 without change when `op` is a workspace other than `project`; -1 when either is null,
    // either lacks a grid, the grids differ in a node count, `op`'s grid has no heights or the project's
    // arrays hold fewer than three entries per node.
    int BuildDisplayMesh(Rop* op, Rop* project);
    // The display mesh of `op`'s project (`op` itself for a workspace) built from the project's combined grid: what
    // every view shows, whichever of its operations is current. Called wherever that grid may have changed; a grid
    // the mesh already shows is not built again. 0, or -1 as BuildDisplayMesh.
    int ShowProject(Rop* op);
    // Colours of the project's mesh from `op`'s grid: every node the relief colour, or with `byHeight` the
    // base colour for heights within +-baseHeight. 0, or -1 on the conditions of BuildDisplayMesh.
    int SetVertexColors(Rop* op, Rop* project, COLORREF reliefColor, COLORREF baseColor, double baseHeight,
                        int byHeight);

    // The lock of the projects' display arrays, which a regeneration rewrites on its worker while the views draw
    // them on the interface thread. Every writer of the arrays holds it around its writes; the views only try it
    // and, when it is held, draw no mesh that time. One thread may take it again inside its own hold.
    std::recursive_mutex& DisplayArraysLock() { return displayArraysLock; }

    CKestrovaCmdHandler* handler; // the owning handler; not owned
    Ring* operations;             // Rop pointers in project order; owns the operations

private:
    std::recursive_mutex displayArraysLock;
    // The host's undo history forgotten: its steps name operations a reset of the list is about to free.
    static void ForgetSteps();
    // BuildDisplayMesh and SetVertexColors from the heights of the grid `shown`: the grid the mesh then shows
    // (`shownAs`), or a copy of its heights as a run's join will leave them. On a progress run's worker an Abort
    // stops the build (KRT_ERR_ABORTED), the mesh then showing no grid.
    int BuildMesh(const GBuff& shown, const GBuff& shownAs, Rop* project);
    // The grid of `project` (null or one without a grid: nothing) zeroed and each of its operations combined into it
    // once, in order: one whose grid lacks the project's node counts is regenerated with `computeMissing` (its
    // builder combines it), else left out and counted in `missing`.
    void CombineMembers(Rop* project, bool computeMissing, int* missing);
    int ColourMesh(const GBuff* shown, Rop* project, COLORREF reliefColor, COLORREF baseColor, double baseHeight,
                   int byHeight);
    // On the progress run's worker, after a build that succeeded: the display mesh of the operation's project made
    // from the project's heights as the join will combine them (a copy with the run's combinations applied), so that
    // the longest step after the build runs under the progress dialog, whose Abort stops it. Notes the project whose
    // mesh it changed, which a cancelled run shows again from its grid.
    void ShowProjectAsJoined(Rop* op);
    // The node holding `op`; null when it is not listed.
    RNode* FindNode(const Rop* op) const;

    // Work curves of the operation's reference records, made on the interface thread before a worker
    // starts (they read the document and may show a message); the builders take them.
    void PrepareWorkCurves(const Rop* op);
    // Frees what no builder took.
    void FreePreparedCurves();
    // *list := the work curves of the record's objects (prepared ones taken, else made now on the interface
    // thread); null for none. The caller frees them.
    void TakeWorkCurves(const RopObjectRefs* refs, TraceNode** list);
    // The builder of the operation's type, with its name copy; the raised status of a workspace, relief or
    // raster-to-vector build; the status through *status.
    int RunBuilder(Rop* op, int* status);
    // The regeneration's steps after its builder: display mesh, phantom box, defaults, reports and release of
    // a failed new sweep or puff, `computed`, hint 0. The builder's status.
    int FinishRegeneration(Rop** op, int status);
    // Notes `op` as found without curves (GatheredCurveMessages) and, outside a gathering, tells it at once.
    void NoteWithoutCurves(const Rop* op);
    // One message naming the noted operations still listed; then none is noted.
    void TellWithoutCurves();
    // Combines `op`'s grid into the project grid now, or, on the progress worker, after the join when the
    // run was not cancelled. The combination's status (0 when deferred).
    int CombineIntoProject(Rop* project, Rop* op, int mode);
    // Frees a new operation (not listed, never computed) and nulls *op; nothing for a listed one.
    void FreeIfNew(Rop** op);
    // Operations of the project that build grids (reliefs, sweeps, puffs); with `built` only those holding one.
    int GridOperations(const Rop* project, bool built) const;
    // 0 when `op`'s build fits the memory share beside what the projects hold: its project's held bytes with the
    // operation's grid among them, and the build's own working memory (a relief's with its picture's copies).
    // KRT_ERR_MEMORY_SHARE otherwise; 0 for a workspace, a tracing or an operation whose project has no grid (its
    // build decides).
    int CheckOperationMemory(const Rop* op, const Rop* project) const;

    struct PreparedCurves {
        const RopObjectRefs* refs;
        TraceNode* traces;
    };
    std::vector<PreparedCurves> m_prepared; // work curves made before a worker; owned
    bool m_curvesRefused = false;           // making the run's work curves refused a curve and said so
    std::wstring m_openedDocument;          // the document whose operations are computed at its opening, or empty
    bool m_onWorker = false;                // a progress run is on (set before its worker starts)
    std::thread::id m_interfaceThread;      // the thread the progress run waits on
    // True on the progress run's worker: the builders then only compute.
    bool OnWorker() const { return m_onWorker && std::this_thread::get_id() != m_interfaceThread; }
    int m_workerStatus = 0;                 // the builder's status on the worker, read after the join
    struct PendingCombine {
        Rop* project;
        Rop* op;
        int mode;
    };
    std::vector<PendingCombine> m_pending; // combinations the worker left for after the join
    Rop* m_meshShownOnWorker = nullptr;    // the project whose display mesh the run's worker changed; not owned
    std::vector<const Rop*> m_heldProjects; // the projects entered in the memory ledger; not owned
    // While a commit computes a new operation: that operation and the listed project it will join, chosen on the
    // interface thread before the run; not owned. Null otherwise.
    const Rop* m_joiningOp = nullptr;
    Rop* m_joiningProject = nullptr;
    // The operation a sheet's Generate computes while the commit runs it; not owned. Null otherwise.
    const Rop* m_sheetOp = nullptr;
    int m_gatherings = 0;                    // GatheredCurveMessages alive
    std::vector<const Rop*> m_withoutCurves; // noted by NoteWithoutCurves, not told yet; not owned

    Point3 m_point1{}; // kept for the record's shape; nothing reads them
    Point3 m_point2{};
    CObList m_objects; // block size 10; nothing uses it
};
