#pragma once
// The command handler: the plug-in's one object for operations. It owns the
// operations manager and the model database (made here and nowhere else),
// keeps the set of current (selected) operations and holds the defaults with
// which the parameter block of every new operation is filled, with the
// user's display and export preferences. The defaults follow the user: each
// regeneration copies an operation's parameters (all but its name) back into
// them, and they are read from the registry when the plug-in loads and
// written back when it unloads. A new block is named after its kind, numbered
// to be free among the document's operations (FreeName).
//
// Everything reaches the handler through GetInstance; it lives until the
// process ends. Pairs (`name[2]`) are indexed by the unit index: element 0
// holds the inch value, element 1 the millimetre value. Colours are
// COLORREF values, 0x00BBGGRR.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CObList;
class CRhinoObject;
class CROpman;
class MDataBase;
struct GBuff;
struct OperationRequest;
struct Ring;
struct Rop;
struct RopObjectRefs;
struct RopPuffParams;
struct RopRasVecParams;
struct RopReliefParams;
struct RopSweepParams;
struct RopWorkspaceParams;
using Trace = Ring;

class CKestrovaCmdHandler {
public:
    // ---- Singleton ----
    // The handler, made on the first call; null only when it cannot be made (a later call tries again).
    static CKestrovaCmdHandler* GetInstance();
    // Deletes the handler and forgets it.
    static void ReleaseInstance();
    virtual ~CKestrovaCmdHandler();
    CKestrovaCmdHandler(const CKestrovaCmdHandler&) = delete;
    CKestrovaCmdHandler& operator=(const CKestrovaCmdHandler&) = delete;

    // ---- Settings (the registry below HKEY_CURRENT_USER) ----
    // Reads every setting from base key `key` into the members and remembers the key. A value that is
    // missing, of another type, out of range or not a number gives the setting's load default.
    void LoadSettings(LPCWSTR key);
    // Writes every setting under the remembered key; true when every value was written.
    bool SaveSettings();

    // ---- The model database ----
    MDataBase* GetModelDataBase() const { return dataBase; }

    // ---- Operations ----
    // The operations manager's list of every operation, in project order; null without one.
    Ring* GetOperationList() const;
    // The current operation when exactly one is current; null otherwise.
    Rop* GetCurrentOperation() const;
    // The current operations when there is at least one; null otherwise.
    Ring* GetCurrentOperations() const;
    // The current operations when there is at least one; otherwise every operation.
    Ring* GetCurrentOrAllOperations() const;
    // True when `rop` is one of the current operations.
    bool IsCurrentOperation(const Rop* rop) const;
    // Makes `rop` the only current operation; null clears the set. Nothing changes when the set already
    // is just `rop`, or is empty and `rop` null. 0, or KRT_ERR_NOMEM (the set then empty).
    int SetCurrentOperation(Rop* rop);
    // Takes a project out of the list for good: its workspace, the operations its tree item holds
    // (`underItem`) and the rest of its run in the list (raster-to-vector operations, which the other tree
    // shows: that tree drops their items on hint 2017 while they still live). None of them stays current; with
    // nothing current afterwards the phantom box goes. The operations taken besides the workspace, for the
    // caller to free once no item names them.
    std::vector<Rop*> TakeOutProject(Rop* workspace, const std::vector<Rop*>& underItem);
    // The project a new relief, sweep or puff joins: the one the browser's Projects tree shows as current (see
    // CKesViewDlg::ProjectANewOperationJoins); null without a browser or a project.
    Rop* ProjectANewOperationJoins() const;

    // ---- Names: each operation has one of its own (RopStoredName), told apart in every question and message ----
    // The first name no listed operation has: `own`, else `own` followed by 0, 1, ..., its end cut so that the number
    // fits a name field. What a copy and a new operation are named.
    std::wstring FreeName(const std::wstring& own) const;
    // Why `name` cannot name `named` (null: an operation not yet made): empty (blanks alone), or another listed
    // operation has it; the words the user is shown, empty when the name is free.
    std::wstring NameRefusal(const std::wstring& name, const Rop* named) const;

    // 1 when the active document's units are millimetres, else 0 (also without a document).
    int GetUnitsIndex() const;
    // Hands a sheet's request to the operations manager's commit; 1 whatever the commit gives.
    int AddOperation(OperationRequest* request);
    // The operation's extents as the host's phantom box: a raster-to-vector operation's two corners topped at
    // 0.1; any other operation its project's square plan from the location point, side the larger of length
    // and width, up to the largest of the three coordinate sums. Nothing without a project.
    void UpdatePhantomBoundingBox(Rop* rop);
    // Puts the visible live curves of `list` into the record's object list, made when missing (throws the int
    // status -7 when it cannot be). Nothing for no or an empty list.
    void CollectCurves(RopObjectRefs* refs, CObList* list);

    // ---- Operation commands (the browser's buttons) ----
    // Each opens the sheet of its kind on a new block filled from the defaults and returns once it is open;
    // Generate makes the operation. Relief, sweep and puff need a project: without one project setup opens
    // instead. Relief and raster to vector ask for a picture first; a dialog not answered with OK, or a picture
    // that cannot be used (message naming the file and the reason), ends the command with nothing open.
    void SetupWorkspace();
    void CreateRelief();
    void CreateVectors();
    void CreateSweep();
    void CreatePuff();
    // Sheet openers, for new operations (*edited null) and for EditOperation (a copy of the operation's block):
    // the caption of the kind as title and new name, generate mode, modeless. 1 when the sheet is open;
    // KRT_ERR_NOMEM (reported) when the request cannot be made; 0 when the sheet's window cannot be made. The
    // block is taken in every case (freed with the sheet, or at once when nothing opened).
    int OpenSetupSheet(RopWorkspaceParams* block, Rop** edited);
    int OpenReliefSheet(RopReliefParams* block, Rop** edited);
    int OpenVectorSheet(RopRasVecParams* block, Rop** edited);
    int OpenSweepSheet(RopSweepParams* block, Rop** edited);
    int OpenPuffSheet(RopPuffParams* block, Rop** edited);
    // 0 when the first current operation (or, with none, the last project) has a project; otherwise project
    // setup is opened and -1 returned.
    int EnsureProject();
    // Opens the sheet of the operation's kind on a copy of its block (with its name as stored), then redraws
    // (hint 0); the operation takes the sheet's values only when its Generate is committed. While a sheet is open
    // or an operation runs, message 62050 instead and nothing else. Nothing for no operation; another type opens
    // nothing but still redraws.
    void EditOperation(Rop** rop);

    // ---- Export ----
    // The current operations into the host document under the export progress dialog; 0 whatever happened.
    int ExportToRhino();

    // ---- Preferences, units, host objects, the web link ----
    // The preferences dialog on the ten display and export settings; OK copies them back, anything else keeps
    // them. No broadcast: each takes effect where it is next read.
    void EditPreferences();
    // The document's units became inches (0) or millimetres (1): every operation and the current set go, the
    // application's unit hooks are told, and the kernel's tolerances take that unit's preset.
    void SetUnitsInches();
    void SetUnitsMillimetres();
    // Model objects for the active document's points, curves, surfaces, breps and meshes (normal or locked,
    // active), in the document's order, appended to `list`; those selected in the host are selected.
    void LoadHostObjects(CObList* list);
    // The model database's AddHostObject.
    void AddHostObject(CRhinoObject* host, CObList* list);
    // The model objects made from `host` selected (added to the selection), hints 2009 and 2010 from the handler.
    void SelectHostObject(CRhinoObject* host);
    // Opens the address of string 62103 with the shell; only an https address is opened.
    void OpenWebSite();

    // ---- Defaults: a new block filled from them (its name the kind's, made free: FreeName), a regenerated
    // operation's block copied back (its name kept apart); each 1 ----
    int FillSetupDefaults(RopWorkspaceParams* block);
    int FillReliefDefaults(RopReliefParams* block);
    int FillVectorDefaults(RopRasVecParams* block);
    int FillSweepDefaults(RopSweepParams* block);
    int FillPuffDefaults(RopPuffParams* block);
    int StoreSetupDefaults(const RopWorkspaceParams* block);
    int StoreReliefDefaults(const RopReliefParams* block);
    int StoreVectorDefaults(const RopRasVecParams* block);
    int StoreSweepDefaults(const RopSweepParams* block);
    int StorePuffDefaults(const RopPuffParams* block);

    // ---- The document's state ----
    // Frees every operation (the manager's Reset).
    void ResetOperations();
    void ClearCurveSelection();
    void ClearSurfaceSelection();
    // The manager's rebinding of stored host ids; -9 without a manager.
    int RebindObjectIds();
    // Work geometry from every host object at the tolerance; on success a new change stamp. Its status.
    int RebuildWorkGeometry(double tolerance);
    // The spare record, its list set to the database's list of the selected live curves (the database's).
    RopObjectRefs* GetSelectedCurveRefs();

    // ---- Grid cell helpers (node (i, j) at index i * ny + j) ----
    // False when both nodes carry cell flag 0x8; else true when one height is at most 0 and the other at
    // least 0.
    static bool IsZeroCrossing(const GBuff* grid, int i1, int j1, int i2, int j2);
    // Appends a zero-filled point at the cell corner of `side` (1 (i, j), 2 (i + 1, j), 3 (i + 1, j + 1),
    // 4 (i, j + 1)) to *trace, made when null; 1, or 0 for another side or a failed creation or append.
    static int AddCellSidePoint(const GBuff* grid, int i, int j, int side, Trace** trace);

    // ---- Members ----
    RopObjectRefs* selectedCurveRefs; // spare object-reference record for the selected curves; owned
    MDataBase* dataBase;              // the model database; owned
    CROpman* opman;                   // the operations manager, whose owner this is; owned
    Ring* currentOps;                 // Rop pointers of the current operations, in the order added; owned
    CString settingsKey;              // registry base key of the settings; empty until loaded

    int gettingStarted;        // 1: no welcome window at load; 0: show it
    int modelUnits;            // 0 inch, 1 millimetre
    double projectLength[2];   // length of a new project
    double projectWidth[2];    // width of a new project
    int projectXSize[2];       // resolution of a new project (grid cells per unit)
    CString reliefOpName;      // name of a new relief
    int reliefOpType;          // CombineMode of a new relief
    int reliefEditRed;         // grey weight of red of a new relief
    int reliefEditGreen;       // grey weight of green
    int reliefEditBlue;        // grey weight of blue
    int reliefInvertColor;     // invert flag of a new relief
    int reliefEditSmoothing;   // smoothing of a new relief
    double reliefHeight[2];    // relief height of a new relief
    CString rasvecOpName;      // name of a new raster-to-vector operation
    int rasvecBooleanOpType;   // combine mode field of a new raster-to-vector block
    int rasvecMaintainAspect;  // keep the picture's aspect
    int rasvecFitArc;          // fit arcs
    double rasvecSizeX[2];     // last picture width used
    double rasvecSizeY[2];     // last picture height used
    double rasvecTolerance[2]; // tracing tolerance
    int rasvecEditThreshold;   // black-and-white threshold
    int rasvecCheckArcFitting; // the arc-fitting check box
    double rasvecArcFitTol[2]; // arc-fitting tolerance
    int rasvecResolution[2];   // tracing resolution
    CString sweepOpName;       // name of a new sweep
    int sweepBooleanOpType;    // CombineMode of a new sweep
    int sweepCrossSectionType; // SweepSection of a new sweep
    double sweepCsScale;       // cross-section scale
    double sweepEditScale[2];  // sweep scale
    int sweepCheckFill;        // fill flag
    double puffH;              // puff height value
    double puffR;              // puff radius value
    CString puffOpName;        // name of a new puff
    int puffEditSmooth;        // puff smoothing
    int puffCheckSmooth;       // the smoothing check box
    double puffMaxHt[2];       // largest puff height
    int puffSelectionType;     // PuffShape of a new puff
    int puffBoolOpType;        // CombineMode of a new puff
    COLORREF colorBase;        // base colour of the project mesh
    COLORREF colorRelief;      // relief colour of the project mesh
    double baseZHeight;        // heights within +-this show the base colour
    int regenOnLoad;           // regenerate every project after a document is read
    int memoryShare;           // percent of the machine's memory one grid, mesh or export may take (the kernel's)
    int reliefDisplayType;     // 0 relief colour only, 1 relief and base colours by height
    int meshSingle;            // export the mesh with its base
    int decimateCheck;         // decimate the mesh on export
    float decimateAspectRatio; // decimation values for export
    float decimateLimitingLength;
    float decimateChordalDeviation;

private:
    // SetUnitsInches and SetUnitsMillimetres with their value.
    void SetUnits(int units);
    // Makes the manager, the model database, the current set and the spare record, then sets every default.
    CKestrovaCmdHandler();
    // Sets every stored setting to its construction value.
    void SetSettingDefaults();
};
