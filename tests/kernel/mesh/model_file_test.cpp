/*
 * Exercises loading of 3dm model files and conversion of the loaded objects into parts, curves and
 * faces. A fixed in-memory model is serialised to bytes, written whole, cut or patched into a
 * folder of its own for each test, and loaded back through ONCONVLoadModelFile into caller-owned
 * arrays. A load also fills layer and material tables that the colour and material lookups read
 * without being passed them, so those lookups need a load first and turn grey once the tables are
 * cleared. Tests compare results with the source model by index, so the order in which the model
 * adds its objects is part of the expectations.
 */
#include "kernel/mesh/model_file.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_cost.h"
#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/host_units.h"
#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_Material.h"
#include "platform/opennurbs/opennurbs.h"
#include "platform/win32/wide_text.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/progress_watch.h"

namespace {

using kestrova_test::OwnedPtrArray;

// Descriptors open in this process.
int openDescriptors()
{
    // The listing's own descriptor is open while it is read and so is counted too. It adds the
    // same to each call, which leaves before-and-after comparisons valid. If the directory can't
    // be opened the result is 0.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// A flat 1 x 1 NURBS patch at height z.
ON_NurbsSurface* patch(double z)
{
    // Dimension 3, non-rational, order 2 and two control points in both directions. openNURBS
    // keeps order + count - 2 knots, here 2 per direction, so the knots 0 and 1 set below give the
    // domain 0 to 1.
    auto* surface = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double cv[4] = {double(i), double(j), z, 1.0};
            surface->SetCV(i, j, ON::euclidean_rational, cv);
        }
    for (int dir = 0; dir < 2; ++dir) {
        surface->SetKnot(dir, 0, 0.0);
        surface->SetKnot(dir, 1, 1.0);
    }
    return surface;
}

// A brep of three untrimmed faces, one patch each (at heights 0, 1, 2), every loop along the domain's sides.
ON_Brep* threeFaceBrep()
{
    auto* brep = new ON_Brep;
    // Counterclockwise from the origin, so side k runs from corner k to corner k + 1 and matches
    // iso[k]: south, east, north, west. Reordering one array without the other would mislabel the
    // trims.
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    for (int f = 0; f < 3; ++f) {
        brep->m_S.push_back(patch(f));
        // Vertices aren't shared between faces: face f owns the four starting at 4 * f, so side 3
        // of face 1 runs from vertex 7 back to vertex 4.
        const int v0 = static_cast<int>(brep->m_V.size());
        for (const auto& c : corners) brep->m_V.push_back(ON_BrepVertex{ON_3dPoint(c[0], c[1], f)});
        ON_BrepLoop loop;
        for (int k = 0; k < 4; ++k) {
            const double* a = corners[k];
            const double* b = corners[(k + 1) % 4];
            // One index serves the trim, its edge and both its curves, because the four arrays
            // grow by one together on each pass. Side 2 of face 1 is number 6 in all of them.
            // Pushing to one array without the others would break the links.
            const int t = static_cast<int>(brep->m_T.size());
            brep->m_C2.push_back(new ON_LineCurve(ON_3dPoint(a[0], a[1], 0), ON_3dPoint(b[0], b[1], 0)));
            // The 2d curve above lies in the surface's parameter plane, and this one in space at
            // height f. Their x and y agree because the patch maps its unit domain straight onto
            // the unit square.
            brep->m_C3.push_back(new ON_LineCurve(ON_3dPoint(a[0], a[1], f), ON_3dPoint(b[0], b[1], f)));
            ON_BrepEdge edge;
            edge.m_c3i = t;
            edge.m_ti.push_back(t);
            edge.m_vi[0] = v0 + k;
            edge.m_vi[1] = v0 + (k + 1) % 4;
            brep->m_E.push_back(edge);
            ON_BrepTrim trim;
            trim.m_c2i = t;
            trim.m_ei = t;
            trim.m_vi[0] = edge.m_vi[0];
            trim.m_vi[1] = edge.m_vi[1];
            trim.m_type = ON_BrepTrim::boundary;
            trim.m_iso = iso[k];
            brep->m_T.push_back(trim);
            loop.m_ti.push_back(t);
        }
        brep->m_L.push_back(loop);
        // The loop was pushed just before, so its index is size - 1, which equals f, as does the
        // surface index: face, loop and surface share one number.
        brep->m_F.push_back(ON_BrepFace{{static_cast<int>(brep->m_L.size()) - 1}, f});
    }
    return brep;
}

// Two quads side by side.
ON_Mesh* quadMesh()
{
    auto* mesh = new ON_Mesh;
    // Vertices go in by column: 2 * i is at y = 0 and 2 * i + 1 at y = 1, six in total.
    for (int i = 0; i < 3; ++i) {
        mesh->m_V.push_back(ON_3fPoint(float(i), 0, 0));
        mesh->m_V.push_back(ON_3fPoint(float(i), 1, 0));
    }
    ON_MeshFace quad;
    for (int q = 0; q < 2; ++q) {
        // Corners run counterclockwise. Quad 0 is 0, 2, 3, 1 and quad 1 is 2, 4, 5, 3, so they
        // share the edge between vertices 2 and 3.
        const int a = 2 * q;
        quad.vi[0] = a;
        quad.vi[1] = a + 2;
        quad.vi[2] = a + 3;
        quad.vi[3] = a + 1;
        mesh->m_F.push_back(quad);
    }
    return mesh;
}

// A clamped cubic with four control points at x = 0 to 3 and y alternating 0 and 1. Order 4 with 4
// points takes 6 knots in openNURBS, three at each end, which makes it a single Bezier span.
ON_NurbsCurve* cubic()
{
    auto* curve = new ON_NurbsCurve(3, false, 4, 4);
    for (int i = 0; i < 4; ++i) {
        const double cv[4] = {double(i), i % 2 ? 1.0 : 0.0, 0.0, 1.0};
        curve->SetCV(i, ON::euclidean_rational, cv);
    }
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) curve->SetKnot(i, knots[i]);
    return curve;
}

// Three sides of a 2 x 2 square joined end to end and left open on the left. The polycurve takes
// ownership of the appended lines.
ON_PolyCurve* threeSegments()
{
    auto* poly = new ON_PolyCurve;
    const ON_3dPoint p[4] = {ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0), ON_3dPoint(2, 2, 0), ON_3dPoint(0, 2, 0)};
    for (int k = 0; k < 3; ++k) poly->Append(new ON_LineCurve(p[k], p[k + 1]));
    return poly;
}

// The last character lies outside the basic plane: one wide character where wchar_t has 32 bits,
// but a surrogate pair in UTF-16 and four bytes in UTF-8. A conversion that handles just 16-bit
// units would damage it.
const wchar_t* const kMeshName = L"Ma\u00df-Netz \u7f51\u683c \U0001F600";
const wchar_t* const kLayerName = L"Ebene \u00e4\u00f6\u00fc";

// The sources are plain integers so that tests can also pass values outside the enums, such as 7.
// For the colour, 0 takes it from the layer, 1 from the object and 2 from the material; for the
// material, 0 means the layer's and 1 the object's own, picked by materialIndex.
ON_3dmObjectAttributes attributes(const wchar_t* name, int layer, int colour, int source, int materialSource = 0,
                                  int materialIndex = -1)
{
    ON_3dmObjectAttributes a;
    a.m_name = name;
    a.m_layer_index = layer;
    a.m_color = static_cast<unsigned int>(colour);
    a.m_color_source = static_cast<ON_3dmObjectAttributes::color_source>(source);
    a.m_material_source = static_cast<ON_3dmObjectAttributes::material_source>(materialSource);
    a.m_material_index = materialIndex;
    return a;
}

// The model every test loads: two layers (the second black), three materials, six objects in this order.
struct Model {
    std::vector<ON_Layer> layers;
    std::vector<ON_Material> materials;
    std::vector<std::unique_ptr<ON_Object>> objects;
    // Runs parallel to objects: attrs[i] belongs to objects[i], and bytes() writes them as pairs.
    // Entries go in through add() to keep the two the same length.
    std::vector<ON_3dmObjectAttributes> attrs;

    Model()
    {
        ON_Layer red;
        red.m_name = L"Default";
        red.m_color = ON_Color(255, 0, 0);
        // An index into the materials below, so objects that take their material from this layer
        // get (40, 50, 60). The second layer leaves its index at the default of -1, meaning none.
        red.m_render_material_index = 1;
        ON_Layer black;
        black.m_name = kLayerName;
        black.m_color = ON_Color(0, 0, 0);
        black.m_bVisible = false;
        layers = {red, black};
        const int diffuse[3][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        for (const auto& d : diffuse) {
            ON_Material m;
            m.SetDiffuse(ON_Color(d[0], d[1], d[2]));
            materials.push_back(m);
        }
        // Colours are packed with red in the low byte, so 0x030201 is red 1, green 2, blue 3. The
        // source is 0, the layer, so this stored colour differs from the layer's red and shows
        // which of the two a function used.
        add(threeFaceBrep(), attributes(L"Brep", 0, 0x030201, 0));
        add(quadMesh(), attributes(kMeshName, 1, ON_Color(200, 100, 50), 1));
        add(cubic(), attributes(L"Cubic", 1, 0x0A0B0C, 2, 1, 2));
        add(threeSegments(), attributes(L"Poly", 0, 0, 2, 0));
        add(new ON_Point(ON_3dPoint(1, 2, 3)), attributes(L"Point", 1, 0x00FF00, 0));
        add(patch(5), attributes(L"Plain", 0, 0, 1));
    }
    void add(ON_Object* object, const ON_3dmObjectAttributes& a)
    {
        objects.emplace_back(object);
        attrs.push_back(a);
    }

    // Serialises the current state of the members, so a test can change layers or attributes and
    // call it again. Sections must follow the order of the format, with empty bitmap, group and
    // light tables written as begin and end pairs.
    std::vector<unsigned char> bytes() const
    {
        ON_BinaryArchiveBuffer archive(ON::write);
        ON_3dmProperties properties;
        properties.m_notes = L"notes";
        ON_3dmSettings settings;
        // The calls are chained through ok: after the first failure nothing more is written, and
        // the expectation below reports it once.
        bool ok = archive.Write3dmStartSection(4, L"written by the test") && archive.Write3dmProperties(properties) &&
                  archive.Write3dmSettings(settings) && archive.BeginWrite3dmBitmapTable() &&
                  archive.EndWrite3dmBitmapTable() && archive.BeginWrite3dmMaterialTable();
        for (const ON_Material& m : materials) ok = ok && archive.Write3dmMaterial(m);
        ok = ok && archive.EndWrite3dmMaterialTable() &&
             archive.BeginWrite3dmLayerTable(0, static_cast<int>(layers.size()));
        for (const ON_Layer& l : layers) ok = ok && archive.Write3dmLayer(l);
        ok = ok && archive.EndWrite3dmLayerTable() && archive.BeginWrite3dmGroupTable() &&
             archive.EndWrite3dmGroupTable() && archive.BeginWrite3dmLightTable() && archive.EndWrite3dmLightTable() &&
             archive.BeginWrite3dmObjectTable(static_cast<int>(objects.size()));
        for (std::size_t i = 0; i < objects.size(); ++i) ok = ok && archive.Write3dmObject(*objects[i], &attrs[i]);
        ok = ok && archive.EndWrite3dmObjectTable() && archive.Write3dmEndMark();
        EXPECT_TRUE(ok);
        return archive.Bytes();
    }
};

// The caller's arrays of a load, released with everything in them.
struct Loaded {
    PtrArray* objects = nullptr;
    PtrArray* attributes = nullptr;
    PtrArray* layers = nullptr;
    PtrArray* colours = nullptr;
    // The arrays must exist before a load, which fills arrays passed in by the caller and doesn't
    // create them.
    Loaded()
    {
        ARRPtrCreate(4, 4, &objects);
        ARRPtrCreate(4, 4, &attributes);
        ARRPtrCreate(4, 4, &layers);
        ARRPtrCreate(4, 4, &colours);
    }
    ~Loaded()
    {
        // Objects and attributes go through their own release calls because they are C++ objects
        // behind untyped slots. Layer and colour records are plain blocks, released with free
        // before their array goes.
        ONCONVFreeObjectsArray(&objects);
        ONCONVFreeAttributesArray(&attributes);
        for (PtrArray* records : {layers, colours}) {
            for (int i = 0; i < records->count; ++i) std::free(records->slots[i]);
            ARRPtrFree(records);
        }
        // The tables outlive the arrays unless cleared, and would leak into the next test's
        // lookups. Since they are shared, destroying one Loaded also ends colour lookups for
        // another that is still alive.
        ONCONVClearModelTables();
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    // Expects the out parameter to become -1 whatever the status, so tests for refused files check
    // it as well.
    int load(const std::wstring& path)
    {
        int out = 0;
        const int status = ONCONVLoadModelFile(0, path.c_str(), objects, attributes, layers, &out);
        EXPECT_EQ(out, -1);
        return status;
    }
    const ON_3dmObjectAttributes* attrs(int i) const
    {
        return static_cast<const ON_3dmObjectAttributes*>(attributes->slots[i]);
    }
    const ON_Object* object(int i) const { return static_cast<const ON_Object*>(objects->slots[i]); }
    // Records reach this array only when a test passes it to a build or record call; load()
    // doesn't fill it.
    const ObjectColorRecord& colour(int i) const { return *static_cast<const ObjectColorRecord*>(colours->slots[i]); }
    const LoadedLayerRecord& layer(int i) const { return *static_cast<const LoadedLayerRecord*>(layers->slots[i]); }
};

class ModelFile : public meshtest::ProgressWatch {
protected:
    void SetUp() override
    {
        meshtest::ProgressWatch::SetUp();
        // The process id and test name keep apart runs that execute at the same time, and tests
        // that reuse file names such as cut.k3dm.
        folder =
            std::filesystem::temp_directory_path() / ("kestrova_model_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // Taken before the test body runs, so a test that changes the model afterwards must call
        // bytes() again; neither good nor the file at path follows the change.
        good = model.bytes();
        path = write(L"model \u00e9.k3dm", good);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        meshtest::ProgressWatch::TearDown();
    }
    // Writes the bytes into the folder; the file's wide path.
    std::wstring write(const std::wstring& name, const std::vector<unsigned char>& bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. An existing file of the same name is replaced, which lets
        // loops write one name repeatedly.
        std::ofstream(folder / std::filesystem::u8path(Utf8FromWide(name)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder.wstring() + L"/" + name;
    }

    Model model;
    std::vector<unsigned char> good;
    std::filesystem::path folder;
    std::wstring path;
};

TEST_F(ModelFile, LoadsLayersMaterialsAndObjectsInFileOrderAndClosesTheFile)
{
    // The fuzz target's seeds are files this writer made.
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::ofstream(std::filesystem::path(seeds) / "model", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    // Taken before the load, since the check afterwards is for an equal count and not for a fixed
    // number.
    const int before = openDescriptors();
    Loaded loaded;
    ASSERT_EQ(loaded.load(path), KRT_OK);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(barsDestroyed, barsMade);
    EXPECT_FALSE(KRTIsOperationRunning());

    ASSERT_EQ(loaded.objects->count, 6);
    ASSERT_EQ(loaded.attributes->count, 6);
    EXPECT_NE(ON_Brep::Cast(loaded.object(0)), nullptr);
    EXPECT_NE(ON_Mesh::Cast(loaded.object(1)), nullptr);
    EXPECT_NE(ON_NurbsCurve::Cast(loaded.object(2)), nullptr);
    EXPECT_NE(ON_PolyCurve::Cast(loaded.object(3)), nullptr);
    EXPECT_NE(ON_Point::Cast(loaded.object(4)), nullptr);
    EXPECT_NE(ON_NurbsSurface::Cast(loaded.object(5)), nullptr);
    // The attributes must survive the round trip in full, and at the same index as in the source
    // model.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(*loaded.attrs(i) == model.attrs[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(ON_Brep::Cast(loaded.object(0))->m_F.size(), 3u);
    EXPECT_EQ(ON_Mesh::Cast(loaded.object(1))->QuadCount(), 2);
    EXPECT_EQ(ON_PolyCurve::Cast(loaded.object(3))->Count(), 3);
    // The brep counts once and not per face, and the plain NURBS surface is the second. The curves
    // are the cubic and the polycurve; the point falls into none of the three counts.
    EXPECT_EQ(ONCONVCountSurfaces(loaded.objects), 2);
    EXPECT_EQ(ONCONVCountCurves(loaded.objects), 2);
    EXPECT_EQ(ONCONVCountMeshes(loaded.objects), 1);
    EXPECT_EQ(ONCONVCountCurves(nullptr), 0);

    // Layer records: the black layer is recorded grey; its non-ASCII name comes through as wide text.
    ASSERT_EQ(loaded.layers->count, 2);
    EXPECT_STREQ(loaded.layer(0).name, L"Default");
    EXPECT_EQ(loaded.layer(0).red, 255);
    EXPECT_EQ(loaded.layer(0).green, 0);
    EXPECT_EQ(loaded.layer(0).visible, 1);
    EXPECT_EQ(loaded.layer(0).index, 0);
    EXPECT_STREQ(loaded.layer(1).name, kLayerName);
    // The file holds (0, 0, 0) for this layer. Only the record is turned to grey 192: an object
    // coloured by the same layer still resolves to black, as the colour test shows for object 4.
    EXPECT_EQ(loaded.layer(1).red, 192);
    EXPECT_EQ(loaded.layer(1).green, 192);
    EXPECT_EQ(loaded.layer(1).blue, 192);
    EXPECT_EQ(loaded.layer(1).visible, 0);
    EXPECT_EQ(loaded.layer(1).index, 1);
}

// Display colours and render materials resolved against the loaded layers and materials.
TEST_F(ModelFile, ColoursComeFromTheLayerTheObjectOrTheMaterial)
{
    Loaded loaded;
    ASSERT_EQ(loaded.load(path), KRT_OK);
    struct Case {
        int object;
        int red, green, blue;
        int material; // the render material's index
    } cases[] = {
        {0, 255, 0, 0, 1},     // from layer 0; its render material 1
        {1, 200, 100, 50, -1}, // from the object; layer 1 has no render material
        {2, 70, 80, 90, 2},    // from the object's own material 2
        {3, 40, 50, 60, 1},    // from the material of layer 0
        {4, 0, 0, 0, -1},      // from the black layer as it is
        {5, 255, 255, 255, 1}, // from the object (white packed as 0x00FFFFFF, set below)
    };
    // Object 5 is stored with colour 0, so it is made white in the loaded attributes. The source
    // model and the file stay as they were.
    ON_3dmObjectAttributes* white = static_cast<ON_3dmObjectAttributes*>(loaded.attributes->slots[5]);
    white->m_color = ON_Color(255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const ON_Color colour = ONCONVObjectColor(loaded.attrs(c.object));
        EXPECT_EQ(colour.Red(), c.red);
        EXPECT_EQ(colour.Green(), c.green);
        EXPECT_EQ(colour.Blue(), c.blue);
        ON_Material material;
        // A marker that no case expects: where there is no render material the call has to write
        // -1 itself, and leaving the argument alone would show up as 7.
        material.SetMaterialIndex(7);
        ONCONVObjectMaterial(loaded.attrs(c.object), &material);
        EXPECT_EQ(material.MaterialIndex(), c.material);
        if (c.material >= 0) {
            EXPECT_EQ(static_cast<unsigned int>(material.Diffuse()),
                      static_cast<unsigned int>(model.materials[static_cast<std::size_t>(c.material)].Diffuse()));
        }
    }
    // A layer outside the table, an unknown source, no attributes, and no tables at all give grey.
    const ON_3dmObjectAttributes outside = attributes(L"", 9, 0, 0);
    const ON_3dmObjectAttributes unknown = attributes(L"", 0, 0, 7);
    // Asks for the object's own material 3, while the table ends at index 2.
    const ON_3dmObjectAttributes fromMaterial = attributes(L"", 0, 0, 2, 1, 3);
    for (const ON_3dmObjectAttributes* a :
         {&outside, &unknown, &fromMaterial, static_cast<const ON_3dmObjectAttributes*>(nullptr)})
        EXPECT_EQ(static_cast<unsigned int>(ONCONVObjectColor(a)), static_cast<unsigned int>(ON_Color(128, 128, 128)));
    // The attributes are still valid here, so grey now can only come from the missing tables:
    // object 0 was red a moment ago. Loaded clears them again on destruction, so clearing must be
    // repeatable.
    ONCONVClearModelTables();
    EXPECT_EQ(static_cast<unsigned int>(ONCONVObjectColor(loaded.attrs(0))),
              static_cast<unsigned int>(ON_Color(128, 128, 128)));
    FaceMaterial face{};
    ONCONVSetMaterialColor(ON_Color(1, 2, 3), &face);
    EXPECT_EQ(face.colour.red, 1);
    EXPECT_EQ(face.colour.green, 2);
    EXPECT_EQ(face.colour.blue, 3);
}

TEST_F(ModelFile, PartBuildsSelectMeshesBrepsOrBothWithOneColourRecordPerFaceOrMesh)
{
    Loaded loaded;
    ASSERT_EQ(loaded.load(path), KRT_OK);
    struct Case {
        int flags;
        int meshes, faces;
        std::vector<std::wstring> names; // of the colour records, in order
    } cases[] = {
        {MODEL_PART_MESHES, 1, 0, {kMeshName}},
        {MODEL_PART_BREPS, 0, 3, {L"Brep", L"Brep", L"Brep"}},
        {MODEL_PART_MESHES | MODEL_PART_BREPS, 1, 3, {L"Brep", L"Brep", L"Brep", kMeshName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        meshtest::NewPart part;
        OwnedPtrArray colours;
        ARRPtrCreate(4, 4, &colours.a);
        ASSERT_EQ(
            ONCONVCreatePartFromObjects(c.flags, L"Imported", loaded.objects, loaded.attributes, colours.a, part.p),
            KRT_OK);
        // Both flags together give the sum of the single cases: one mesh, and one brep carrying
        // three faces.
        EXPECT_EQ(PARTCountMeshes(part.p), c.meshes);
        // A build that makes no faces may leave the list null, so it is tested before it is
        // counted.
        EXPECT_EQ(part->faces ? LSTCount(part->faces) : 0, c.faces);
        EXPECT_EQ(meshtest::brepCount(part.p), c.faces ? 1 : 0);
        if (c.meshes) {
            // The mesh in the part takes the name passed to the build, while its colour record
            // keeps the object's own name. Its two quads become four triangles.
            EXPECT_STREQ(meshtest::meshAt(part.p, 0)->name, L"Imported");
            EXPECT_EQ(meshtest::meshAt(part.p, 0)->trianglecount, 4);
        }
        ASSERT_EQ(colours.a->count, static_cast<int>(c.names.size()));
        for (int i = 0; i < colours.a->count; ++i) {
            const auto* record = static_cast<const ObjectColorRecord*>(colours.a->slots[i]);
            EXPECT_EQ(record->name, c.names[static_cast<std::size_t>(i)]);
            const bool brep = c.names[static_cast<std::size_t>(i)] == L"Brep";
            // The record holds the colour stored on the object, not the resolved one. The brep
            // shows (1, 2, 3) although its layer is red, with colorFromLayer and layerIndex
            // telling a reader to look further.
            EXPECT_EQ(record->red, brep ? 1 : 200);
            EXPECT_EQ(record->green, brep ? 2 : 100);
            EXPECT_EQ(record->blue, brep ? 3 : 50);
            EXPECT_EQ(record->layerIndex, brep ? 0 : 1);
            EXPECT_EQ(record->colorFromLayer, brep ? 1 : 0);
            // Frees the record itself, once nothing below in the loop needs it.
            std::free(colours.a->slots[i]);
        }
    }
    // Without attributes no records are made; the faces are still built.
    meshtest::NewPart part;
    OwnedPtrArray colours;
    ARRPtrCreate(4, 4, &colours.a);
    ASSERT_EQ(ONCONVCreatePartFromObjects(3, L"m", loaded.objects, nullptr, colours.a, part.p), KRT_OK);
    EXPECT_EQ(colours.a->count, 0);
    EXPECT_EQ(LSTCount(part->faces), 3);
    EXPECT_EQ(ONCONVCreatePartFromObjects(3, L"m", loaded.objects, nullptr, colours.a, nullptr), KRT_ERR_ARG);
}

TEST_F(ModelFile, TheCurveBuildMakesCurvePolyCurveAndPointRecords)
{
    Loaded loaded;
    ASSERT_EQ(loaded.load(path), KRT_OK);
    GeomObj* geometry = nullptr;
    ASSERT_EQ(GEOMOBJCreate(0, 7, &geometry), KRT_OK);
    ASSERT_EQ(ONCONVCreateCurvesFromObjects(loaded.objects, loaded.attributes, loaded.colours, geometry), KRT_OK);
    ASSERT_NE(geometry->curves, nullptr);
    // Three of the six objects qualify: the brep, the mesh and the plain surface are passed over.
    // The remaining ones keep their file order, so curve i and colour record i describe the same
    // object.
    ASSERT_EQ(LSTCount(geometry->curves), 3);
    // The list stores pointers, so LSTGetAt gives the address of a slot that has to be
    // dereferenced once.
    const auto* curve = *static_cast<KdrCurve**>(LSTGetAt(geometry->curves, 0));
    const auto* poly = *static_cast<KdrCurve**>(LSTGetAt(geometry->curves, 1));
    const auto* point = *static_cast<KdrCurve**>(LSTGetAt(geometry->curves, 2));
    EXPECT_NE(curve->curve, nullptr);
    EXPECT_EQ(curve->dimension, 3);
    // A polycurve has no curve of its own; its segments hang in subcurves. A point does have a
    // curve and is told apart by dimension 0.
    EXPECT_EQ(poly->curve, nullptr);
    ASSERT_NE(poly->subcurves, nullptr);
    EXPECT_EQ(LSTCount(poly->subcurves), 3);
    EXPECT_NE(point->curve, nullptr);
    EXPECT_EQ(point->dimension, 0);
    ASSERT_EQ(loaded.colours->count, 3);
    const wchar_t* names[3] = {L"Cubic", L"Poly", L"Point"};
    const int colourFromLayer[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(loaded.colour(i).name, names[i]);
        EXPECT_EQ(loaded.colour(i).colorFromLayer, colourFromLayer[i]);
    }
    EXPECT_EQ(loaded.colour(2).green, 255);
    EXPECT_EQ(loaded.colour(2).layerIndex, 1);
    GEOMOBJFree(&geometry);
}

TEST_F(ModelFile, WithoutLayersObjectsColouredByTheirLayerAreGrey)
{
    // The objects still refer to layers 0 and 1, which the file no longer contains, so those
    // indices point past an empty table.
    model.layers.clear();
    Loaded loaded;
    ASSERT_EQ(ARRPtrAppend(&model, loaded.layers), KRT_OK); // a stale slot the load clears, not frees
    ASSERT_EQ(loaded.load(write(L"nolayers.k3dm", model.bytes())), KRT_OK);
    EXPECT_EQ(loaded.layers->count, 0);
    EXPECT_EQ(loaded.objects->count, 6);
    EXPECT_EQ(static_cast<unsigned int>(ONCONVObjectColor(loaded.attrs(0))),
              static_cast<unsigned int>(ON_Color(128, 128, 128)));
    EXPECT_EQ(static_cast<unsigned int>(ONCONVObjectColor(loaded.attrs(1))),
              static_cast<unsigned int>(ON_Color(200, 100, 50)));
}

TEST_F(ModelFile, NamesAreCutToTheirFieldsAndStayWide)
{
    // Longer than both name fields, and made of a character that takes two bytes in UTF-8, so a
    // cut counted in bytes would give a different length from one counted in wide characters.
    const std::wstring longName = std::wstring(600, L'\u00e9') + L"end";
    model.layers[0].m_name = longName.c_str();
    model.attrs[1].m_name = longName.c_str();
    good = model.bytes();
    Loaded loaded;
    ASSERT_EQ(loaded.load(write(L"long.k3dm", good)), KRT_OK);
    // Building a wstring reads up to the terminator, so equality shows both the length of 253 and
    // that the cut name is still terminated. The colour record's field is longer and keeps 507.
    EXPECT_EQ(std::wstring(loaded.layer(0).name), longName.substr(0, 253));
    ASSERT_EQ(ONCONVAddObjectColorRecord(loaded.attrs(1), loaded.colours), KRT_OK);
    EXPECT_EQ(std::wstring(loaded.colour(0).name), longName.substr(0, 507));
    model.attrs[1].m_name = kMeshName;
    ASSERT_EQ(ONCONVAddObjectColorRecord(&model.attrs[1], loaded.colours), KRT_OK);
    EXPECT_STREQ(loaded.colour(1).name, kMeshName);
    EXPECT_EQ(ONCONVAddObjectColorRecord(nullptr, loaded.colours), KRT_ERR_ARG);
}

// Every cut before the end of the object table, and counts or lengths past their end, give -55 with the file
// closed; whatever was read stays with the caller and is released with it (the leak checker sees the rest).
TEST_F(ModelFile, CutOrCorruptedTablesAreRefusedWithTheFileClosed)
{
    // The object table ends where the end chunk (8 bytes) begins.
    const std::size_t objectsEnd = good.size() - 8;
    const int before = openDescriptors();
    // Cuts at and just after every section's header, and at bytes spread over the rest.
    std::vector<std::size_t> cuts;
    for (std::size_t start = 0; start < objectsEnd;) {
        // A chunk header is a 4-byte typecode and a 4-byte length. These offsets cut before and
        // inside the typecode, before and inside the length, at the start of the body and one byte
        // into it. The very first cut is an empty file.
        for (const std::size_t in : {0, 3, 4, 7, 8, 9}) cuts.push_back(start + in);
        // Steps over the header and the body by the little-endian length: bytes 2C 01 00 mean 300,
        // a step of 308. The top length byte is left out, which holds for sections under 16 MB.
        start += 8 + (good[start + 4] | good[start + 5] << 8 | good[start + 6] << 16);
    }
    // The walk above jumps over table bodies as a whole; this stride of 1, 30, 59 and so on
    // reaches the entries inside them.
    for (std::size_t cut = 1; cut < objectsEnd; cut += 29) cuts.push_back(cut);
    cuts.push_back(objectsEnd - 1);
    for (const std::size_t cut : cuts) {
        Loaded loaded;
        const std::vector<unsigned char> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(loaded.load(write(L"cut.k3dm", part)), KRT_ERR_MODEL_FILE) << "cut at " << cut;
    }
    EXPECT_EQ(openDescriptors(), before);

    // Where each section or table starts, found by its typecode.
    const auto find = [&](unsigned int typecode) {
        for (std::size_t i = 0; i + 4 <= good.size(); ++i)
            if ((good[i] | good[i + 1] << 8 | good[i + 2] << 16 | unsigned(good[i + 3]) << 24) == typecode) return i;
        ADD_FAILURE() << std::hex << typecode;
        return std::size_t(0);
    };
    // Overwrites four bytes in little-endian order without changing the size: 77 becomes 4D 00 00
    // 00.
    const auto poke = [](std::vector<unsigned char>& bytes, std::size_t at, unsigned int value) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(value >> (8 * k));
    };
    // One field is damaged at a time. Offset 0 is a chunk's typecode, 4 its length and 8 the start
    // of its body; the layer table's count sits at 12, the object table's at 8. As a signed number
    // 0xFFFFFFFF is -1, and the start version of 5 differs from the 4 that the writer put there.
    struct Damage {
        const char* what;
        unsigned int typecode;
        std::size_t offset; // from the chunk start
        unsigned int value;
    } damages[] = {
        {"layer count", ON_3dm_layer_table, 12, 0x7FFFFFFF},
        {"negative layer count", ON_3dm_layer_table, 12, 0xFFFFFFFF},
        {"object count", ON_3dm_object_table, 8, 0x10000000},
        {"material entry length", ON_3dm_material, 4, 0x7FFFFF00},
        {"settings unit", ON_3dm_settings, 8, 77},
        {"start version", ON_3dm_start, 8, 5},
        {"object chunk typecode", ON_3dm_object, 0, 0x12345678},
        {"geometry length", ON_3dm_geometry, 4, 0x7FFFFFF0},
        {"layer table length", ON_3dm_layer_table, 4, 0x7FFFFFF0},
    };
    for (const Damage& damage : damages) {
        // A fresh copy for each case, so that damage doesn't add up and a refusal belongs to the
        // named field.
        std::vector<unsigned char> bad = good;
        poke(bad, find(damage.typecode) + damage.offset, damage.value);
        Loaded loaded;
        EXPECT_EQ(loaded.load(write(L"bad.k3dm", bad)), KRT_ERR_MODEL_FILE) << damage.what;
    }
    EXPECT_EQ(openDescriptors(), before);

    // A file that is not there.
    Loaded missing;
    EXPECT_EQ(missing.load(folder.wstring() + L"/none.k3dm"), KRT_ERR_NOFILE);
    int out = 0;
    // A null array is refused as a bad argument even though the file at path is good, and the out
    // parameter still becomes -1.
    EXPECT_EQ(ONCONVLoadModelFile(0, path.c_str(), nullptr, missing.attributes, missing.layers, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, -1);
}

TEST_F(ModelFile, AFileCutInItsEndChunkIsRefusedQuicklyWithNothingWritten)
{
    // Every cut within the 8-byte end chunk; the objects before it are whole.
    for (std::size_t cut = 1; cut <= 8; ++cut) {
        Loaded loaded;
        const std::vector<unsigned char> part(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(loaded.load(write(L"cut.k3dm", part)), KRT_ERR_MODEL_FILE) << "cut by " << cut;
    }
    // An end chunk that claims a body is no end chunk.
    std::vector<unsigned char> longEnd = good;
    // The last four bytes are the end chunk's length, so this sets its low byte to 4. The four
    // bytes appended next make the length true, which leaves the presence of a body as the sole
    // reason to refuse.
    longEnd[good.size() - 4] = 4;
    longEnd.insert(longEnd.end(), 4, 0);
    Loaded withBody;
    EXPECT_EQ(withBody.load(write(L"body.k3dm", longEnd)), KRT_ERR_MODEL_FILE);

    // Measured in a child: refused within a second of CPU time and 100 MB, and the folder unchanged.
    for (const std::size_t cut : {1, 4, 8}) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const std::wstring file =
            write(L"cut" + std::to_wstring(cut) + L".k3dm",
                  std::vector<unsigned char>(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut)));
        // Taken after the cut file is written, so that file is part of both snapshots and any
        // difference comes from the load.
        const auto before = kestrova_test::FolderSnapshot(folder);
        // The status comes back as text, because the child's memory isn't shared with this
        // process. Loaded is built inside the child so that its cost is measured there too.
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] {
            Loaded loaded;
            return std::to_string(loaded.load(file));
        });
        ASSERT_TRUE(cost.exited) << cost.printed;
        EXPECT_EQ(cost.answer, std::to_string(KRT_ERR_MODEL_FILE));
        EXPECT_LT(cost.cpuSeconds, 1.0);
        // The limit is in kilobytes: 100 * 1024 is 100 MB.
        EXPECT_LT(cost.peakGrowthKb, 100 * 1024);
        EXPECT_EQ(kestrova_test::FolderSnapshot(folder), before);
    }
}

TEST_F(ModelFile, AnEntryThatCannotBeReadBecomesADefaultAndUnknownChunksArePassedOver)
{
    // The second material's body gets a bad version; an unknown chunk goes before the layer table.
    std::vector<unsigned char> bytes = good;
    std::size_t second = 0;
    // The counter goes up only on a match, because && skips it otherwise, so the loop stops at the
    // second material entry. Position 0 can stand for not found, since the file begins with its
    // start section.
    for (std::size_t i = 0, seen = 0; i + 4 <= bytes.size(); ++i)
        if ((bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | unsigned(bytes[i + 3]) << 24) == ON_3dm_material &&
            ++seen == 2) {
            second = i;
            break;
        }
    ASSERT_NE(second, 0u);
    // The first byte of the body, right after the 8-byte header. It is replaced in place, so the
    // lengths of the entry and its table stay correct and only this entry fails.
    bytes[second + 8] = 9;
    std::size_t layers = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if ((bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | unsigned(bytes[i + 3]) << 24) == ON_3dm_layer_table) {
            layers = i;
            break;
        }
    // Typecode 0x7E030201, length 4 and a body of four letters, 12 bytes in all. It goes between
    // two sections, so no enclosing length has to be adjusted.
    const unsigned char unknown[] = {0x01, 0x02, 0x03, 0x7E, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(layers), std::begin(unknown), std::end(unknown));
    Loaded loaded;
    ASSERT_EQ(loaded.load(write(L"entry.k3dm", bytes)), KRT_OK);
    EXPECT_EQ(loaded.objects->count, 6);
    EXPECT_EQ(loaded.layers->count, 2);
    // Object 3 takes layer 0's material 1, which is now the default.
    ON_Material material;
    ONCONVObjectMaterial(loaded.attrs(3), &material);
    // The failed entry keeps its place in the table. Dropping it would move material 2 down to
    // index 1 and give objects the wrong material, which the check on object 2 below would catch.
    EXPECT_EQ(material.MaterialIndex(), 1);
    EXPECT_EQ(static_cast<unsigned int>(material.Diffuse()), static_cast<unsigned int>(ON_Material().Diffuse()));
    ONCONVObjectMaterial(loaded.attrs(2), &material);
    EXPECT_EQ(static_cast<unsigned int>(material.Diffuse()), static_cast<unsigned int>(ON_Color(70, 80, 90)));
}

TEST_F(ModelFile, AnAbortKeepsTheObjectsReadSoFar)
{
    abortAtStep = 3; // the first step opens the file, then one per object
    Loaded loaded;
    EXPECT_EQ(loaded.load(path), KRT_ERR_ABORTED);
    // Step 2 covers object 0 and step 3 stops the load before object 1 is kept. Objects and
    // attributes stay equal in number, so the pairs remain usable.
    EXPECT_EQ(loaded.objects->count, 1);
    EXPECT_EQ(loaded.attributes->count, 1);
    EXPECT_EQ(barsDestroyed, barsMade);
    EXPECT_FALSE(KRTIsOperationRunning());
}

TEST_F(ModelFile, ABrepFaceIsBuiltFromTheFirstFaceOnItsSurfaceWithTheObjectsColour)
{
    Loaded loaded;
    ASSERT_EQ(loaded.load(path), KRT_OK);
    const ON_Brep* host = ON_Brep::Cast(loaded.object(0));
    // Declared after loaded and so destroyed before it; it must outlive the converted brep, which
    // is released at the end of the test body.
    surface_test::OwnedStack stack;
    NlibBrep brep{};
    ASSERT_EQ(ONCONVBrepToNlib(host, &brep, stack.get()), KRT_OK);
    NlibFace* face = nullptr;
    ASSERT_EQ(NLIBCreateFace(&face), KRT_OK);
    // The 2 is a surface index. Surface 2 is used by face 2 alone, so that is the face the call
    // finds.
    EXPECT_EQ(ONCONVAddBrepFace(host, loaded.attrs(0), &brep, 2, face), KRT_OK);
    ASSERT_NE(brep.faces, nullptr);
    EXPECT_EQ(LSTCount(brep.faces), 1);
    EXPECT_EQ(face->untrimmed, 1);
    EXPECT_EQ(face->surface, *static_cast<KdrSurface**>(LSTGetAt(brep.surfaces, 2)));
    // The face gets the resolved colour, red from layer 0, and not the (1, 2, 3) stored on the
    // object that a colour record would show.
    EXPECT_EQ(face->material.colour.red, 255);
    EXPECT_EQ(face->material.colour.green, 0);
    // Not a brep, or no face on the surface: nothing.
    NlibFace* other = nullptr;
    ASSERT_EQ(NLIBCreateFace(&other), KRT_OK);
    EXPECT_EQ(ONCONVAddBrepFace(loaded.object(1), loaded.attrs(1), &brep, 0, other), KRT_OK);
    // The brep has surfaces 0 to 2, so no face lies on 9. This counts as success with nothing
    // added, and the caller has to compare the face count to notice.
    EXPECT_EQ(ONCONVAddBrepFace(host, loaded.attrs(0), &brep, 9, other), KRT_OK);
    EXPECT_EQ(LSTCount(brep.faces), 1);
    // Neither call put this face into the brep's list, so it is still the test's to release.
    std::free(other);
    // The record's lists, then the stack.
    NlibBrep* owned = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    *owned = brep;
    // The local struct was copied into a heap block, and both now point at the same lists. The
    // release goes through the copy, after which brep and the face added to it must not be used.
    NLIBFreeBrep(owned);
}

} // namespace
