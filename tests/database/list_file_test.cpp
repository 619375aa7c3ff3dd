// The database list file: a curve section and a mesh section read by an
// independent decoder, round trips through a plain file and the host's
// archive, every truncation of a written section, and damaged fields.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stream_fixture.h"
#include "kernel/mesh/mesh_finalize.h"

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::makeTrace;
using kestrova_test::StreamModeName;
using kestrova_test::StreamTest;
using model_test::DocumentLayers;

namespace {

// A list of two layers, "A" and "B".
struct TwoLayers : CLayerList {
    // Starts without a default layer, so that "A" has index 0 and "B" index 1. The layer numbers
    // expected in the listing depend on that.
    TwoLayers() : CLayerList(NoDefaultLayer{})
    {
        for (const wchar_t* name : {L"A", L"B"})
            m_layers.AddTail(new CLayer(CString(name), false, true, ColorRGB16{1, 2, 3}, 0, true, true));
    }
};

// The object is expected to be in the database already. The layer may be null, which the file
// stores as index -1.
void setAttributes(MGraphic* object, const wchar_t* name, CLayer* layer, BYTE byLayer, int style, ColorRGB16 colour,
                   int stamp)
{
    object->SetName(CString(name));
    object->SetLayer(layer);
    object->SetColorByLayer(byLayer);
    object->SetStyle(style);
    object->SetColor(&colour);
    object->SetStamp(stamp);
}

// A database holding: curves a point on layer B, a deleted line, a line and an arc with a 40-character name and no
// layer, a curve without a trace; surfaces a square on layer A, a surface without a mesh, a deleted square. Every
// model object is freed with the fixture, the ones a reader made included.
class ListFileDb {
public:
    // The order of the calls fixes the positions: in the curve list 0 is the point, 1 the deleted
    // line, 2 the path and 3 the curve without a trace. The round trip fetches positions 0 and 2.
    explicit ListFileDb(CLayerList& layers) : m_document(&layers)
    {
        MCurve* point = new MCurve(makeTrace({{1, 2, 3}}), nullptr);
        db.AddCurve(point);
        setAttributes(point, L"Dot", layers.GetAt(1), 1, 3, {10, 20, 30}, 77);
        MCurve* deleted = new MCurve(makeTrace({{0, 0}, {9, 9}}), nullptr);
        db.AddCurve(deleted);
        // Deleting marks the curve but keeps it in the main list, so the list still counts four
        // and the writer has to skip this one by itself.
        db.DeleteCurve(deleted, 1);
        MCurve* path = new MCurve(makeTrace({{0, 0}, {2, 0}, {3, 1, 0, true}, {4, 0}}), nullptr);
        db.AddCurve(path);
        // Forty characters are more than the 32 units of the name field, and negative style and
        // stamp values show that the sign survives.
        setAttributes(path, L"abcdefghijklmnopqrstuvwxyz0123456789ABCD", nullptr, 0, -2, {255, 0, 65535}, -5);
        db.AddCurve(new MCurve());
        MSurface* square = new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), nullptr);
        db.AddSurface(square);
        setAttributes(square, L"Sq", layers.GetAt(0), 0, 1, {7, 8, 9}, 12);
        db.AddSurface(new MSurface());
        MSurface* gone = new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), nullptr);
        db.AddSurface(gone);
        db.DeleteSurface(gone, 1);
    }
    // Gathers the objects in a set, so that one reached by more than one way is freed once. The
    // lists are emptied before anything is deleted, because the database is destroyed after this
    // body and must not find freed pointers in them.
    ~ListFileDb()
    {
        std::set<CObject*> objects(read.begin(), read.end());
        for (CMObList* list : {&db.m_curveList, &db.m_surfaceList}) {
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.insert(list->GetNext(at));
        }
        for (CMObList* list :
             {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList, &db.m_surfaceSelection,
              &db.m_deletedSurfaceList})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
    }
    // Takes over the objects of a list a reader handed out, and the list.
    std::vector<MGraphic*> take(CObList* list)
    {
        std::vector<MGraphic*> objects;
        if (!list) return objects;
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            objects.push_back(static_cast<MGraphic*>(list->GetNext(at)));
            // Recorded here so that the destructor frees it: deleting the list below releases just
            // the list, not the objects it points to.
            read.push_back(objects.back());
        }
        delete list;
        return objects;
    }

    DocumentLayers m_document;
    MDataBase db;
    std::vector<CObject*> read;
};

// Error output is merged into the result, and a failing command adds "(failed)". Comparing the
// text is therefore enough to notice a failure, and the mismatch shows its message.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = pclose(pipe);
    return status == 0 ? out : out + "(failed)";
}

// The sections carry no names, so a reader must ask for them in this same order: curves first,
// then meshes.
void writeSections(MDataBase& db, FioHandle stream)
{
    EXPECT_EQ(db.WriteCurveList(stream), KRT_OK);
    EXPECT_EQ(db.WriteMeshList(stream), KRT_OK);
}

// Turns a trace into plain rows that can be compared across two separate traces, with the flags as
// a fourth number. The walk stops at the count or at a missing node, whichever comes first, and a
// null trace gives no rows.
std::vector<std::vector<double>> tracePointRows(Trace* trace)
{
    std::vector<std::vector<double>> points;
    RNode* node = trace ? trace->head : nullptr;
    for (int i = 0; node && i < LSTCount(trace); ++i, node = node->next) {
        const TracePt* p = TRACEPointOf(node);
        points.push_back({p->pos.x, p->pos.y, p->pos.z, double(p->flags)});
    }
    return points;
}

// Compares meshes by coordinates, as the vertex pointers of two meshes always differ. Triangles
// that are not live are skipped; each of the others gives three rows, so the unit square with its
// two triangles gives six.
std::vector<std::vector<double>> cornersOf(Mesh* mesh)
{
    std::vector<std::vector<double>> corners;
    for (int t = 0; mesh && t < mesh->trianglecount; ++t) {
        MeshVertex* v[3] = {};
        if (!MESHIsLiveTriangle(&mesh->triangles[t]) || MESHGetTriangleVertices(&mesh->triangles[t], v) != KRT_OK)
            continue;
        for (MeshVertex* vertex : v) corners.push_back({vertex->x, vertex->y, vertex->z});
    }
    return corners;
}

// Each wide character is cut to one byte, which is right for the plain ASCII names used here. The
// layer is left out of the text, and the round trip compares it as a pointer.
std::string attributesOf(const MGraphic* object)
{
    std::string name;
    const CString text = object->GetName();
    for (const wchar_t* c = text.GetString(); *c; ++c) name += static_cast<char>(*c);
    ColorRGB16 colour{};
    object->GetColor(&colour);
    return "\"" + name + "\" by " +
           std::to_string(object->GetColorByLayer()) + " style " + std::to_string(object->GetStyle()) + " colour " +
           std::to_string(colour.red) + " " + std::to_string(colour.green) + " " + std::to_string(colour.blue) +
           " stamp " + std::to_string(object->GetStamp());
}

} // namespace

TEST(ListFile, SectionsReadByAnIndependentDecoder)
{
    TwoLayers layers;
    ListFileDb fixture(layers);
    // The process number in the name keeps test processes running at the same time from writing
    // over each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrova_list_" + std::to_string(getpid()) + ".bin");
    {
        // The scope restores the stream mode when the block ends. The file is closed in the same
        // block, so its buffered bytes are on disk before the decoder starts.
        FioModeScope mode(FIO_STDIO);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        writeSections(fixture.db, file);
        std::fclose(file);
    }
    const std::string listing = run("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/list_file.py \"" + path.string() + "\"");
    std::filesystem::remove(path);
    // The deleted line and square, the curve without a trace and the surface without a mesh are left out; the
    // 40-character name is cut to 31; the arc's middle point keeps its flag.
    EXPECT_EQ(listing, "curves 2\n"
                       "curve 0 points 1\n"
                       "  1 2 3 flags 0\n"
                       "  name \"Dot\" layer 1 bylayer 1 style 3 colour 10 20 30 stamp 77\n"
                       "curve 1 points 4\n"
                       "  0 0 0 flags 0\n"
                       "  2 0 0 flags 0\n"
                       "  3 1 0 flags 16\n"
                       "  4 0 0 flags 0\n"
                       "  name \"abcdefghijklmnopqrstuvwxyz01234\" layer -1 bylayer 0 style -2 colour 255 0 65535 "
                       "stamp -5\n"
                       "meshes 1\n"
                       "mesh 0 \"arrays\" units 0 vertices 4 triangles 2\n"
                       "  v 0 0 0\n"
                       "  v 1 0 0\n"
                       "  v 1 1 0\n"
                       "  v 0 1 0\n"
                       "  t 0 1 2\n"
                       "  t 0 2 3\n"
                       "  name \"Sq\" layer 0 bylayer 0 style 1 colour 7 8 9 stamp 12\n");
}

// Adds nothing of its own; it gives these tests a suite name to which the two stream modes can be
// bound.
class ListFileStream : public StreamTest {};

// Writes both sections, reads them back as new objects and compares these with the originals, in
// plain file mode and again in archive mode.
TEST_P(ListFileStream, RoundTripGivesEveryFieldBack)
{
    TwoLayers layers;
    ListFileDb fixture(layers);
    FioHandle out = NewStream();
    writeSections(fixture.db, out);
    const Bytes bytes = Contents();
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS")) {
        // The fuzz target's first byte: bit 0 archive mode, bit 1 a layer list given.
        for (const char layersGiven : {0, 2}) {
            std::ofstream seed(std::string(seeds) + "/both_sections_" + (Mode() == FIO_ARCHIVE ? "archive" : "stdio") +
                                   (layersGiven ? "_layers" : ""),
                               std::ios::binary);
            // For an archive with layers the selector is 1 | 2 = 3, and for a plain file without
            // layers it is 0.
            const char selector = static_cast<char>((Mode() == FIO_ARCHIVE ? 1 : 0) | layersGiven);
            seed.write(&selector, 1);
            seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }

    FioHandle in = StreamHolding(bytes);
    CObList* curveList = nullptr;
    CObList* meshList = nullptr;
    ASSERT_EQ(fixture.db.ReadCurveList(in, &layers, &curveList), KRT_OK);
    ASSERT_EQ(fixture.db.ReadMeshList(in, &layers, &meshList), KRT_OK);
    const std::vector<MGraphic*> curves = fixture.take(curveList);
    const std::vector<MGraphic*> meshes = fixture.take(meshList);
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(meshes.size(), 1u);
    // The readers hand their results to the caller and leave the database alone, so it still holds
    // the four curves it was built with.
    EXPECT_EQ(fixture.db.m_curveList.GetCount(), 4) << "read objects are not added";

    // Positions 0 and 2 are the two curves that were written. The deleted line at 1 and the curve
    // without a trace at 3 have no counterpart among the read ones.
    const MCurve* originals[] = {static_cast<MCurve*>(fixture.db.m_curveList.GetHead()),
                                 static_cast<MCurve*>(fixture.db.m_curveList.GetAt(
                                     fixture.db.m_curveList.FindIndex(2)))};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const MCurve* back = static_cast<MCurve*>(curves[k]);
        // Read objects know their database even though they are in none of its lists.
        EXPECT_EQ(back->GetOwner(), &fixture.db);
        EXPECT_EQ(back->GetRuntimeClass(), RUNTIME_CLASS(MCurve));
        EXPECT_EQ(tracePointRows(back->GetKernelObject()), tracePointRows(originals[k]->GetKernelObject()));
        EXPECT_EQ(back->GetTypeFlags(), originals[k]->GetTypeFlags()) << "the shape class is taken again";
    }
    EXPECT_EQ(attributesOf(curves[0]), "\"Dot\" by 1 style 3 colour 10 20 30 stamp 77");
    // The pointer itself is compared: the stored index must lead back to the layer in the list
    // given to the reader, not to a copy.
    EXPECT_EQ(curves[0]->GetLayer(), layers.GetAt(1));
    EXPECT_EQ(attributesOf(curves[1]), "\"abcdefghijklmnopqrstuvwxyz01234\" by 0 style -2 colour 255 0 65535 stamp -5");
    EXPECT_EQ(curves[1]->GetLayer(), nullptr) << "index -1 names no layer";
    const MSurface* square = static_cast<MSurface*>(meshes[0]);
    EXPECT_EQ(square->GetOwner(), &fixture.db);
    EXPECT_EQ(cornersOf(square->GetKernelObject()),
              cornersOf(static_cast<MSurface*>(fixture.db.m_surfaceList.GetHead())->GetKernelObject()));
    EXPECT_EQ(attributesOf(square), "\"Sq\" by 0 style 1 colour 7 8 9 stamp 12");
    EXPECT_EQ(square->GetLayer(), layers.GetAt(0));
}

// Cuts each section at every length short of the whole. A reader that had already built some
// objects must drop them, because a partial list would look like a complete one to the caller.
TEST_P(ListFileStream, EveryTruncationFailsWithNothingHandedOut)
{
    TwoLayers layers;
    ListFileDb fixture(layers);
    FioHandle out = NewStream();
    ASSERT_EQ(fixture.db.WriteCurveList(out), KRT_OK);
    const Bytes curveSection = Contents();
    // A fresh stream, so that Contents gives the mesh section alone and the cut lengths count from
    // its own start.
    FioHandle meshOut = NewStream();
    ASSERT_EQ(fixture.db.WriteMeshList(meshOut), KRT_OK);
    const Bytes meshSection = Contents();
    for (const bool curves : {true, false}) {
        const Bytes& whole = curves ? curveSection : meshSection;
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE((curves ? "curves cut at " : "meshes cut at ") + std::to_string(length));
            FioHandle in = StreamHolding(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            CObList* list = nullptr;
            const int status = curves ? fixture.db.ReadCurveList(in, &layers, &list)
                                      : fixture.db.ReadMeshList(in, &layers, &list);
            EXPECT_NE(status, KRT_OK);
            EXPECT_EQ(list, nullptr);
            // Cut inside a count, a point, a vertex or an attribute block: the readers' own short-read status.
            if (length < 4 || length + LIST_ATTRIBUTE_BLOCK_BYTES > whole.size()) {
                EXPECT_EQ(status, KRT_ERR_READ);
            }
        }
    }
}

TEST_P(ListFileStream, EmptySectionsAndDamagedFields)
{
    TwoLayers layers;
    MDataBase empty;
    FioHandle out = NewStream();
    EXPECT_EQ(empty.WriteCurveList(out), KRT_OK);
    EXPECT_EQ(empty.WriteMeshList(out), KRT_OK);
    // An empty section is its count and nothing more: four zero bytes for each, eight in all.
    EXPECT_EQ(Contents(), Concat({Le32(0), Le32(0)}));
    CObList* list = nullptr;
    FioHandle in = StreamHolding(Contents());
    EXPECT_EQ(empty.ReadCurveList(in, &layers, &list), KRT_OK);
    // Reads on from where the curve reader stopped, so that reader must have consumed exactly its
    // own four bytes.
    EXPECT_EQ(empty.ReadMeshList(in, &layers, &list), KRT_OK);
    // An empty section succeeds without creating a list, so callers have to expect KRT_OK together
    // with a null list.
    EXPECT_EQ(list, nullptr);

    // One point, then an attribute block whose name fills its 32 units, whose layer index names no layer and
    // whose colour-by-layer word is 7.
    const auto block = [](int32_t layerIndex) {
        Bytes bytes;
        // Two bytes per character, low byte first, starting again at "a" after 26. With all 32
        // units used there is no terminator, so a reader that searched for one would run on into
        // the layer index.
        for (int i = 0; i < 32; ++i) bytes.insert(bytes.end(), {static_cast<unsigned char>('a' + i % 26), 0});
        // The block is 64 bytes of name, then 4 for the layer, 4 for colour by layer, 4 for the
        // style, 6 for the colour and 4 for the stamp, 86 in all.
        return Concat({bytes, Le32(layerIndex), Le32(7), Le32(4), {1, 0, 2, 0, 3, 0}, Le32(9)});
    };
    // A curve record is its point count, then three coordinates and a flag word per point: 4 + 24
    // + 4 = 32 bytes here.
    const Bytes onePoint = Concat({Le32(1), kestrova_test::LeDouble(1), kestrova_test::LeDouble(2),
                                   kestrova_test::LeDouble(3), Le32(0)});
    // The list has indices 0 and 1, so 2 lies just past its end, -1 stands for no layer and 1 is a
    // real one. An index out of range must not make the read fail.
    for (const int32_t layerIndex : {2, -1, 1}) {
        SCOPED_TRACE(layerIndex);
        in = StreamHolding(Concat({Le32(1), onePoint, block(layerIndex)}));
        list = nullptr;
        ASSERT_EQ(empty.ReadCurveList(in, &layers, &list), KRT_OK);
        ASSERT_NE(list, nullptr);
        // The object and the list are freed separately, since deleting the list does not delete
        // what it points to.
        std::unique_ptr<MGraphic> curve(static_cast<MGraphic*>(list->GetHead()));
        delete list;
        EXPECT_EQ(curve->GetName().GetLength(), 32) << "the field's own units only";
        EXPECT_EQ(curve->GetLayer(), layers.GetAt(layerIndex));
        // The stored word is 7, yet the object must report 1: anything other than zero is reduced
        // to a plain yes.
        EXPECT_EQ(curve->GetColorByLayer(), 1);
    }

    // Counts the stream cannot hold, negative counts and a record of no points give KRT_ERR_READ at once.
    const Bytes damaged[] = {Concat({Le32(1000000), onePoint, block(0)}), Concat({Le32(0xFFFFFFFF), onePoint}),
                             Concat({Le32(1), Le32(0), block(0), block(0)})};
    for (const Bytes& bytes : damaged) {
        list = nullptr;
        // Each reader gets its own stream over the same bytes, so the second does not start where
        // the first gave up.
        EXPECT_EQ(empty.ReadCurveList(StreamHolding(bytes), &layers, &list), KRT_ERR_READ);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(empty.ReadMeshList(StreamHolding(bytes), &layers, &list), KRT_ERR_READ);
        EXPECT_EQ(list, nullptr);
    }
}

// Runs each test of the suite twice, once over a plain file and once over the host's archive, with
// the mode's name in the test name.
INSTANTIATE_TEST_SUITE_P(Modes, ListFileStream, ::testing::Values(FIO_STDIO, FIO_ARCHIVE), StreamModeName);
