#pragma once
// The operation record: one step of a relief project (the workspace that
// opens it, a relief from a picture, a raster-to-vector tracing, a sweep or a
// puff) with its height grid, the curves a tracing produced and exactly one
// parameter block of its kind.
//
// `Rop` and its blocks are plain records. They are allocated zero-filled on
// the C heap, copied byte for byte and released with Rop::FreeData followed
// by free(); nothing constructs or destroys them as objects, so they carry no
// virtual table and stay trivially copyable. A record owns its grid, its
// traces and its block; a block owns its picture, its object-reference
// records and (the workspace) its display-mesh arrays.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "platform/mfc/CString.h"

class CRasterImage;
class MObject;

// Characters of a name or path field, terminator included.
constexpr int ROP_NAME_CHARS = 256;
// Entries of a colour filter's flag table.
constexpr int ROP_FILTER_FLAGS = 32;

// The kind of an operation, and so of its parameter block.
enum RopType : int32_t {
    ROP_WORKSPACE = 1,        // RopWorkspaceParams: the project
    ROP_RELIEF = 2,           // RopReliefParams: relief from a picture
    ROP_RASTER_TO_VECTOR = 3, // RopRasVecParams: curves traced from a picture
    ROP_SWEEP = 4,            // RopSweepParams: a section swept along rails
    ROP_PUFF = 5,             // RopPuffParams: cushions raised inside border curves
};

// How an operation's grid enters its project's grid, node by node.
enum CombineMode : int32_t {
    COMBINE_CREATE = 0,    // replaces the project's height where above 0
    COMBINE_UNITE = 1,     // added where above 0
    COMBINE_SUBTRACT = 2,  // subtracted everywhere
    COMBINE_INTERSECT = 3, // the larger of the two heights
};

// The cross-section of a sweep (SweepSection) and the profile of a puff (PuffShape) are the kernel builders' own.

// String ids of the labels of the three enumerations.
enum RopLabelId : unsigned int {
    IDS_COMBINE_CREATE = 62636,
    IDS_COMBINE_UNITE = 62637,
    IDS_COMBINE_SUBTRACT = 62638,
    IDS_COMBINE_INTERSECT = 62639,
    IDS_SECTION_LINEAR = 62640,
    IDS_SECTION_CONCAVE_ARC = 62641,
    IDS_SECTION_CONVEX_ARC = 62642,
    IDS_SECTION_ELLIPTICAL_ARC = 62643,
    IDS_PUFF_SPHERICAL = 62644,
    IDS_PUFF_ELLIPSOIDAL = 62645,
    IDS_PUFF_PARABOLOIDAL = 62646,
};

// The curves an operation uses: relief containment curves, sweep rails, puff border and detail curves.
struct RopObjectRefs {
    int32_t reserved;   // never used (0)
    Ring* objects;      // model-object pointers in pick order; owned (the objects are not); null until filled
    ElemArray* hostIds; // 16-byte host object ids as a document read stored them; owned; null for new operations
};

// The project: its extent, resolution, corners and display mesh.
struct RopWorkspaceParams {
    int32_t reserved0;                 // saved and read back; nothing else sets it (0)
    int32_t unitIndex;                 // 0 inches, 1 millimetres: which pair of defaults applies
    wchar_t name[ROP_NAME_CHARS];      // never filled; the request name when a workspace is edited again
    double length;                     // extent along y
    double width;                      // extent along x
    int32_t resolution;                // grid nodes per unit of length: cell 1 / resolution
    Point3 corner1;                    // first picked corner; zero until picked
    Point3 corner2;                    // second picked corner; the box starts at the corners' lower-left
    std::vector<double>* meshVertices; // x, y, z per project node; owned; null until built
    std::vector<int32_t>* meshIndices; // three node indices per triangle; owned; null until built
    std::vector<double>* meshNormals;  // nx, ny, nz per project node; owned; null until built
    std::vector<float>* meshColors;    // red, green, blue 0..1 per project node (or more); owned; null until built
    // Change stamps (KRTNextId) of the four arrays, each renewed by every write that changes its array (0 before the
    // first): a copy of an array kept elsewhere (the views' OpenGL buffers) is sent again only when its stamp moved.
    int32_t verticesStamp;
    int32_t indicesStamp;
    int32_t normalsStamp;
    int32_t coloursStamp;
    // The grid whose heights and normals the mesh holds, when that grid's nodes lie where the project's do; not
    // owned; null otherwise and before the first build. `meshGridId` is that grid's id (its change stamp) then.
    const GBuff* meshGrid;
    int32_t meshGridId;
};

// True when the block's display mesh holds the grid as it stands: its heights and normals were built from this
// grid (the same record with the same id), and every height is still the one the mesh holds.
bool RopMeshShowsGrid(const RopWorkspaceParams& block, const GBuff& grid);

// A relief made from a picture.
struct RopReliefParams {
    int32_t reserved0;                     // saved; never set (0)
    wchar_t name[ROP_NAME_CHARS];          // operation name
    int32_t combineMode;                   // CombineMode
    int32_t weightRed;                     // grey weight of red
    int32_t weightGreen;                   // grey weight of green
    int32_t weightBlue;                    // grey weight of blue
    int32_t invertColor;                   // 1 inverts the grey picture
    double height;                         // the height grey 255 becomes
    double sizeX;                          // placed picture size along x; 0 until the sheet sets it
    double sizeY;                          // placed picture size along y; 0 until the sheet sets it
    int32_t smoothing;                     // smoothing amount
    int32_t keepAspect;                    // 1 keeps the picture's aspect when a size changes; not saved
    Point3 position;                       // lower-left insertion point of the picture
    CRasterImage* image;                   // the picture, 24 bits per pixel; owned
    int32_t filterCount;                   // colour-filter entries in use
    int32_t useColorFilter;                // 1: grey from the colour filter instead of the weights
    int32_t filterFlags[ROP_FILTER_FLAGS]; // 1 masked, 0 kept; -1 from filterCount on
    wchar_t imagePath[ROP_NAME_CHARS];     // full path of the picture file
    RopObjectRefs* curves;                 // containment curves; owned; may be null
};

// A tracing of a picture into curves.
struct RopRasVecParams {
    int32_t reserved0;                     // saved; never set (0)
    wchar_t name[ROP_NAME_CHARS];          // operation name
    int32_t combineMode;                   // stored and saved; read by no computation
    int32_t keepAspect;                    // keep the picture's aspect
    int32_t invert;                        // invert black and white
    int32_t fitArcs;                       // fit arcs to the traced curves
    double sizeX;                          // traced width; 0 until the sheet sets it
    double sizeY;                          // traced height; 0 until the sheet sets it
    double tolerance;                      // tracing tolerance
    int32_t threshold;                     // black-and-white threshold 0..255
    Point3 corner1;                        // first corner of the placement rectangle
    Point3 corner2;                        // second corner, or (sizeX, sizeY) without a picked rectangle
    int32_t checkArcFit;                   // the arc-fitting check box
    double arcFitTolerance;                // arc-fitting tolerance
    int32_t resolution;                    // dots per unit of the trace grid
    CRasterImage* image;                   // the picture; owned
    int32_t filterCount;                   // colour-filter entries in use
    int32_t useColorFilter;                // 1: black and white from the colour filter
    int32_t filterFlags[ROP_FILTER_FLAGS]; // 1 masked, 0 kept; -1 from filterCount on
    wchar_t imagePath[ROP_NAME_CHARS];     // full path of the picture file
};

// A section swept along rails.
struct RopSweepParams {
    wchar_t name[ROP_NAME_CHARS]; // operation name
    int32_t combineMode;          // CombineMode
    int32_t reserved;             // saved; nothing sets or reads it (0)
    int32_t section;              // SweepSection
    Point3 secPt1;                // first control point of the section, in its (x, 0, z) plane
    Point3 secPt2;                // second control point
    double sectionScale;          // scale of the section drawing in the sheet
    double scale;                 // sweep scale
    int32_t fill;                 // 1 fills the inside of closed rails
    RopObjectRefs* rails;         // rail curves; owned
};

// Cushions raised inside border curves.
struct RopPuffParams {
    int32_t reserved0;            // saved; never set (0)
    double profileH;              // profile control value: the sheet's control point minus 150
    double profileR;              // profile control value: 75 spherical and ellipsoidal, 150 paraboloidal
    wchar_t name[ROP_NAME_CHARS]; // operation name
    int32_t smoothing;            // smoothing amount
    int32_t smooth;               // 1 applies the smoothing
    double maxHeight;             // puff height
    int32_t shape;                // PuffShape
    int32_t combineMode;          // CombineMode
    RopObjectRefs* borderCurves;  // border curves; owned
    RopObjectRefs* detailCurves;  // detail curves; owned; may be null
};

// One operation.
struct Rop {
    int32_t computed;              // 1 once the operation survived a computation; not saved
    int32_t stopped;               // 1 while an Abort has left it without a grid: saved, an opening leaves it so
    int32_t type;                  // RopType
    wchar_t name[ROP_NAME_CHARS];  // operation name; the label of a workspace
    GBuff* grid;                   // the operation's grid (a workspace's: the project grid); owned; null until computed
    TraceList traces;              // curves a tracing produced (first node); owned; null otherwise
    RopReliefParams* relief;       // ROP_RELIEF only; owned
    RopRasVecParams* rasVec;       // ROP_RASTER_TO_VECTOR only; owned
    RopSweepParams* sweep;         // ROP_SWEEP only; owned
    RopPuffParams* puff;           // ROP_PUFF only; owned
    RopWorkspaceParams* workspace; // ROP_WORKSPACE only; owned

    // ---- Making and releasing records ----
    // *out := a new zero-filled record of `type` with `name` (cut to 255 characters; none: empty) and a
    // byte copy of every block given, whose pictures and object references it takes over; 0, KRT_ERR_ARG
    // for no `out`, KRT_ERR_NOMEM (*out null, nothing taken over).
    static int Create(int type, const wchar_t* name, const RopWorkspaceParams* workspace, const RopReliefParams* relief,
                      const RopRasVecParams* rasVec, const RopSweepParams* sweep, const RopPuffParams* puff, Rop** out);
    // Rop::Create when *out is null; KRT_ERR_ARG for no `out` or an existing record.
    static int SetParams(int type, const wchar_t* name, const RopWorkspaceParams* workspace,
                         const RopReliefParams* relief, const RopRasVecParams* rasVec, const RopSweepParams* sweep,
                         const RopPuffParams* puff, Rop** out);
    // *out := a deep copy sharing nothing with this record (host ids are not copied); 0, KRT_ERR_ARG,
    // KRT_ERR_NOMEM (*out null, the partial copy freed).
    int Clone(Rop** out) const;
    // *out := a deep copy of the name, kind and block alone: nothing a computation made (grid, traces, display mesh,
    // the computed mark) and no host ids. What a sheet edits in place of the operation's own block. 0, KRT_ERR_ARG,
    // KRT_ERR_NOMEM (*out null).
    int CloneParameters(Rop** out) const;
    // Releases the blocks, traces and grid, nulling each pointer; the record itself stays for free().
    // Returns the grid release status.
    int FreeData();

    // ---- Queries ----
    int GetType() const { return type; }
    // Checks nothing: 0.
    int Validate() const { return 0; }
    // The label of the projects tree: the workspace's name, or the kind with its modes and picture path.
    CString GetDisplayText() const;
    // The label of a CombineMode; empty for another value.
    static CString GetCombineModeText(int mode);
    // Sets the type; 1.
    int SetType(int newType);
    // The arc chord tolerance for relief, raster-to-vector, sweep and puff operations; 0 otherwise.
    double GetChordTolerance() const;
};

static_assert(std::is_trivially_copyable_v<Rop> && std::is_trivially_copyable_v<RopObjectRefs> &&
                  std::is_trivially_copyable_v<RopWorkspaceParams> && std::is_trivially_copyable_v<RopReliefParams> &&
                  std::is_trivially_copyable_v<RopRasVecParams> && std::is_trivially_copyable_v<RopSweepParams> &&
                  std::is_trivially_copyable_v<RopPuffParams>,
              "operation records are copied byte for byte");

// The operation a node of a list of operations holds.
inline Rop* RopFromNode(const RNode* node)
{
    Rop* rop = nullptr;
    std::memcpy(&rop, node->data, sizeof(rop));
    return rop;
}

// The model object a node of a reference record's list (RopObjectRefs::objects) holds.
inline const MObject* RopObjectFromNode(const RNode* node)
{
    const MObject* object = nullptr;
    std::memcpy(&object, node->data, sizeof(object));
    return object;
}

// Copies a name into a name or path field, cut to 255 characters with its terminator; none: empty.
void RopCopyName(wchar_t (&field)[ROP_NAME_CHARS], const wchar_t* name);
// The name the operation is saved under: its block's for a relief, tracing, sweep or puff; a workspace's own.
const wchar_t* RopStoredName(const Rop& op);
// Names the operation `name` (cut to 255 characters) where it is shown and where it is saved alike: its own name
// and its block's.
void RopSetName(Rop& op, const wchar_t* name);

// Releases an object-reference record with its list and ids and nulls the slot; nothing for none.
void RopFreeObjectRefs(RopObjectRefs** refs);
