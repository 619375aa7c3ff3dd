// Host curves, points, poly-curves, surfaces and breps into NLib records.

#include "kernel/curves/host_nurbs.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// The scratch stack of one conversion, released whatever happens.
class ScratchStack {
public:
    // Pairs N_inurbs with the N_enurbs in the destructor, so an early return for a failed
    // allocation or a rejected curve still releases the temporary knots, points and weights.
    ScratchStack() { N_inurbs(&stack_); }
    ~ScratchStack() { N_enurbs(&stack_); }
    // Copying is deleted because two objects holding the same NlibStack would both end it in their
    // destructors.
    ScratchStack(const ScratchStack&) = delete;
    ScratchStack& operator=(const ScratchStack&) = delete;
    NlibStack* get() { return &stack_; }

private:
    // Holds memory for inputs only. Whatever must outlive the conversion, such as the finished
    // curve or surface, is taken from the caller's stack instead.
    NlibStack stack_{};
};

// Creates the list of record pointers when there is none yet.
int ensureList(Ring** list)
{
    if (*list) return KRT_OK;
    return LSTCreate(sizeof(void*), list);
}

// Appends the record pointer, creating the list first.
int appendRecord(Ring** list, void* record)
{
    int status = ensureList(list);
    if (status == KRT_OK) status = LSTAppend(*list, &record);
    return status;
}

int countOf(Ring* list) { return list ? LSTCount(list) : 0; }

// The record pointers of a list, in order, for lookups by index.
template <typename T>
std::vector<T*> recordsOf(Ring* list)
{
    // The position in this vector is the host's component index, which holds only because the
    // lists are filled in host order with one entry per component.
    std::vector<T*> records;
    NLIBForEachSlot<T>(list, [&records](T*& record) { records.push_back(record); });
    return records;
}

// Also bounds the coordinate buffers of ReadCurve and ReadSurface: at dimension 3 a rational curve
// point fills indices 0 to 2 and its weight index 3, the last of four.
bool dimensionIsKnown(int dimension) { return dimension == 2 || dimension == 3; }

// Degrees NLib takes (its int16), as an int.
bool degreeFits(int degree) { return degree >= 1 && degree <= INT16_MAX; }

// The host's knots with its superfluous knot added at each end, on the scratch stack; null when out of memory.
template <typename Knot, typename Superfluous>
double* extendedKnots(int count, Knot knot, Superfluous superfluous, NlibStack* scratch)
{
    // S_getr1d takes the highest index, not a length, so count + 1 yields the count + 2 values
    // needed. openNURBS leaves out the first and last knot of the textbook vector: a cubic with
    // four points stores 0 0 0 1 1 1, and this restores 0 0 0 0 1 1 1 1.
    double* T = S_getr1d(count + 1, scratch);
    if (!T) return nullptr;
    T[0] = superfluous(0);
    for (int i = 0; i < count; ++i) T[i + 1] = knot(i);
    T[count + 1] = superfluous(1);
    return T;
}

// Frees a record that did not reach its list.
void releaseUnlisted(KdrCurve* record) { NLIBFreeCurve(record); }

// Appends a new record of the host curve through `read`; nothing when there is no NURBS form.
int addCurveRecord(const ON_Curve* curve, Ring** list, NlibStack* stack)
{
    // The record is zero-filled, so when ReadCurve fails early its curve pointer is still null at
    // the release below.
    auto* record = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    if (!record) return KRT_ERR_NOMEM;
    const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(curve);
    // Declared outside the condition because nurbs may point at it until ReadCurve has finished.
    ON_NurbsCurve form;
    if (!nurbs && curve->GetNurbForm(form, 0.0) != 0) nurbs = &form;
    // KRT_OK with nothing appended is a regular outcome here. Callers that need to know compare
    // the list's count before and after, or check whether a list stayed empty.
    if (!nurbs) {
        std::free(record);
        return KRT_OK;
    }
    int status = ReadCurve(nurbs, record, stack);
    if (status == KRT_OK) status = LSTAppend(*list, &record);
    if (status != KRT_OK) releaseUnlisted(record);
    return status;
}

// ---- Brep index checks ----

bool inside(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

bool allInside(const std::vector<int>& indices, std::size_t size)
{
    for (int index : indices)
        if (!inside(index, size)) return false;
    return true;
}

// KRT_OK when every index of the brep resolves and every loop belongs to at most one face, once.
int checkBrepIndices(const ON_Brep& brep)
{
    // Runs before any record is made, because ONCONVBrepToNlib later uses these host indices on
    // its vectors without a further range check.
    const std::size_t V = brep.m_V.size(), E = brep.m_E.size(), T = brep.m_T.size(), L = brep.m_L.size();
    for (const ON_BrepEdge& edge : brep.m_E)
        if (!inside(edge.m_c3i, brep.m_C3.size()) || !inside(edge.m_vi[0], V) || !inside(edge.m_vi[1], V) ||
            !allInside(edge.m_ti, T))
            return KRT_ERR_ARG;
    // An edge index of -1 is accepted, being the host's mark for a trim without an edge, for
    // example one that collapses to a pole of the surface. The 2D curve and both vertices are
    // required.
    for (const ON_BrepTrim& trim : brep.m_T)
        if (!inside(trim.m_c2i, brep.m_C2.size()) || (trim.m_ei != -1 && !inside(trim.m_ei, E)) ||
            !inside(trim.m_vi[0], V) || !inside(trim.m_vi[1], V))
            return KRT_ERR_ARG;
    for (const ON_BrepLoop& loop : brep.m_L)
        if (!allInside(loop.m_ti, T)) return KRT_ERR_ARG;
    // A loop in two faces (or twice in one) would be linked into two island rings.
    std::vector<bool> placed(L, false);
    // With face 0 listing loops {0, 1} and face 1 listing {1}, the second visit finds placed[1]
    // set and the brep is refused. A loop used by no face passes.
    for (const ON_BrepFace& face : brep.m_F) {
        if (!inside(face.m_si, brep.m_S.size()) || !allInside(face.m_li, L)) return KRT_ERR_ARG;
        for (int li : face.m_li) {
            if (placed[li]) return KRT_ERR_ARG;
            placed[li] = true;
        }
    }
    return KRT_OK;
}

// One zero-filled record per host component appended to the list.
template <typename Record>
int appendBlankRecords(std::size_t count, Ring** list)
{
    // The list is created even for a count of zero, so a brep without edges or loops still gets an
    // empty list rather than a null one.
    int status = ensureList(list);
    for (std::size_t i = 0; status == KRT_OK && i < count; ++i) {
        // Blank records come first because the topology refers to itself: trims need edge
        // pointers, and edges need trim pointers. With the addresses fixed, the contents can be
        // filled in later in either order.
        void* record = std::calloc(1, sizeof(Record));
        if (!record) return KRT_ERR_NOMEM;
        status = LSTAppend(*list, &record);
        if (status != KRT_OK) std::free(record);
    }
    return status;
}

// Converts each host geometry through `add`, keeping positions: where nothing was added, a null placeholder.
template <typename Geometry, typename Add>
int convertKeepingPositions(const std::vector<Geometry*>& geometry, Ring** list, NlibStack* stack, Add add)
{
    // Relies on `add` appending at most one record per geometry. If the second of three curves has
    // no NURBS form, the list becomes {c0, null, c2}, and host index 2 still finds c2.
    int status = ensureList(list);
    for (std::size_t i = 0; status == KRT_OK && i < geometry.size(); ++i) {
        // The count is compared because `add` also returns KRT_OK when it appended nothing. A null
        // host pointer takes the same route to a placeholder.
        const int before = countOf(*list);
        if (geometry[i]) status = add(geometry[i], list, stack);
        void* placeholder = nullptr;
        if (status == KRT_OK && countOf(*list) == before) status = LSTAppend(*list, &placeholder);
    }
    return status;
}

// The brep's records by index, for the face loops of every face.
struct BrepRecords {
    std::vector<NlibLoop*> loops;
    std::vector<KdrSurface*> surfaces;
};

int faceLoops(const ON_BrepFace& face, const BrepRecords& records, NlibBrep* brep, NlibFace* out)
{
    // Repeats the range checks because ONCONVFaceLoops arrives here without checkBrepIndices. A
    // face that already has a loop list is refused, so a face can be filled only once.
    if (!inside(face.m_si, records.surfaces.size()) || !allInside(face.m_li, records.loops.size()) || out->loops)
        return KRT_ERR_ARG;
    int status = LSTCreate(sizeof(void*), &out->loops);
    NlibLoop* first = nullptr;
    for (std::size_t k = 0; status == KRT_OK && k < face.m_li.size(); ++k) {
        NlibLoop* loop = records.loops[face.m_li[k]];
        // A loop that is already linked, or that heads a face with islands, must not enter a
        // second ring. The comparison with first catches a repeat of the first loop while it has
        // no islands yet.
        if (loop->next || loop->islands || loop == first) return KRT_ERR_ARG;
        // The host lists the outer loop first. For m_li {4, 7, 9}, loop 4 becomes the head, 7 and
        // 9 join its islands ring, and out->loops receives all three in that order.
        if (!first)
            first = loop;
        else
            LSTNodeAppend(loop, &first->islands);
        status = LSTAppend(out->loops, &loop);
    }
    if (status != KRT_OK) return status;
    // Surface and owner are set only once every loop is linked. The surface may be a null
    // placeholder when the host surface had no NURBS form.
    out->surface = records.surfaces[face.m_si];
    out->owner = brep;
    return KRT_OK;
}

} // namespace

// ---- Curves and points ----

int ReadCurve(const ON_NurbsCurve* host, KdrCurve* record, NlibStack* stack)
{
    // Reads the host curve in two stages: the descriptive flags go straight into the record, then
    // the geometry is rebuilt through scratch arrays into a curve on the caller's stack. After a
    // failure the flags may be set while record->curve is unchanged, so the status has to be
    // checked first.
    if (!host || !record || !stack) return KRT_ERR_ARG;
    const int dimension = host->Dimension();
    const bool rational = host->IsRational();
    record->dimension = dimension;
    record->rational = rational ? 1 : 0;
    record->closed = host->IsClosed() ? 1 : 0;
    record->periodic = host->IsPeriodic() ? 1 : 0;
    const int degree = host->Degree(), count = host->CVCount(), knots = host->KnotCount();
    if (!dimensionIsKnown(dimension) || !degreeFits(degree) || count < 1) return KRT_ERR_NLIB;

    ScratchStack scratch;
    // Taken from the caller's stack, not from scratch: the record keeps this pointer, so the stack
    // must live as long as the record is used.
    NlibCurve* curve = S_getcus(stack);
    if (!curve) return KRT_ERR_NOMEM;
    U_inicur(curve);
    curve->degree = static_cast<int16_t>(degree);
    double* T = extendedKnots(
        knots, [host](int i) { return host->Knot(i); }, [host](int end) { return host->SuperfluousKnot(end); },
        scratch.get());
    // Like S_getr1d, S_getp1d takes the highest index, hence count - 1 for count points.
    NlibPoint* points = S_getp1d(count - 1, scratch.get());
    double* weights = S_getr1d(count - 1, scratch.get());
    if (!T || !points || !weights) return KRT_ERR_NOMEM;
    double buffer[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        // euclidean_rational divides the coordinates by the weight and writes the weight after
        // them, while not_rational writes coordinates alone. N_igs126 takes points and weights
        // separately, so weighted coordinates would apply the weight twice.
        host->GetCV(i, rational ? ON::euclidean_rational : ON::not_rational, buffer);
        const bool planar = dimension == 2;
        points[i] = {buffer[0], buffer[1], planar ? 0.0 : buffer[2]};
        // The weight follows the last coordinate, so a planar rational curve has it in buffer[2].
        // That is why z is forced to 0 for dimension 2 instead of being read from that slot.
        weights[i] = rational ? buffer[dimension] : 1.0;
    }
    // K extended knots: the range runs from T[d] to T[K - d - 1].
    const int K = knots + 2;
    // For a cubic with five points the host has 7 knots, so K is 9 and the range is T[3] to T[5].
    // For the clamped vector 0 0 0 0 m 1 1 1 1 this gives 0 to 1.
    const double range[2] = {T[degree], T[K - degree - 1]};
    if (N_igs126(count - 1, static_cast<int16_t>(degree), T, weights, points, range, curve, stack) != NLIB_OK)
        return KRT_ERR_NLIB;
    // The record receives the curve only after both the build and this definition test succeed, so
    // a rejected curve is never attached.
    if (E_curdef(curve, L"ReadCurve()") != NLIB_OK) return KRT_ERR_NLIB;
    record->curve = curve;
    return KRT_OK;
}

// The list exists after a successful call even if the curve had no NURBS form and nothing was
// appended.
int ONCONVAddCurve(const ON_Curve* curve, Ring** list, NlibStack* stack)
{
    if (!curve) return KRT_ERR_EMPTY;
    if (!list) return KRT_ERR_ARG;
    const int status = ensureList(list);
    if (status != KRT_OK) return status;
    return addCurveRecord(curve, list, stack);
}

// Represents a point as a curve collapsed to one place, so that it can travel in the same list as
// real curves. Dimension and flags of the record stay zero, since ReadCurve is not involved.
int ONCONVAddPoint(const ON_Point* point, Ring** list, NlibStack* stack)
{
    if (!point) return KRT_ERR_EMPTY;
    if (!list || !stack) return KRT_ERR_ARG;
    const NlibPoint at{point->point.x, point->point.y, point->point.z};
    int status = ensureList(list);
    if (status != KRT_OK) return status;
    auto* record = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    if (!record) return KRT_ERR_NOMEM;
    NlibCurve* curve = S_getcus(stack);
    if (!curve) status = KRT_ERR_NOMEM;
    if (status == KRT_OK) {
        U_inicur(curve);
        // A record without its curve would reach the approximation with nothing to read.
        if (N_curpoi(at, 2, 2, curve, stack) != NLIB_OK) status = KRT_ERR_NLIB;
    }
    if (status == KRT_OK) {
        record->curve = curve;
        status = LSTAppend(*list, &record);
    }
    // One release point serves every failure after the allocation. The record is either in the
    // list or freed here, never both.
    if (status != KRT_OK) releaseUnlisted(record);
    return status;
}

// The shape of the result depends on the segment count: none adds nothing, one adds a plain curve
// record without a compound, and two or more add a single compound whose subcurves hold the pieces
// in order.
int ONCONVAddPolyCurve(const ON_PolyCurve* polyCurve, Ring** list, NlibStack* stack)
{
    if (!polyCurve) return KRT_ERR_EMPTY;
    if (!list) return KRT_ERR_ARG;
    const int count = polyCurve->Count();
    if (count == 0) return KRT_OK;
    if (count == 1) {
        const ON_Curve* only = polyCurve->SegmentCurve(0);
        return only ? ONCONVAddCurve(only, list, stack) : KRT_OK;
    }
    auto* compound = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    if (!compound) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    // Null segments, and segments without a NURBS form, are left out, so the compound can hold
    // fewer pieces than the host reports. A segment that is itself a poly-curve goes through
    // ONCONVAddCurve and becomes one NURBS curve, not a nested compound.
    for (int i = 0; status == KRT_OK && i < count; ++i)
        if (const ON_Curve* segment = polyCurve->SegmentCurve(i))
            status = ONCONVAddCurve(segment, &compound->subcurves, stack);
    // A compound without pieces would stop the approximation; like a curve without a NURBS form it adds nothing.
    const bool empty = countOf(compound->subcurves) == 0;
    // The compound is listed only when complete. If the third of four segments fails, the two
    // already read are released with it and the caller's list is left without a partial curve.
    if (status == KRT_OK && !empty) status = appendRecord(list, compound);
    if (status != KRT_OK || empty) releaseUnlisted(compound);
    return status;
}

int ONCONVAddAnyCurve(const ON_Curve* curve, Ring** list, NlibStack* stack)
{
    if (!curve) return KRT_ERR_EMPTY;
    if (!list) return KRT_ERR_ARG;
    const ON_PolyCurve* polyCurve = ON_PolyCurve::Cast(curve);
    if (!polyCurve) return ONCONVAddCurve(curve, list, stack);
    // The wrapper makes a poly-curve occupy exactly one list position. Three segments give
    // wrapper, compound, three curves; one segment gives wrapper, curve. Callers must therefore
    // look into subcurves when a record has no curve of its own.
    auto* wrapper = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    if (!wrapper) return KRT_ERR_NOMEM;
    int status = ONCONVAddPolyCurve(polyCurve, &wrapper->subcurves, stack);
    const bool empty = countOf(wrapper->subcurves) == 0;
    if (status == KRT_OK && !empty) status = appendRecord(list, wrapper);
    if (status != KRT_OK || empty) releaseUnlisted(wrapper);
    return status;
}

// ---- Surfaces ----

int ReadSurface(const ON_NurbsSurface* host, KdrSurface* record, NlibStack* stack)
{
    // The surface counterpart of ReadCurve, with host direction 0 as u and 1 as v. As there, flags
    // are written before the geometry is checked, and record->surface is set only at the end.
    if (!host || !record || !stack) return KRT_ERR_ARG;
    const int dimension = host->Dimension();
    const bool rational = host->IsRational();
    record->dimension = dimension;
    record->rational = rational ? 1 : 0;
    record->closedU = host->IsClosed(0) ? 1 : 0;
    record->closedV = host->IsClosed(1) ? 1 : 0;
    record->periodicU = host->IsPeriodic(0) ? 1 : 0;
    record->periodicV = host->IsPeriodic(1) ? 1 : 0;
    const int du = host->Degree(0), dv = host->Degree(1);
    const int nu = host->CVCount(0), nv = host->CVCount(1);
    if (!dimensionIsKnown(dimension) || !degreeFits(du) || !degreeFits(dv) || nu < 1 || nv < 1) return KRT_ERR_NLIB;

    ScratchStack scratch;
    NlibSurface* surface = S_getsus(stack);
    if (!surface) return KRT_ERR_NOMEM;
    U_inisur(surface);
    double* S = extendedKnots(
        host->KnotCount(0), [host](int i) { return host->Knot(0, i); },
        [host](int end) { return host->SuperfluousKnot(0, end); }, scratch.get());
    double* T = extendedKnots(
        host->KnotCount(1), [host](int i) { return host->Knot(1, i); },
        [host](int end) { return host->SuperfluousKnot(1, end); }, scratch.get());
    // Both grids are indexed [i][j] with i along u and j along v, the order in which the host is
    // read below.
    NlibPoint** points = S_getp2d(nu - 1, nv - 1, scratch.get());
    double** weights = S_getr2d(nu - 1, nv - 1, scratch.get());
    if (!S || !T || !points || !weights) return KRT_ERR_NOMEM;
    double buffer[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            host->GetCV(i, j, ON::not_rational, buffer);
            points[i][j] = {buffer[0], buffer[1], dimension == 2 ? 0.0 : buffer[2]};
            // The buffer has room for coordinates only, so the weight is read from the host's raw
            // control point, where it follows the last coordinate. The raw coordinates there are
            // multiplied by the weight and are not used.
            weights[i][j] = rational ? host->CV(i, j)[dimension] : 1.0;
        }
    }
    const int Ku = host->KnotCount(0) + 2, Kv = host->KnotCount(1) + 2;
    // With three points of degree 2 in u, the host has 4 knots, Ku is 6 and the range is S[2] to
    // S[3], the single span. The v direction follows the same rule with its own degree and count.
    const double urange[2] = {S[du], S[Ku - du - 1]};
    const double vrange[2] = {T[dv], T[Kv - dv - 1]};
    if (N_igs128(nu - 1, nv - 1, static_cast<int16_t>(du), static_cast<int16_t>(dv), S, T, weights, points, urange,
                 vrange, surface, stack) != NLIB_OK)
        return KRT_ERR_NLIB;
    if (E_surdef(surface, L"ReadSurface()") != NLIB_OK) return KRT_ERR_NLIB;
    record->surface = surface;
    return KRT_OK;
}

int ONCONVAddSurface(const ON_Surface* surface, Ring** list, NlibStack* stack)
{
    if (!surface) return KRT_ERR_EMPTY;
    if (!list) return KRT_ERR_ARG;
    const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(surface);
    ON_NurbsSurface form;
    if (!nurbs && surface->GetNurbForm(form, 0.0) != 0) nurbs = &form;
    // Unlike ONCONVAddCurve, this returns before the list is created, so *list may still be null
    // after KRT_OK.
    if (!nurbs) return KRT_OK;
    auto* record = static_cast<KdrSurface*>(std::calloc(1, sizeof(KdrSurface)));
    if (!record) return KRT_ERR_NOMEM;
    int status = ReadSurface(nurbs, record, stack);
    if (status == KRT_OK) status = appendRecord(list, record);
    // A plain free is enough because the surface itself was taken from the NLib stack, not from
    // the heap.
    if (status != KRT_OK) std::free(record);
    return status;
}

// ---- Breps ----

int ONCONVBrepToNlib(const ON_Brep* brep, NlibBrep* out, NlibStack* stack)
{
    // Builds all the lists first and links them afterwards. The lists of `out` must be empty on
    // entry, because host indices are used directly as positions in them. On failure the records
    // made so far stay in `out`, and the caller has to release them; ONCONVAddBrep does so with
    // NLIBFreeBrep.
    if (!brep) return KRT_ERR_EMPTY;
    if (!out) return KRT_ERR_ARG;
    int status = checkBrepIndices(*brep);
    if (status == KRT_OK) status = appendBlankRecords<NlibEdge>(brep->m_E.size(), &out->edges);
    if (status == KRT_OK) status = appendBlankRecords<NlibLoop>(brep->m_L.size(), &out->loops);
    if (status == KRT_OK) status = ensureList(&out->vertices);
    for (std::size_t i = 0; status == KRT_OK && i < brep->m_V.size(); ++i) {
        auto* vertex = static_cast<NlibVertex*>(std::calloc(1, sizeof(NlibVertex)));
        if (!vertex) return KRT_ERR_NOMEM;
        *vertex = {brep->m_V[i].point.x, brep->m_V[i].point.y, brep->m_V[i].point.z};
        status = LSTAppend(out->vertices, &vertex);
        if (status != KRT_OK) std::free(vertex);
    }
    // Curves and surfaces must keep the host's numbering, since trims, edges and faces refer to
    // them by index. A null entry therefore stands where a conversion gave nothing.
    if (status == KRT_OK) status = convertKeepingPositions(brep->m_C2, &out->parcurves, stack, ONCONVAddAnyCurve);
    if (status == KRT_OK) status = convertKeepingPositions(brep->m_C3, &out->edgecurves, stack, ONCONVAddAnyCurve);
    if (status == KRT_OK) status = convertKeepingPositions(brep->m_S, &out->surfaces, stack, ONCONVAddSurface);
    if (status != KRT_OK) return status;

    // Taken only after all these lists are complete, since the vectors are snapshots and would
    // miss later additions.
    const std::vector<NlibVertex*> vertices = recordsOf<NlibVertex>(out->vertices);
    const std::vector<NlibEdge*> edges = recordsOf<NlibEdge>(out->edges);
    const std::vector<KdrCurve*> parcurves = recordsOf<KdrCurve>(out->parcurves);
    const std::vector<KdrCurve*> edgecurves = recordsOf<KdrCurve>(out->edgecurves);
    const std::vector<NlibLoop*> loops = recordsOf<NlibLoop>(out->loops);

    status = ensureList(&out->trims);
    for (std::size_t i = 0; status == KRT_OK && i < brep->m_T.size(); ++i) {
        const ON_BrepTrim& host = brep->m_T[i];
        auto* trim = static_cast<NlibTrim*>(std::calloc(1, sizeof(NlibTrim)));
        if (!trim) return KRT_ERR_NOMEM;
        trim->edge = host.m_ei == -1 ? nullptr : edges[host.m_ei];
        trim->startVertex = vertices[host.m_vi[0]];
        trim->endVertex = vertices[host.m_vi[1]];
        // May be null when the host's 2D curve had no NURBS form; the same holds for the curve of
        // an edge below.
        trim->paramCurve = parcurves[host.m_c2i];
        trim->type = host.m_type;
        trim->reversed = host.m_bRev3d ? 1 : 0;
        status = LSTAppend(out->trims, &trim);
        if (status != KRT_OK) std::free(trim);
    }
    if (status != KRT_OK) return status;
    const std::vector<NlibTrim*> trims = recordsOf<NlibTrim>(out->trims);

    // Edges are filled after the trims because each edge lists trim pointers, while the trims
    // needed only the address of their still blank edge.
    for (std::size_t i = 0; status == KRT_OK && i < brep->m_E.size(); ++i) {
        const ON_BrepEdge& host = brep->m_E[i];
        NlibEdge* edge = edges[i];
        edge->startVertex = vertices[host.m_vi[0]];
        edge->endVertex = vertices[host.m_vi[1]];
        edge->curve = edgecurves[host.m_c3i];
        status = LSTCreate(sizeof(void*), &edge->trims);
        for (std::size_t k = 0; status == KRT_OK && k < host.m_ti.size(); ++k)
            status = LSTAppend(edge->trims, &trims[host.m_ti[k]]);
    }
    for (std::size_t i = 0; status == KRT_OK && i < brep->m_L.size(); ++i) {
        NlibLoop* loop = loops[i];
        status = LSTCreate(sizeof(void*), &loop->trims);
        if (status == KRT_OK) status = LSTCreate(sizeof(void*), &loop->edges);
        const NlibEdge* last = nullptr;
        for (std::size_t k = 0; status == KRT_OK && k < brep->m_L[i].m_ti.size(); ++k) {
            NlibTrim* trim = trims[brep->m_L[i].m_ti[k]];
            // Gives the trim its way back to the loop. It could not be set when the trim was made,
            // because the host's trim is reached here through the loop's own list.
            trim->loop = loop;
            status = LSTAppend(loop->trims, &trim);
            // A run of trims on one edge lists it once; trims without an edge list nothing.
            if (status == KRT_OK && trim->edge && trim->edge != last) {
                status = LSTAppend(loop->edges, &trim->edge);
                // Remembers the last listed edge, and a trim without an edge leaves it unchanged.
                // Edges A, A, none, A give one entry, while A, B, A gives three, because only
                // neighbours are compared, not the whole list or the wrap from end to start.
                last = trim->edge;
            }
        }
    }
    return status;
}

int ONCONVFaceLoops(const ON_BrepFace* face, int /*index*/, NlibBrep* brep, NlibFace* out)
{
    if (!face || !brep || !out) return KRT_ERR_ARG;
    // The lookup vectors are rebuilt on every call. ONCONVAddBrep builds them once for all its
    // faces and calls faceLoops directly.
    const BrepRecords records{recordsOf<NlibLoop>(brep->loops), recordsOf<KdrSurface>(brep->surfaces)};
    return faceLoops(*face, records, brep, out);
}

int ONCONVAddBrep(const ON_Brep* brep, const ON_Object* /*attributes*/, Ring** brepList, Ring** faceList,
                  NlibStack* stack)
{
    if (!brep) return KRT_ERR_EMPTY;
    if (!brepList || !faceList) return KRT_ERR_ARG;
    auto* record = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    if (!record) return KRT_ERR_NOMEM;
    int status = ONCONVBrepToNlib(brep, record, stack);
    // The faces are made while the brep is still only ours, so that any failure up to its listing leaves nothing.
    if (status == KRT_OK) status = ensureList(&record->faces);
    const BrepRecords records{recordsOf<NlibLoop>(record->loops), recordsOf<KdrSurface>(record->surfaces)};
    for (std::size_t i = 0; status == KRT_OK && i < brep->m_F.size(); ++i) {
        NlibFace* face = nullptr;
        // Each face is listed in the brep before its loops are linked, so that a failure in
        // faceLoops leaves it reachable for NLIBFreeBrep. Only a face whose append failed has to
        // be freed separately.
        status = NLIBCreateFace(&face);
        if (status != KRT_OK) break;
        status = LSTAppend(record->faces, &face);
        if (status != KRT_OK) {
            std::free(face);
            break;
        }
        status = faceLoops(brep->m_F[i], records, record, face);
        face->untrimmed = brep->FaceIsSurface(static_cast<int>(i)) ? 1 : 0;
    }
    if (status == KRT_OK) status = appendRecord(brepList, record);
    if (status != KRT_OK) {
        NLIBFreeBrep(record);
        return status;
    }
    // From here the brep is the list's: a failure leaves it there with the faces listed so far.
    status = ensureList(faceList);
    // faceList receives the same face pointers that record->faces holds, not new faces, so a face
    // must not be released through both. After a failed append the remaining visits do nothing.
    NLIBForEachSlot<NlibFace>(record->faces, [&](NlibFace*& face) {
        if (status == KRT_OK) status = LSTAppend(*faceList, &face);
    });
    return status;
}

int ONCONVBrepFaceCount(const ON_Brep* brep) { return brep ? static_cast<int>(brep->m_F.size()) : 0; }
