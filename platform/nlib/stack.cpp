// Allocation stacks: blocks are malloc'ed with their header in front and
// linked at the head of their chain, so an allocation costs one calloc and a
// release walks each chain once.

#include <cstdint>
#include <cstdlib>

#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_detail.h"

namespace nlib_detail {

namespace {

// No single block may exceed 4 GiB: larger requests are bad sizes, not memory to find.
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << 32;

// Payloads start after the header at a 16-byte boundary (the header is two words).
static_assert(sizeof(NlibAllocNode) == 16, "a block header is two 8-byte words");

} // namespace

// Here h is the highest index, not the count, so h = 0 means one item, and h = 9 with 8-byte items
// gives 80 bytes. On failure *bytes is left untouched.
bool arrayBytes(long long h, std::size_t itemBytes, std::size_t* bytes)
{
    if (h < 0 || itemBytes == 0) return false;
    // The conversion comes before the + 1, so even the largest long long cannot overflow.
    const unsigned long long count = static_cast<unsigned long long>(h) + 1;
    // Dividing the limit avoids a product that could wrap: 8-byte items are allowed up to 2^32 / 8
    // = 536870912 of them.
    if (count > kMaxBlockBytes / itemBytes) return false;
    *bytes = static_cast<std::size_t>(count) * itemBytes;
    return true;
}

// The returned payload belongs to the stack until releaseBlock is called with the same chain or
// N_enurbs frees everything.
void* allocBlock(NlibStack* stack, int chain, std::size_t bytes)
{
    // The size is checked again because array2d adds two sizes that each passed arrayBytes on
    // their own.
    if (!stack || chain < 0 || chain >= NLIB_STACK_LISTS || bytes > kMaxBlockBytes) return nullptr;
    auto* node = static_cast<NlibAllocNode*>(std::calloc(1, sizeof(NlibAllocNode) + bytes));
    if (!node) return nullptr;
    // This pointer-typed field holds the payload size, header excluded, and must not be
    // dereferenced.
    node->owner = reinterpret_cast<void*>(static_cast<std::uintptr_t>(bytes));
    node->next = stack->lists[chain];
    stack->lists[chain] = node;
    return node + 1;
}

// The block is found by comparing addresses, so a payload that is not on this chain returns false
// and frees nothing. A null payload is accepted, which lets cleanup code pass on failed
// allocations.
bool releaseBlock(NlibStack* stack, int chain, void* payload)
{
    if (!stack || !payload || chain < 0 || chain >= NLIB_STACK_LISTS) return false;
    NlibAllocNode* target = static_cast<NlibAllocNode*>(payload) - 1;
    // Since link addresses the pointer that leads to the node, unlinking the head works the same
    // way as unlinking a later block.
    for (NlibAllocNode** link = &stack->lists[chain]; *link; link = &(*link)->next) {
        if (*link == target) {
            *link = target->next;
            std::free(target);
            return true;
        }
    }
    return false;
}

} // namespace nlib_detail

using nlib_detail::allocBlock;
using nlib_detail::arrayBytes;

namespace {

template <typename T>
T* array1d(int h, int chain, NlibStack* stack)
{
    std::size_t bytes = 0;
    if (!arrayBytes(h, sizeof(T), &bytes)) return nullptr;
    return static_cast<T*>(allocBlock(stack, chain, bytes));
}

// A table of hu + 1 row pointers followed by the rows of hv + 1 items, in one block.
template <typename T>
T** array2d(int hu, int hv, int chain, NlibStack* stack)
{
    std::size_t rowBytes = 0, tableBytes = 0;
    if (!arrayBytes(hv, sizeof(T), &rowBytes) || !arrayBytes(hu, sizeof(T*), &tableBytes)) return nullptr;
    std::size_t cellBytes = 0;
    // The - 1 turns a cell count back into a highest index: hu = 2 and hv = 3 make 12 cells,
    // passed as 11. Widening to long long keeps the product of two int ranges from overflowing.
    if (!arrayBytes(static_cast<long long>(hu + 1LL) * (hv + 1LL) - 1, sizeof(T), &cellBytes)) return nullptr;
    auto* block = static_cast<unsigned char*>(allocBlock(stack, chain, tableBytes + cellBytes));
    if (!block) return nullptr;
    T** rows = reinterpret_cast<T**>(block);
    T* cells = reinterpret_cast<T*>(block + tableBytes);
    // Row i starts i * (hv + 1) cells in, so with hv = 3 row 2 starts at cell 8. The rows have no
    // blocks of their own; releasing the table releases them too.
    for (int i = 0; i <= hu; ++i) rows[i] = cells + static_cast<std::size_t>(i) * (hv + 1);
    return rows;
}

} // namespace

// This must run before the first allocation, because allocBlock links each new block to whatever
// the head holds. It frees nothing, so blocks still linked would be lost.
int16_t N_inurbs(NlibStack* stack)
{
    if (!stack) return NLIB_FAILED;
    for (NlibAllocNode*& head : stack->lists) head = nullptr;
    return NLIB_OK;
}

// Every pointer handed out from this stack becomes invalid here. The heads end up null, so the
// stack can be used again or ended twice.
int16_t N_enurbs(NlibStack* stack)
{
    if (!stack) return NLIB_FAILED;
    for (NlibAllocNode*& head : stack->lists) {
        while (head) {
            // The link is read first because it lies inside the block being freed.
            NlibAllocNode* next = head->next;
            std::free(head);
            head = next;
        }
    }
    return NLIB_OK;
}

double* S_getr1d(int h, NlibStack* stack) { return array1d<double>(h, NLIB_CHAIN_DOUBLES, stack); }

NlibHPoint* S_getc1d(int h, NlibStack* stack) { return array1d<NlibHPoint>(h, NLIB_CHAIN_HPOINTS, stack); }

NlibPoint* S_getp1d(int h, NlibStack* stack) { return array1d<NlibPoint>(h, NLIB_CHAIN_POINTS, stack); }

int* S_geti1d(int h, NlibStack* stack) { return array1d<int>(h, NLIB_CHAIN_INTS, stack); }

int** S_geti1p(int h, NlibStack* stack) { return array1d<int*>(h, NLIB_CHAIN_INT_TABLES, stack); }

NlibCurve** S_getcua(int h, NlibStack* stack) { return array1d<NlibCurve*>(h, NLIB_CHAIN_CURVE_ARRAYS, stack); }

NlibCurve*** S_getcub(int h, NlibStack* stack) { return array1d<NlibCurve**>(h, NLIB_CHAIN_CURVE_TABLES, stack); }

NlibCurve**** S_getcuc(int h, NlibStack* stack) { return array1d<NlibCurve***>(h, NLIB_CHAIN_CURVE_TABLES2, stack); }

double** S_getr2d(int hu, int hv, NlibStack* stack) { return array2d<double>(hu, hv, NLIB_CHAIN_DOUBLES_2D, stack); }

NlibPoint** S_getp2d(int hu, int hv, NlibStack* stack)
{
    return array2d<NlibPoint>(hu, hv, NLIB_CHAIN_POINTS_2D, stack);
}

NlibHPoint** S_getc2d(int hu, int hv, NlibStack* stack)
{
    return array2d<NlibHPoint>(hu, hv, NLIB_CHAIN_HPOINTS_2D, stack);
}

NlibCurve* S_getcus(NlibStack* stack)
{
    return static_cast<NlibCurve*>(allocBlock(stack, NLIB_CHAIN_CURVES, sizeof(NlibCurve)));
}

NlibSurface* S_getsus(NlibStack* stack)
{
    return static_cast<NlibSurface*>(allocBlock(stack, NLIB_CHAIN_SURFACES, sizeof(NlibSurface)));
}

// Only the curve and its two sub-structures are allocated; the control points and knots themselves
// are left to the caller, as is agreement between hcp, p and hk.
NlibCurve* S_getcur(int hcp, int16_t p, int hk, NlibStack* stack)
{
    if (!stack || hcp < 0 || hk < 0 || p < 0) return nullptr;
    auto* polygon = static_cast<NlibPolygon*>(allocBlock(stack, NLIB_CHAIN_POLYGONS, sizeof(NlibPolygon)));
    auto* knots = static_cast<NlibKnots*>(allocBlock(stack, NLIB_CHAIN_KNOT_VECTORS, sizeof(NlibKnots)));
    auto* curve = static_cast<NlibCurve*>(allocBlock(stack, NLIB_CHAIN_CURVES, sizeof(NlibCurve)));
    // One cleanup covers each combination of failures, so a failed call leaves no partial curve on
    // the stack.
    if (!polygon || !knots || !curve) {
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_POLYGONS, polygon);
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_KNOT_VECTORS, knots);
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_CURVES, curve);
        return nullptr;
    }
    polygon->n = hcp;
    knots->m = hk;
    curve->polygon = polygon;
    curve->degree = p;
    curve->knots = knots;
    return curve;
}
