// The document file: what a save keeps, the order of its events, and saves and opens that fail.

#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_Material.h"
#include "rhino_test_support.h"

namespace {

using rhino_test::DocumentTest;
using rhino_test::StayingData;
using rhino_test::TravellingData;
using Lines = std::vector<std::string>;

// SetUp finds and loads the plug-in under this id, and the round-trip test looks for the same text
// in the line the plug-in prints, so spelling and letter case both matter.
const char kDocumentPlugIn[] = "BEF2D0A9-1DCF-47E8-8692-A5BECDD2E1F8";

// Reads to the end of the file without skipping whitespace bytes. A file that cannot be opened
// gives an empty vector and no error, so comparing two results proves something only if one of
// them is known to hold bytes.
std::vector<unsigned char> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    // Truncation matters when a name is used again: the damage test writes files of shrinking
    // length to one path, and no tail of the earlier one may remain. The stream is closed when the
    // function returns, so the bytes can be read by the next call.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The needle has to appear as one unbroken run. An empty needle is found in any non-empty
// haystack, so callers pass chunks that hold at least a header.
bool contains(const std::vector<unsigned char>& haystack, const std::vector<unsigned char>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A document test with a folder of its own and the test plug-in loaded.
class DocumentFile : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. Each test gets a new folder, so file names may repeat between
        // tests.
        char pattern[] = "/tmp/kestrova-document-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        CRhinoPlugInManager& manager = CRhinoPlugInManager::Manager();
        // The manager outlives a single test, so the plug-in is loaded from its library only if no
        // earlier test of this process has done so. What it prints while loading is captured to
        // keep it out of the test output.
        if (!manager.Find(ON_UuidFromString(kDocumentPlugIn))) {
            testing::internal::CaptureStdout();
            manager.LoadPlugIn(std::string(KESTROVA_TEST_PLUGINS) + "/test_plugin_document.so", kDocumentPlugIn,
                               "Software\\Test\\Plug-ins\\document");
            testing::internal::GetCapturedStdout();
        }
        CRhinoPlugIn* plugin = manager.Find(ON_UuidFromString(kDocumentPlugIn));
        ASSERT_NE(plugin, nullptr);
        // Another test of this process may have unloaded every plug-in; these tests need it loaded.
        testing::internal::CaptureStdout();
        // The result waits in a variable so that the capture has ended before the assertion below
        // can leave SetUp.
        const bool loaded = manager.EnsureLoaded(*plugin);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
    }
    void TearDown() override
    {
        // Entries cannot be removed from a folder without write permission, so the owner's rights
        // are given back before the folder is deleted. This covers a test that left while the
        // folder was read-only.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
        DocumentTest::TearDown();
    }

    // Plug-ins that write a chunk (every test plug-in loaded in this process does).
    int writingPlugIns() const
    {
        // A plug-in the manager lists but has unloaded is not counted. The event test expects one
        // redraw line for each plug-in counted here, both on save and on open.
        int count = 0;
        for (CRhinoPlugIn* plugin : CRhinoPlugInManager::Manager().PlugIns())
            if (plugin->IsLoaded()) ++count;
        return count;
    }

    // Passes on the answer of FileSave and captures nothing; each test wraps the call in its own
    // capture when it needs the printed text or wants it hidden. The temporary wide string lives
    // until the call has returned.
    bool save(const std::filesystem::path& path, const CRhinoFileWriteOptions& options = CRhinoFileWriteOptions())
    {
        return RhinoApp().FileSave(path.wstring().c_str(), options);
    }

    // One of every kind of object, on two layers, with both kinds of user data on the line.
    void fillDocument()
    {
        // Inches and 0.001 are read back by name in the round-trip test, so a change here has to
        // be made there too.
        ON_3dmUnitsAndTolerances units;
        units.m_unit_system = ON::inches;
        units.m_absolute_tolerance = 0.001;
        doc().Properties().SetUnitsAndTolerances(units);
        ON_Layer layer;
        layer.m_name = L"Cuts";
        layer.m_color = 0x0000FF;
        layer.m_bLocked = true;
        layer.m_render_material_index = 3;
        // The index is 1, since a new document already holds one layer. The tests read this layer
        // back as LayerTable()[1] and expect a count of 2.
        const int cuts = doc().LayerTable().AddLayer(layer);

        doc().AddPointObject(ON_3dPoint(1, 2, 3));
        // Colour and material are both set to come from the object, with values of their own, so a
        // field that is dropped or swapped with its neighbour shows up in the text of describe.
        ON_3dmObjectAttributes named;
        named.m_name = L"first line";
        named.m_layer_index = cuts;
        named.m_color = 0x00FF00;
        named.m_color_source = ON_3dmObjectAttributes::color_from_object;
        named.m_material_source = ON_3dmObjectAttributes::material_from_object;
        named.m_material_index = 2;
        CRhinoObject* line = doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0)), &named);
        // The number is what proves that the content, and not just the presence, of the user data
        // was saved: describe prints it as "travelling 31". This one is attached before the
        // StayingData, an order the round-trip test relies on when it cuts its expected text.
        TravellingData* saved = new TravellingData;
        saved->number = 31;
        line->AttachUserData(saved);
        line->AttachUserData(new StayingData);
        doc().AddCurveObject(ON_PolylineCurve({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)}));
        // An arc of a sixth of a turn and, next, a full circle of 2 pi, so both an open and a
        // closed arc curve are written.
        doc().AddCurveObject(ON_ArcCurve(ON_3dPoint(5, 0, 0), 2.0, M_PI / 3));
        const CRhinoObject* circle = doc().AddCurveObject(ON_ArcCurve(ON_3dPoint(-5, 0, 0), 1.5, 2 * M_PI));
        // Hiding gives one object a mode unlike the others. It stays in the list and is described,
        // as only deleted objects are skipped.
        doc().HideObject(circle);
        // Dimension 3, rational, order 3 with 3 control points. The library keeps order + count -
        // 2 knots, here 3 + 3 - 2 = 4, and the values 0, 0, 1, 1 make it a single span that starts
        // and ends on its outer points.
        ON_NurbsCurve nurbs(3, true, 3, 3);
        const double cvs[3][4] = {{0, 0, 0, 1}, {0.5, 0.5, 0, 0.5}, {1, 0, 0, 1}};
        // In this point style the fourth number is a weight and the first three are the plain
        // position, so the middle point lies at (0.5, 0.5, 0) with weight 0.5.
        for (int i = 0; i < 3; ++i) nurbs.SetCV(i, ON::euclidean_rational, cvs[i]);
        for (int i = 0; i < 4; ++i) nurbs.SetKnot(i, i < 2 ? 0.0 : 1.0);
        doc().AddCurveObject(nurbs);
        ON_PolyCurve poly;
        // The polycurve takes over the segments appended to it, so they are made with new and not
        // deleted here.
        poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0)));
        poly.Append(new ON_ArcCurve(ON_3dPoint(2, 1, 0), 1.0, M_PI));
        doc().AddCurveObject(poly);
        ON_Mesh mesh;
        // The fourth corner is lifted to 0.25, which makes the quad non-planar and gives the mesh
        // a box with height. A lost z value would therefore change the description.
        mesh.m_V = {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(1, 1, 0), ON_3fPoint(0, 1, 0.25f)};
        ON_MeshFace quad;
        quad.vi[0] = 0, quad.vi[1] = 1, quad.vi[2] = 2, quad.vi[3] = 3;
        mesh.m_F = {quad};
        doc().AddMeshObject(mesh);
        ON_Brep brep;
        // Order 2 with 2 points in each direction, so each direction has 2 + 2 - 2 = 2 knots, set
        // to 0 and 1 below. The height i * j is 0 at three corners and 1 at the corner (1, 1), so
        // exchanging heights between corners changes the surface.
        ON_NurbsSurface* patch = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double cv[3] = {double(i), double(j), double(i * j)};
                patch->SetCV(i, j, ON::not_rational, cv);
            }
        for (int dir = 0; dir < 2; ++dir) {
            patch->SetKnot(dir, 0, 0.0);
            patch->SetKnot(dir, 1, 1.0);
        }
        // The brep owns the surface and curves put in these arrays and frees them with itself. The
        // other parts refer to them by position, so the order of the pushes fixes the indices used
        // below.
        brep.m_S.push_back(patch);
        brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
        brep.m_C2.push_back(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
        brep.m_V = {ON_BrepVertex{ON_3dPoint(0, 0, 0)}, ON_BrepVertex{ON_3dPoint(1, 0, 0)}};
        // One chain through the arrays: face 0 uses surface 0 and loop 0, loop 0 holds trim 0,
        // trim 0 uses 2D curve 0 and edge 0, and edge 0 uses 3D curve 0 between vertices 0 and 1.
        // A new entry placed ahead of these would shift the indices.
        ON_BrepEdge edge;
        edge.m_c3i = 0, edge.m_vi[0] = 0, edge.m_vi[1] = 1, edge.m_ti = {0};
        brep.m_E = {edge};
        ON_BrepTrim trim;
        trim.m_c2i = 0, trim.m_ei = 0, trim.m_type = ON_BrepTrim::boundary, trim.m_iso = ON_Surface::S_iso;
        brep.m_T = {trim};
        brep.m_L = {ON_BrepLoop{{0}}};
        ON_BrepFace face;
        face.m_li = {0}, face.m_si = 0;
        brep.m_F = {face};
        doc().AddBrepObject(brep);
    }

    // Set by SetUp and removed with all its contents by TearDown, so a test must not keep files
    // here that it needs later.
    std::filesystem::path folder;
};

// What a reader compares: kind, id, attributes, box and saved user data of each live object.
std::vector<std::string> describe(CRhinoDoc& doc)
{
    // The lines follow the order of the document's object list, so comparing two results also
    // checks that objects come back in the same order.
    std::vector<std::string> lines;
    for (const CRhinoObject* object : doc.Objects()) {
        if (object->IsDeleted()) continue;
        const ON_BoundingBox box = object->BoundingBox();
        const CRhinoObjectAttributes& a = object->Attributes();
        char text[512];
        // Numbers of the box are printed with six significant digits, so smaller differences go
        // unseen here; the byte comparison of two saves is the stricter check. For the named line
        // the text includes "layer 1 colour 65280", as 0x00FF00 is 65280. Text beyond 511
        // characters would be cut.
        std::snprintf(text, sizeof text,
                      "%d %s %s layer %d colour %u/%d material %d/%d mode %d box %.6g %.6g %.6g %.6g %.6g %.6g",
                      static_cast<int>(object->ObjectType()), ON_UuidToString(a.m_uuid).c_str(),
                      rhino_test::narrow(a.m_name).c_str(), a.m_layer_index, a.m_color, a.m_color_source,
                      a.m_material_source, a.m_material_index, static_cast<int>(a.Mode()), box.m_min.x, box.m_min.y,
                      box.m_min.z, box.m_max.x, box.m_max.y, box.m_max.z);
        std::string line = text;
        // User data is listed in the order the object holds it. Data of another class adds the
        // same fixed words whatever it holds, so its content is not compared.
        for (const ON_UserData* data = object->FirstUserData(); data; data = data->Next()) {
            const TravellingData* travelling = dynamic_cast<const TravellingData*>(data);
            line += travelling ? " travelling " + std::to_string(travelling->number) : " other user data";
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(DocumentFile, EverythingComesBackAndASecondSaveIsTheSameBytes)
{
    fillDocument();
    const std::vector<std::string> before = describe(doc());
    const std::filesystem::path first = folder / "model.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(first));
    // The document is emptied between save and open, so what is described afterwards can only have
    // come from the file.
    ASSERT_TRUE(RhinoApp().FileNew());
    ASSERT_TRUE(RhinoApp().FileOpen(first.wstring().c_str()));
    const std::string said = testing::internal::GetCapturedStdout();
    // The plug-in prints this when it is handed its own chunk, which shows that the data it wrote
    // during the save reached it again on open.
    EXPECT_NE(said.find(std::string("test plug-in ") + kDocumentPlugIn + " reads 7 chunk text on open"),
              std::string::npos)
        << said;

    std::vector<std::string> expected = before;
    for (std::string& line : expected) {
        const std::size_t staying = line.find(" other user data");
        // The cut runs to the end of the line, so it is right only while the unsaved data is
        // listed last: "... travelling 31 other user data" becomes "... travelling 31". Were the
        // two attached the other way round, the saved part would be cut as well.
        if (staying != std::string::npos) line.erase(staying); // never saved
    }
    EXPECT_EQ(describe(doc()), expected);
    EXPECT_EQ(doc().Properties().UnitsAndTolerances().m_unit_system, ON::inches);
    EXPECT_DOUBLE_EQ(doc().Properties().UnitsAndTolerances().m_absolute_tolerance, 0.001);
    ASSERT_EQ(doc().LayerTable().LayerCount(), 2);
    EXPECT_STREQ(doc().LayerTable()[1].LayerName(), L"Cuts");
    EXPECT_TRUE(doc().LayerTable()[1].IsLocked());
    EXPECT_EQ(doc().LayerTable()[1].m_color, 0x0000FFu);
    EXPECT_EQ(doc().LayerTable()[1].RenderMaterialIndex(), 3);
    // Opening adds objects and layers, yet none of that may be left as a step the user can undo.
    EXPECT_EQ(doc().UndoRecordCount(), 0);
    EXPECT_EQ(doc().PathName(), first.wstring());

    // The fuzz target's seeds are files this writer made.
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::filesystem::copy_file(first, std::filesystem::path(seeds) / "full_document",
                                   std::filesystem::copy_options::overwrite_existing);

    // The opened document is saved under another name. Equal bytes mean that reading lost nothing
    // the writer puts out, and that the file does not depend on the path it is saved to.
    const std::filesystem::path second = folder / "again.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(second));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileBytes(first), fileBytes(second));
}

// A file the document save wrote before comments, render materials and the objects' material fields were kept
// opens with those unset, and saving it again loses nothing.
TEST_F(DocumentFile, ADocumentWrittenBeforeMaterialsWereKeptStillOpens)
{
    // The stored file lies in the source tree and is only read; the new save goes to the test's
    // own folder.
    const std::filesystem::path old = std::filesystem::path(KESTROVA_TEST_TOOLS) / ".." / "platform" / "rhino" /
                                      "document_written_before_materials.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().FileOpen(old.wstring().c_str()));
    ASSERT_EQ(doc().LayerTable().LayerCount(), 2);
    EXPECT_STREQ(doc().LayerTable()[1].LayerName(), L"Cuts");
    EXPECT_TRUE(doc().LayerTable()[1].IsLocked());
    // A field the file does not hold has to come back as -1, meaning no material, and not as 0,
    // which would be the first one.
    EXPECT_EQ(doc().LayerTable()[1].RenderMaterialIndex(), -1);
    const std::vector<std::string> before = describe(doc());
    // The same nine objects that fillDocument adds: one point, six curves, one mesh and one brep.
    // Later checks use their order, with the line second at index 1.
    ASSERT_EQ(before.size(), 9u);
    int named = 0;
    for (const CRhinoObject* object : doc().Objects()) {
        const CRhinoObjectAttributes& a = object->Attributes();
        EXPECT_EQ(a.m_material_source, ON_3dmObjectAttributes::material_from_layer);
        EXPECT_EQ(a.m_material_index, -1);
        if (a.m_name == ON_wString(L"first line")) {
            // Counted so that the two colour checks cannot pass by never being reached, and so
            // that the name belongs to one object only.
            ++named;
            EXPECT_EQ(a.m_color_source, ON_3dmObjectAttributes::color_from_object);
            EXPECT_EQ(a.m_color, 0x00FF00u);
        }
    }
    EXPECT_EQ(named, 1);
    EXPECT_NE(before[1].find("travelling 31"), std::string::npos) << before[1];
    // Saved in today's form, then opened into an emptied document. The descriptions are compared
    // and not the bytes, as the older file lacks fields.
    ASSERT_TRUE(save(folder / "resaved.kdoc"));
    ASSERT_TRUE(RhinoApp().FileNew());
    ASSERT_TRUE(RhinoApp().FileOpen((folder / "resaved.kdoc").wstring().c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(describe(doc()), before);
}

// A model file of plain geometry (as the geometry library's writer makes it) opens with its points, curves,
// meshes and breps as document objects; what no document object holds is kept as it came.
TEST_F(DocumentFile, AModelFileOfPlainGeometryOpens)
{
    // The file is built in memory and handed straight to the reader, so neither the disk nor the
    // open document takes part.
    ON_BinaryArchiveBuffer archive(ON::write);
    ON_Layer layer;
    layer.m_name = L"Only";
    ON_3dmObjectAttributes named;
    named.m_name = L"edge";
    named.m_material_index = 4;
    named.m_material_source = ON_3dmObjectAttributes::material_from_object;
    const ON_Point point(ON_3dPoint(1, 2, 3));
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 0, 0));
    // No control points are set, as only the kind matters: a bare surface is neither a point, a
    // curve, a mesh nor a brep, so it has no document object to become.
    ON_NurbsSurface surface(3, false, 2, 2, 2, 2);
    // The sections must be written in this order, each table between its begin and end call. The
    // chain stops at the first write that fails, so one assertion covers them all.
    ASSERT_TRUE(archive.Write3dmStartSection(4, L"model") && archive.Write3dmProperties(ON_3dmProperties()) &&
                archive.Write3dmSettings(ON_3dmSettings()) && archive.BeginWrite3dmMaterialTable() &&
                archive.Write3dmMaterial(ON_Material()) && archive.EndWrite3dmMaterialTable() &&
                archive.BeginWrite3dmLayerTable(0, 1) && archive.Write3dmLayer(layer) &&
                archive.EndWrite3dmLayerTable() && archive.BeginWrite3dmObjectTable(3) &&
                archive.Write3dmObject(point, nullptr) && archive.Write3dmObject(line, &named) &&
                archive.Write3dmObject(surface, nullptr) && archive.EndWrite3dmObjectTable() &&
                archive.Write3dmEndMark());
    CRhinoDocFileContents contents;
    std::wstring error;
    ASSERT_TRUE(RhinoReadDocumentBytes(archive.Bytes().data(), archive.Bytes().size(), contents, error))
        << rhino_test::narrow(error.c_str());
    // Three objects were written: the point and the line become document objects, and the surface
    // is counted in kept_objects below. An object that is not understood must not make the read
    // fail or vanish.
    ASSERT_EQ(contents.objects.size(), 2u);
    EXPECT_EQ(contents.objects[0]->ObjectType(), ON::point_object);
    EXPECT_EQ(contents.objects[1]->ObjectType(), ON::curve_object);
    EXPECT_EQ(contents.objects[1]->Attributes().m_name, ON_wString(L"edge"));
    EXPECT_EQ(contents.objects[1]->Attributes().m_material_index, 4);
    EXPECT_EQ(contents.kept_objects.size(), 1u);
    EXPECT_EQ(contents.kept_chunks.size(), 1u); // the material table
    ASSERT_EQ(contents.layers.size(), 1u);
    EXPECT_STREQ(contents.layers[0].LayerName(), L"Only");
}

// The properties section: notes and who made and last saved the document; files from before it held
// anything, and files without it, still open.
TEST_F(DocumentFile, PropertiesComeBackAndOlderFilesWithoutThemOpen)
{
    // The save takes the user's name from this variable, so changing it between two saves stands
    // in for two people. The first save fixes the creator, and each save sets the last editor.
    setenv("USER", "maker", 1);
    doc().Properties().SetNotes(L"Relief for the north door\nsecond line", true);
    const std::filesystem::path path = folder / "notes.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    setenv("USER", "editor", 1);
    ASSERT_TRUE(save(path)); // a second save by someone else keeps the creator
    ASSERT_TRUE(RhinoApp().FileNew());
    EXPECT_TRUE(doc().Properties().Notes().IsEmpty()) << "New empties the properties";
    ASSERT_TRUE(RhinoApp().FileOpen(path.wstring().c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(doc().Properties().Notes(), ON_wString(L"Relief for the north door\nsecond line"));
    EXPECT_TRUE(doc().Properties().NotesVisible());
    EXPECT_EQ(doc().Properties().CreatedBy(), ON_wString(L"maker"));
    EXPECT_EQ(doc().Properties().LastEditedBy(), ON_wString(L"editor"));

    // Older files: the properties section holding only its version 0, or no properties section at all.
    for (bool withSection : {true, false}) {
        SCOPED_TRACE(withSection ? "version 0 section" : "no section");
        // The chunks are written by hand, since today's writer always includes the newer fields.
        // Both rounds differ only in the properties section.
        ON_BinaryArchiveBuffer archive(ON::write);
        ON_UUID layerId = ON_UuidFromString("0E6C4B1A-7F2D-4C3B-9A8E-1D2C3B4A5F60");
        bool ok = archive.BeginWrite3dmChunk(0x4B440001u) && archive.WriteInt(4) && archive.EndWrite3dmChunk();
        if (withSection)
            ok = ok && archive.BeginWrite3dmChunk(0x4B440002u) && archive.WriteInt(0) && archive.EndWrite3dmChunk();
        // The unit system and the final 16 are the values checked after opening; the 16 comes back
        // as the smallest grid count of the render mesh settings.
        ok = ok && archive.BeginWrite3dmChunk(0x4B440003u) && archive.WriteInt(static_cast<int>(ON::millimeters)) &&
             archive.WriteDouble(0.01) && archive.WriteDouble(0.5) && archive.WriteDouble(0.0) &&
             archive.WriteInt(16) && archive.EndWrite3dmChunk();
        ok = ok && archive.BeginWrite3dmChunk(0x4B440004u) && archive.WriteInt(0) && archive.WriteInt(1) &&
             archive.WriteString(L"Default") && archive.WriteUuid(layerId) && archive.WriteInt(0) &&
             archive.WriteInt(1) && archive.WriteInt(0) && archive.EndWrite3dmChunk();
        ok = ok && archive.BeginWrite3dmChunk(0x4B440005u) && archive.WriteInt(0) && archive.EndWrite3dmChunk();
        // The end chunk has no content, only its code and length.
        ok = ok && archive.BeginWrite3dmChunk(0x4B44FFFFu) && archive.EndWrite3dmChunk();
        ASSERT_TRUE(ok);
        const std::filesystem::path old = folder / "old.kdoc";
        // The second round replaces the first round's file, so each open reads just the layout of
        // its own round.
        writeBytes(old, archive.Bytes());
        testing::internal::CaptureStdout();
        const bool opened = RhinoApp().FileOpen(old.wstring().c_str());
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(opened) << said;
        // In the first round the document still holds the notes and names of the file opened
        // before, so these empty values also show that opening replaces old properties when the
        // file has none to give.
        EXPECT_TRUE(doc().Properties().Notes().IsEmpty());
        EXPECT_FALSE(doc().Properties().NotesVisible());
        EXPECT_TRUE(doc().Properties().CreatedBy().IsEmpty());
        EXPECT_EQ(doc().Properties().ModelUnitsAndTolerances().m_unit_system, ON::millimeters);
        EXPECT_EQ(doc().Properties().RenderMeshSettings().m_grid_min_count, 16);
    }
    // The reader alone gives them too.
    const std::vector<unsigned char> bytes = fileBytes(path);
    // Read from notes.kdoc again, into a plain contents value and without the application, so the
    // names are shown to come from the reader itself.
    CRhinoDocFileContents contents;
    std::wstring error;
    ASSERT_TRUE(RhinoReadDocumentBytes(bytes.data(), bytes.size(), contents, error));
    EXPECT_EQ(contents.properties.CreatedBy(), ON_wString(L"maker"));
}

TEST_F(DocumentFile, SeededIdsMakeTheSameFileTwice)
{
    std::vector<unsigned char> files[2];
    for (int run = 0; run < 2; ++run) {
        // Seeded before FileNew, so ids drawn while the new document is set up are repeatable too,
        // and not just those of the objects added later.
        ON_SeedUuids(11);
        RhinoApp().FileNew();
        fillDocument();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(save(folder / ("seeded" + std::to_string(run))));
        testing::internal::GetCapturedStdout();
        files[run] = fileBytes(folder / ("seeded" + std::to_string(run)));
    }
    // The seed applies to the whole process; without this, later tests would go on drawing from
    // the fixed sequence.
    ON_UnseedUuids();
    // Two files that could not be read would also compare as equal, so at least one must hold
    // bytes.
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}

// A seeded session opening a document saved by a session of the same seed draws the same ids again: the ids the
// saved objects carry come up once more. No new object takes one the document holds, live or deleted (an undo
// brings a deleted one back), so each id still names its own object.
TEST_F(DocumentFile, AnIdTheDocumentHoldsIsNeverGivenToANewObject)
{
    const std::filesystem::path path = folder / "seeded.kdoc";
    ON_SeedUuids(11);
    RhinoApp().FileNew();
    for (int i = 0; i < 4; ++i) addLine(i);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    testing::internal::GetCapturedStdout();

    // Starts the sequence over. Opening takes the objects' ids from the file, so the next ids
    // drawn for new objects would be ones already in use unless the document checks for them.
    ON_SeedUuids(11);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().FileOpen(path.wstring().c_str()));
    testing::internal::GetCapturedStdout();
    // The pointers are collected before the delete and stay usable after it, because a deleted
    // object remains with the document for undo.
    std::vector<const CRhinoObject*> opened;
    for (CRhinoObject* object : doc().Objects()) opened.push_back(object);
    ASSERT_EQ(opened.size(), 4u);
    ASSERT_TRUE(doc().DeleteObject(CRhinoObjRef(opened[3])));
    std::set<ON_UUID> ids;
    // Eight new lines against four saved ones, so the repeated sequence is followed well past the
    // number of saved objects. The insert answers false for an id seen before, which also catches
    // two new objects sharing one.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(ids.insert(addLine(10 + i)->ModelObjectId()).second);
    ON_UnseedUuids();
    for (const CRhinoObject* object : opened) {
        EXPECT_EQ(ids.count(object->ModelObjectId()), 0u) << object->RuntimeSerialNumber();
        // Lookup by id is checked for the three live objects only. For the deleted one it is
        // enough that no new object has taken its id.
        if (object != opened[3]) {
            EXPECT_EQ(doc().LookupObject(object->ModelObjectId()), object);
        }
    }
}

TEST_F(DocumentFile, OpenAndSaveEventsInOrder)
{
    addLine(0);
    addLine(2);
    const std::filesystem::path path = folder / "events.kdoc";
    testing::internal::CaptureStdout();
    // Adding the two lines was also recorded, so the list is cleared to leave only what the
    // command causes.
    watcher.lines.clear();
    // The save runs inside a command, so its events must fall between the command's begin and end.
    // The 0 in "end Save 0" is the command's success result.
    run(L"Save", [&](CRhinoDoc&) { return save(path) ? CRhinoCommand::success : CRhinoCommand::failure; });
    Lines expected{"begin Save", "begin save"};
    for (int i = 0; i < writingPlugIns(); ++i) expected.push_back("redraw"); // each plug-in's WriteDocument
    expected.insert(expected.end(), {"end save", "end Save 0"});
    EXPECT_EQ(watcher.lines, expected);

    watcher.lines.clear();
    run(L"Open", [&](CRhinoDoc&) {
        return RhinoApp().FileOpen(path.wstring().c_str()) ? CRhinoCommand::success : CRhinoCommand::failure;
    });
    testing::internal::GetCapturedStdout();
    // The old document is closed before the open begins, objects arrive in file order, and the
    // plug-ins read only once all objects are there. A plug-in may therefore look up objects while
    // it reads.
    expected = {"begin Open", "close", "begin open - -", "add 1", "add 2"};
    for (int i = 0; i < writingPlugIns(); ++i) expected.push_back("redraw"); // each plug-in's ReadDocument
    expected.insert(expected.end(), {"end open", "end Open 0"});
    EXPECT_EQ(watcher.lines, expected);
}

TEST_F(DocumentFile, ChunksNobodyHereReadsGoBackUnchanged)
{
    addLine(0);
    std::vector<unsigned char> bytes;
    std::wstring error;
    // Gives the bytes of a save without making a file, ready to have chunks added.
    ASSERT_TRUE(RhinoWriteDocumentBytes(doc(), CRhinoFileWriteOptions(), bytes, error));
    // A plug-in chunk of a plug-in that is not loaded, and a section this host does not know, before the end.
    ON_BinaryArchiveBuffer extra(ON::write);
    extra.BeginWrite3dmChunk(0x4B44000Bu);
    extra.WriteUuid(ON_UuidFromString("12345678-9ABC-4DEF-8123-456789ABCDEF"));
    extra.WriteInt(5);
    extra.WriteString(L"absent");
    extra.EndWrite3dmChunk();
    const std::vector<unsigned char> absentPlugIn = extra.Bytes();
    ON_BinaryArchiveBuffer unknown(ON::write);
    unknown.BeginWrite3dmChunk(0x51525354u);
    unknown.WriteDouble(2.5);
    unknown.EndWrite3dmChunk();
    const std::vector<unsigned char> unknownSection = unknown.Bytes();
    // A chunk starts with a 4-byte code and a 4-byte length, and the end chunk is nothing more, so
    // it fills the last 8 bytes. New chunks must go in front of it.
    const std::size_t endChunk = bytes.size() - 8;
    // Both go in at the same offset, so the one inserted second ends up first: plug-in chunk,
    // unknown section, end chunk. The position is worked out from begin() each time because an
    // insert can move the vector's storage.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(endChunk), unknownSection.begin(), unknownSection.end());
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(endChunk), absentPlugIn.begin(), absentPlugIn.end());
    writeBytes(folder / "extra.kdoc", bytes);

    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::filesystem::copy_file(folder / "extra.kdoc", std::filesystem::path(seeds) / "kept_chunks",
                                   std::filesystem::copy_options::overwrite_existing);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().FileOpen((folder / "extra.kdoc").wstring().c_str()));
    // The plug-in's data is named in one line with the document, the unknown section not at all (the loaded
    // plug-ins print what they read).
    std::vector<std::string> named;
    std::istringstream printed(testing::internal::GetCapturedStdout());
    // A line is left out only if it starts with the prefix, as rfind with position 0 tries no
    // later place. The exact comparison below then fails on one message too many as well as on a
    // missing one.
    for (std::string line; std::getline(printed, line);)
        if (line.rfind("test plug-in ", 0) != 0) named.push_back(line);
    EXPECT_EQ(named, std::vector<std::string>{"Open: " + (folder / "extra.kdoc").string() +
                                              " holds data of a plug-in this host does not know "
                                              "(12345678-9ABC-4DEF-8123-456789ABCDEF); it is kept and saved back "
                                              "unchanged"});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(folder / "resaved.kdoc"));
    testing::internal::GetCapturedStdout();
    const std::vector<unsigned char> resaved = fileBytes(folder / "resaved.kdoc");
    // The search covers the whole chunk with its code and length, so a chunk rewritten with the
    // same content but another header would not count. Where it stands in the file is not checked.
    EXPECT_TRUE(contains(resaved, absentPlugIn));
    EXPECT_TRUE(contains(resaved, unknownSection));
}

// Three points at which a save can fail: while a plug-in writes its chunk, while bytes go to disk,
// and when the folder does not accept a new file.
enum class Fault { plugInAnswersFalse, fileSizeLimit, readOnlyFolder };

// Runs the same test once for each fault, each time with SetUp's new folder and loaded plug-in.
class FailedSave : public DocumentFile, public testing::WithParamInterface<Fault> {};

TEST_P(FailedSave, LeavesTheOldFileAndNoTemporaryFile)
{
    const Fault fault = GetParam();
    if (fault == Fault::readOnlyFolder && geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    addLine(0);
    const std::filesystem::path path = folder / "kept.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    // Taken after a save that worked; the failed save over the same path must leave exactly these
    // bytes.
    const std::vector<unsigned char> old = fileBytes(path);
    for (int i = 0; i < 200; ++i) addLine(i); // the new file is larger than the limit below

    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit previous = limit;
    // Holds the default so that the restore after the save is right for the faults that never
    // touch the signal.
    void (*previousHandler)(int) = SIG_DFL;
    switch (fault) {
    case Fault::plugInAnswersFalse: setenv("KESTROVA_TEST_PLUGIN_FAIL_WRITE", "1", 1); break;
    case Fault::fileSizeLimit:
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the save can report.
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        // Old size plus 16 bytes is too small for a file with 200 more lines, so the write starts
        // and then breaks off. Only the soft limit is lowered; the hard one stays, which is what
        // allows the old value to be set again without privileges.
        limit.rlim_cur = old.size() + 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        break;
    case Fault::readOnlyFolder:
        // Reading and entering stay allowed, so the old file can still be reached, but no file can
        // be created, renamed or removed in the folder.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        break;
    }
    const bool saved = save(path);
    // All changes are undone before anything is checked, whichever fault was set. The limit, the
    // variable and the signal belong to the whole process and would disturb the test's own output
    // and later tests.
    unsetenv("KESTROVA_TEST_PLUGIN_FAIL_WRITE");
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(saved);
    EXPECT_NE(said.find("Save failed"), std::string::npos) << said;
    EXPECT_EQ(fileBytes(path), old);
    std::vector<std::string> files;
    // The folder held one file before, so a leftover temporary file of any name makes this list
    // longer.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"kept.kdoc"});
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSave,
                         testing::Values(Fault::plugInAnswersFalse, Fault::fileSizeLimit, Fault::readOnlyFolder));

TEST_F(DocumentFile, AUserDataRecordNamingAnotherClassIsKeptAsBytes)
{
    // The saved user data's class id replaced by a point object's: no user data is made from it (and none
    // leaks); the record comes back unchanged in the next save.
    CRhinoObject* line = doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0)));
    ASSERT_NE(line, nullptr);
    line->AttachUserData(new TravellingData);
    const std::filesystem::path path = folder / "renamed.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    testing::internal::GetCapturedStdout();
    std::vector<unsigned char> bytes = fileBytes(path);

    // Lays an id out as the file stores it: the first three fields with the lowest byte first,
    // then the last eight bytes as they are, 16 in all. A Data1 of 0x12345678 becomes 78 56 34 12.
    const auto uuidBytes = [](const ON_UUID& id) {
        std::vector<unsigned char> out;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(id.Data1 >> (8 * i)));
        for (unsigned v : {unsigned(id.Data2), unsigned(id.Data3)}) {
            out.push_back(static_cast<unsigned char>(v));
            out.push_back(static_cast<unsigned char>(v >> 8));
        }
        out.insert(out.end(), id.Data4, id.Data4 + 8);
        return out;
    };
    const std::vector<unsigned char> from = uuidBytes(TravellingData::m_TravellingData_class_id.Uuid());
    const std::vector<unsigned char> to = uuidBytes(CRhinoPointObject::m_CRhinoPointObject_class_id.Uuid());
    // Finds the first place where the class id is stored. The assertion guards the copy, which
    // would otherwise write past the end of the vector.
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    // Both ids are 16 bytes, so the record keeps its size and no chunk length has to be corrected.
    std::copy(to.begin(), to.end(), at);
    writeBytes(path, bytes);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().FileOpen(path.wstring().c_str()));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(doc().Objects().size(), 1u);
    // The cast gives null for an object with no user data as well as for data of another class, so
    // either outcome is accepted.
    EXPECT_EQ(dynamic_cast<const TravellingData*>(doc().Objects()[0]->FirstUserData()), nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    testing::internal::GetCapturedStdout();
    // The save went over the altered file, so equal bytes show that the record was written back at
    // the same place with the replaced id.
    EXPECT_EQ(fileBytes(path), bytes);
}

TEST_F(DocumentFile, ADamagedOrCutFileIsRefusedWithTheDocumentUnchanged)
{
    addLine(0);
    addLine(3);
    const std::filesystem::path path = folder / "good.kdoc";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save(path));
    testing::internal::GetCapturedStdout();
    const std::vector<unsigned char> good = fileBytes(path);
    RhinoApp().FileNew();
    // A document unlike the saved one, with a single point. The pointer is kept so the test can
    // tell the same object from an equal one made anew.
    const CRhinoObject* kept = doc().AddPointObject(ON_3dPoint(9, 9, 9));

    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* named; // the chunk the error names
    };
    std::vector<Damage> damages;
    damages.push_back(
        {"cut in the objects", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2), "chunk "});
    // Those 8 bytes are the whole end chunk, so every other chunk is complete and only the missing
    // end gives the cut away.
    damages.push_back({"end chunk missing", std::vector<unsigned char>(good.begin(), good.end() - 8), "end chunk"});
    std::vector<unsigned char> badStart = good;
    // Byte 8 is the first after the start chunk's 4-byte code and 4-byte length, so it is the
    // lowest byte of the number stored there.
    badStart[8] = 9; // the version
    damages.push_back({"bad version", badStart, "chunk start at byte 0"});
    std::vector<unsigned char> longChunk = good;
    // The last four bytes are the end chunk's length, lowest byte first and normally 0. Setting
    // the first of them to 0x40 makes it claim 64 bytes at the very end of the file.
    longChunk[good.size() - 4] = 0x40; // the end chunk claims bytes that are not there
    damages.push_back({"length past the end", longChunk, "chunk end"});
    damages.push_back({"empty", {}, "chunk start"});

    for (const Damage& damage : damages) {
        writeBytes(folder / "bad.kdoc", damage.bytes);
        // Cleared for each case, so an event is blamed on the damage that caused it.
        watcher.lines.clear();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RhinoApp().FileOpen((folder / "bad.kdoc").wstring().c_str())) << damage.what;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("Open failed"), std::string::npos) << damage.what << ": " << said;
        EXPECT_NE(said.find(damage.named), std::string::npos) << damage.what << ": " << said;
        // An open that works reports "close" first, so silence here means the file was found bad
        // before the current document was touched.
        EXPECT_TRUE(watcher.lines.empty()) << damage.what;
        ASSERT_EQ(doc().Objects().size(), 1u) << damage.what;
        // The same pointer, so the document was left alone and not closed and rebuilt with equal
        // content.
        EXPECT_EQ(doc().Objects()[0], kept);
    }
}

} // namespace
