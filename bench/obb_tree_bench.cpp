// Oriented-box trees on a terrain of 708 x 708 nodes (999 698 triangles) and
// an 80-triangle sphere dropped on it at a million random placements, about
// half of them touching. In the same run: the terrain tree's build beside
// FCL's BVHModel<OBBd> build of the same triangles, the queries (all
// contacts) beside FCL's collide at the same placements, and 8 placements
// against all pairs of the same triangle test, which must give the same
// contacts (a difference fails the run). Goals: build and queries within
// 1.5x FCL; a query at least 1000x faster than all pairs. Each side is timed
// the same way, in the same process: the mean of three builds from the same
// triangles, and one pass of queries over its own built tree.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_goals.h"
#include "kernel/cam/part_tree.h"
#include "kernel/cam/tree_collide.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/obb_math.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"

#ifdef KESTROVA_HAVE_FCL
#include <fcl/fcl.h>
#endif

namespace {

constexpr int kNodes = 708;          // terrain nodes along x and y: 2 x 707 x 707 = 999 698 triangles
constexpr int kPlacements = 1000000; // sphere placements of the query runs
// The first six placements found touching and the first two found apart; printSummary also divides
// the all-pairs time by this number.
constexpr int kAllPairsPlacements = 8;
constexpr double kRadius = 3.0;

// Smooth height at any real x and y, within 10 of zero because the two waves have amplitudes 8 and
// 2. It sets both the mesh nodes and the height at which the spheres are dropped.
double terrainHeight(double x, double y)
{
    return 8 * std::sin(x * 0.03) * std::cos(y * 0.021) + 2 * std::sin((x + 2 * y) * 0.07);
}

// Plain arrays of a triangle mesh, shared by both libraries.
struct Arrays {
    std::vector<Point3> points;
    std::vector<int32_t> indices;
};

Arrays terrain()
{
    Arrays a;
    // Node (i, j) lands at index i * kNodes + j because j runs fastest; the index arithmetic below
    // depends on this order.
    for (int i = 0; i < kNodes; ++i)
        for (int j = 0; j < kNodes; ++j) a.points.push_back({double(i), double(j), terrainHeight(i, j)});
    for (int i = 0; i + 1 < kNodes; ++i)
        for (int j = 0; j + 1 < kNodes; ++j) {
            // Both triangles share the diagonal n00 to n11 and wind counterclockwise seen from
            // above. For i = 1, j = 2 the corners are n00 = 710, n10 = 1418, n11 = 1419 and n01 =
            // 711.
            const int n00 = i * kNodes + j, n10 = n00 + kNodes, n11 = n10 + 1, n01 = n00 + 1;
            a.indices.insert(a.indices.end(), {n00, n10, n11, n00, n11, n01});
        }
    return a;
}

// An icosahedron split once: 80 triangles on a sphere of the radius.
Arrays sphere()
{
    // The golden ratio, which makes the twelve points below the corners of a regular icosahedron.
    // They are not yet at the wanted radius; onSphere moves each emitted corner there.
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<Point3> p = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    auto onSphere = [](Point3 v) {
        OBBVecNormalize(&v);
        OBBVecScale(&v, &v, kRadius);
        return v;
    };
    Arrays a;
    for (const auto& f : faces) {
        const Point3 c[3] = {p[f[0]], p[f[1]], p[f[2]]};
        Point3 m[3];
        for (int k = 0; k < 3; ++k) {
            // m[k] is the middle of the edge from c[k] to the next corner, so m[2] lies between
            // c[2] and c[0]. It is still inside the sphere until onSphere pushes it out.
            OBBVecAdd(&m[k], &c[k], &c[(k + 1) % 3]);
            OBBVecScale(&m[k], &m[k], 0.5);
        }
        // Three corner triangles and the middle one, all keeping the winding of the parent face,
        // so 20 faces give 80 triangles.
        const Point3 tri[4][3] = {{c[0], m[0], m[2]}, {m[0], c[1], m[1]}, {m[2], m[1], c[2]}, {m[0], m[1], m[2]}};
        for (const auto& s : tri)
            for (const Point3& v : s) {
                // The index is taken before the point is appended, so it names that very point.
                // Corners are not shared here, unlike in terrain(): 80 triangles give 240 points
                // with indices 0 to 239.
                a.indices.push_back(static_cast<int32_t>(a.points.size()));
                a.points.push_back(onSphere(v));
            }
    }
    return a;
}

// Copies the plain arrays into the kernel's own array type and builds a mesh from them. The two
// temporary arrays are freed here, while the mesh passes to the caller. A failed creation aborts,
// since no benchmark could run without the mesh.
Mesh* meshOf(const Arrays& in)
{
    ElemArray *points = nullptr, *indices = nullptr;
    if (ARRCreate(sizeof(Point3), static_cast<int>(in.points.size()), 0, &points) != KRT_OK ||
        ARRCreate(sizeof(int32_t), static_cast<int>(in.indices.size()), 0, &indices) != KRT_OK)
        std::abort();
    for (const Point3& p : in.points) ARRAppend(&p, points);
    for (int32_t i : in.indices) ARRAppend(&i, indices);
    Mesh* mesh = nullptr;
    if (MESHCreateFromArrays(L"bench", points, indices, &mesh) != KRT_OK) std::abort();
    ARRFree(points);
    ARRFree(indices);
    return mesh;
}

// Pose of the sphere over the fixed terrain: a sphere point v lies at R * v + T. R is stored row
// by row.
struct Placement {
    Matrix3 R;
    Point3 T;
};

std::vector<Placement> placements()
{
    // The fixed seed repeats the same sequence on each run, so the tree, FCL and all pairs see
    // equal placements. Adding or reordering draws below changes every placement that follows.
    std::mt19937 rng(708);
    std::uniform_real_distribution<double> xy(10, kNodes - 11), offset(-2 * kRadius, 2 * kRadius);
    std::normal_distribution<double> g;
    std::vector<Placement> out(kPlacements);
    for (Placement& p : out) {
        // Four normal draws scaled to unit length form a quaternion spread evenly over all
        // rotations; uniform draws would favour some directions.
        double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        w /= n, x /= n, y /= n, z /= n;
        // Rotation matrix of the unit quaternion, row by row. With w = z = 0.7071 and x = y = 0
        // the first row comes to 0, -1, 0, a quarter turn about z.
        p.R = Matrix3{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
                       1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
                       1 - 2 * (x * x + y * y)}};
        // Centres stay between 10 and 697 while the terrain spans 0 to 707, so a sphere of radius
        // 3 never hangs over the edge. The offset of up to two radii either way leaves some
        // spheres clear of the surface and sinks others through it.
        const double px = xy(rng), py = xy(rng);
        p.T = {px, py, terrainHeight(px, py) + offset(rng)};
    }
    return out;
}

// What every benchmark shares, made once.
struct Scene {
    // Members are initialised in the order declared, so the arrays must stay above the meshes made
    // from them. The trees are built in the constructor body, once both meshes exist.
    Arrays terrainArrays = terrain();
    Arrays sphereArrays = sphere();
    Mesh* terrainMesh = meshOf(terrainArrays);
    Mesh* sphereMesh = meshOf(sphereArrays);
    PartTree* terrainTree = nullptr;
    PartTree* sphereTree = nullptr;
    std::vector<Placement> where = placements();
    // Contacts per placement, indexed like `where`. Each query benchmark fills its own list, and
    // printSummary compares the two.
    std::vector<int> ourCounts;
    std::vector<int> fclCounts;
    Scene()
    {
        if (OBBBuildMeshTree(terrainMesh, &terrainTree) != KRT_OK || OBBBuildMeshTree(sphereMesh, &sphereTree))
            std::abort();
    }
};

// Built on the first call. The benchmarks call it before their timed loop, which keeps the set-up
// out of the measured time.
Scene& scene()
{
    static Scene s;
    return s;
}

const Matrix3 kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
const Point3 kOrigin{0, 0, 0};

void BM_TreeBuild(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        PartTree* tree = nullptr;
        if (OBBBuildMeshTree(s.terrainMesh, &tree) != KRT_OK) state.SkipWithError("the build failed");
        // Freeing is part of the timed iteration, as it is for FCL, whose temporary model is
        // destroyed at the end of each iteration.
        OBBFreeTree(&tree);
    }
}

void BM_TreeQueries(benchmark::State& state)
{
    Scene& s = scene();
    long contacts = 0;
    for (auto _ : state) {
        // Starts each pass from zeros, so the counts describe one pass however many iterations
        // run.
        s.ourCounts.assign(s.where.size(), 0);
        for (size_t k = 0; k < s.where.size(); ++k) {
            const Placement& p = s.where[k];
            const int n =
                OBBCollide(s.terrainTree, &kIdentity, &kOrigin, 1, s.sphereTree, &p.R, &p.T, 1, OBB_ALL_CONTACTS);
            if (n < 0) state.SkipWithError("a query failed");
            s.ourCounts[k] = n;
            contacts += n;
        }
    }
    benchmark::DoNotOptimize(contacts);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.where.size()));
}

// All pairs of the same triangle test at one placement, the terrain's corners mapped into the sphere's frame as
// the query maps them.
std::vector<std::pair<int, int>> allPairs(const Scene& s, const Placement& p,
                                          const std::vector<std::array<Point3, 3>>& terrainCorners,
                                          const std::vector<std::array<Point3, 3>>& sphereCorners)
{
    // Inverse of the sphere's pose: a terrain point x becomes transpose(R) * (x - T). With R the
    // identity and T = (5, 0, 2), the corner (6, 0, 2) maps to (1, 0, 0). Another way of mapping
    // could round differently and decide a barely touching pair the other way, so keep it in step
    // with the query.
    Matrix3 mR;
    OBBMatTransposeMul(&mR, &p.R, &kIdentity);
    Point3 dt, mT;
    OBBVecSub(&dt, &kOrigin, &p.T);
    OBBScaledMatTransposeVec(&mT, 1.0, &p.R, &dt);
    std::vector<std::pair<int, int>> out;
    // The corners are mapped once per terrain triangle, then tested against all 80 sphere
    // triangles, nearly 80 million tests per placement. Walking i, then j, yields the pairs
    // already in ascending order, which BM_AllPairs relies on when comparing.
    for (size_t i = 0; i < terrainCorners.size(); ++i) {
        Point3 a[3];
        for (int c = 0; c < 3; ++c) OBBScaledMatVecAdd(&a[c], 1.0, &mR, &terrainCorners[i][c], &mT);
        for (size_t j = 0; j < sphereCorners.size(); ++j) {
            const auto& b = sphereCorners[j];
            if (OBBTrianglesIntersect(&a[0], &a[1], &a[2], &b[0], &b[1], &b[2]))
                out.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    (void)s;
    return out;
}

// Corners in the order of the tree's own triangle list, so that the pair numbers from allPairs can
// be compared with the contact ids. Copying them up front also keeps vertex lookups out of the
// timed loop.
std::vector<std::array<Point3, 3>> cornersOfTree(const PartTree* tree)
{
    std::vector<std::array<Point3, 3>> out(tree->count);
    for (int k = 0; k < tree->count; ++k) {
        MeshVertex* v[3];
        if (MESHGetTriangleVertices(tree->tris[k].tri, v) != KRT_OK) std::abort();
        for (int c = 0; c < 3; ++c) out[k][c] = {v[c]->x, v[c]->y, v[c]->z};
    }
    return out;
}

// Set on the first mismatch and not cleared afterwards; it decides the summary's wording and the
// exit status.
bool g_allPairsDiffer = false;

void BM_AllPairs(benchmark::State& state)
{
    Scene& s = scene();
    const auto terrainCorners = cornersOfTree(s.terrainTree);
    const auto sphereCorners = cornersOfTree(s.sphereTree);
    // Mostly touching placements, and two that are not.
    std::vector<size_t> chosen;
    for (size_t k = 0; k < s.where.size() && chosen.size() < kAllPairsPlacements - 2; ++k) {
        if (OBBCollide(s.terrainTree, &kIdentity, &kOrigin, 1, s.sphereTree, &s.where[k].R, &s.where[k].T, 1,
                       OBB_ALL_CONTACTS) > 0)
            chosen.push_back(k);
    }
    // Starts again from the first placement, because the loop above stopped as soon as it had six
    // touching ones.
    for (size_t k = 0; k < s.where.size() && chosen.size() < kAllPairsPlacements; ++k)
        if (OBBCollide(s.terrainTree, &kIdentity, &kOrigin, 1, s.sphereTree, &s.where[k].R, &s.where[k].T, 1,
                       OBB_ALL_CONTACTS) == 0)
            chosen.push_back(k);
    for (auto _ : state) {
        for (size_t k : chosen) {
            // The tree query and the sorting of its contacts serve only as the reference, so they
            // are kept off the clock; the all-pairs run and the comparison are timed.
            state.PauseTiming();
            const int n = OBBCollide(s.terrainTree, &kIdentity, &kOrigin, 1, s.sphereTree, &s.where[k].R, &s.where[k].T,
                                     1, OBB_ALL_CONTACTS);
            std::vector<std::pair<int, int>> tree;
            for (int c = 0; c < n; ++c) tree.emplace_back(OBBGetContacts()[c].id1, OBBGetContacts()[c].id2);
            // The tree reports contacts in the order of its walk, so they are sorted by terrain
            // and then sphere triangle to match allPairs. The comparison then catches missing,
            // extra and repeated pairs alike.
            std::sort(tree.begin(), tree.end());
            state.ResumeTiming();
            const auto all = allPairs(s, s.where[k], terrainCorners, sphereCorners);
            if (all != tree) {
                g_allPairsDiffer = true;
                std::printf("placement %zu: the tree found %zu contacts, all pairs %zu\n", k, tree.size(), all.size());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(chosen.size()));
}

#ifdef KESTROVA_HAVE_FCL

using FclModel = fcl::BVHModel<fcl::OBBd>;

// Converts the arrays to FCL's types and builds the hierarchy, which happens in endModel.
// BM_FclBuild times the conversion along with the build.
std::shared_ptr<FclModel> fclModel(const Arrays& a)
{
    std::vector<fcl::Vector3d> v;
    v.reserve(a.points.size());
    for (const Point3& p : a.points) v.emplace_back(p.x, p.y, p.z);
    std::vector<fcl::Triangle> t;
    t.reserve(a.indices.size() / 3);
    for (size_t k = 0; k + 2 < a.indices.size(); k += 3)
        t.emplace_back(a.indices[k], a.indices[k + 1], a.indices[k + 2]);
    auto model = std::make_shared<FclModel>();
    model->beginModel(static_cast<int>(t.size()), static_cast<int>(v.size()));
    model->addSubModel(v, t);
    model->endModel();
    return model;
}

void BM_FclBuild(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(fclModel(s.terrainArrays));
}

void BM_FclQueries(benchmark::State& state)
{
    Scene& s = scene();
    auto terrainModel = fclModel(s.terrainArrays);
    auto sphereModel = fclModel(s.sphereArrays);
    fcl::CollisionObjectd terrainObject(terrainModel, fcl::Transform3d::Identity());
    fcl::CollisionObjectd sphereObject(sphereModel, fcl::Transform3d::Identity());
    // FCL stops at the requested number of contacts, one by default, so the limit is raised to 1
    // 048 576 to collect them all. The false leaves out contact points, normals and depths, which
    // are not used here.
    fcl::CollisionRequestd request(1 << 20, false);
    long contacts = 0;
    for (auto _ : state) {
        s.fclCounts.assign(s.where.size(), 0);
        for (size_t k = 0; k < s.where.size(); ++k) {
            const Placement& p = s.where[k];
            fcl::Matrix3d R;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) R(r, c) = p.R.m[3 * r + c];
            sphereObject.setTransform(R, fcl::Vector3d(p.T.x, p.T.y, p.T.z));
            // A new result for each placement, because collide adds to the contacts a result
            // already holds.
            fcl::CollisionResultd result;
            fcl::collide(&terrainObject, &sphereObject, request, result);
            s.fclCounts[k] = static_cast<int>(result.numContacts());
            contacts += s.fclCounts[k];
        }
    }
    benchmark::DoNotOptimize(contacts);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.where.size()));
}

BENCHMARK(BM_FclBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FclQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

#endif

// The iteration counts are fixed: three builds to average, and one pass for the queries, which
// already covers a million placements.
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeQueries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AllPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

void printSummary(const RecordingReporter& r)
{
    const Scene& s = scene();
    const double build = r.time("BM_TreeBuild"), queries = r.time("BM_TreeQueries"), all = r.time("BM_AllPairs");
    // All three times are needed for the ratios below, so a run filtered down to fewer benchmarks
    // prints no summary.
    if (build <= 0 || queries <= 0 || all <= 0) return;
    long touching = 0;
    for (int n : s.ourCounts) touching += n > 0;
    // Both are milliseconds per placement. A pass of 20 000 ms over 1 000 000 placements is 0.02
    // ms, printed below as 20 us.
    const double perQuery = queries / s.where.size(), perAllPairs = all / kAllPairsPlacements;
    std::printf("\n%d terrain triangles, %d sphere triangles, %zu placements (%ld touching)\n", s.terrainTree->count,
                s.sphereTree->count, s.where.size(), touching);
    std::printf("  %-44s %10.1f ms\n", "tree build (mean of 3)", build);
    std::printf("  %-44s %10.3f us\n", "query, all contacts", perQuery * 1000);
    std::printf("  %-44s %10.1f ms  %s\n", "all pairs, per placement", perAllPairs,
                g_allPairsDiffer ? "DIFFERENT CONTACTS" : "same contacts as the tree");
#ifdef KESTROVA_HAVE_FCL
    const double fclBuild = r.time("BM_FclBuild"), fclQueries = r.time("BM_FclQueries");
    long fclTouching = 0, agree = 0;
    for (size_t k = 0; k < s.fclCounts.size(); ++k) {
        fclTouching += s.fclCounts[k] > 0;
        // Agreement is on touching or not, not on the number of contacts: 3 against 5 agrees, 3
        // against 0 does not.
        agree += (s.fclCounts[k] > 0) == (s.ourCounts[k] > 0);
    }
    std::printf("  %-44s %10.1f ms\n", "FCL BVHModel<OBBd> build (mean of 3)", fclBuild);
    std::printf("  %-44s %10.3f us  %ld touching, %ld of %zu placements agree\n", "FCL collide, all contacts",
                fclQueries / s.where.size() * 1000, fclTouching, agree, s.where.size());
    // Our time over FCL's, so lower is better: 300 ms against 250 ms gives 1.2, inside the limit
    // of 1.5.
    printGoal("obb tree build against fcl", build / fclBuild, 1.5);
    printGoal("obb tree query against fcl", queries / fclQueries, 1.5);
#else
    printGoalNotMeasured("obb tree build against fcl", 1.5, "built without FCL (libfcl-dev)");
    printGoalNotMeasured("obb tree query against fcl", 1.5, "built without FCL (libfcl-dev)");
#endif
    // Expressed per thousand, so that the line reads as every other goal: at most 1 means at least 1000x faster.
    printGoal("obb tree query x1000 against all pairs", 1000 * perQuery / perAllPairs, 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Needs the times the reporter gathered, so it comes after the run.
    printSummary(reporter);
    // After a run, the status reflects the contact comparison and not the speed goals.
    return g_allPairsDiffer ? 1 : 0;
}
