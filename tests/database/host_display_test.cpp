// The helpers over the host objects behind the whole model: hiding and
// showing them without touching what the user hid, highlighting and clearing
// the selection in the host, the host's layers and colours taken over, and
// the model's meshes dumped as ASCII STL.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "database/host_fixtures.h"
#include "framework/Layer.h"
#include "kernel/foundation/status.h"

using bridge_test::BridgeTest;

namespace {

// Checks the calls that carry model state out to the host document and the ones that take the
// host's layers and colours in. The helpers build host layers and lines, import them through the
// bridge and read back the hidden flags of the records; the tests then act on the database and
// look at the host objects, or the other way round. Model objects are addressed by their place in
// the imported list, so the order of hosts handed to importAll decides what an index such as
// made[5] means. The fixture base supplies database and document and frees the model objects
// first.
class HostDisplayTest : public BridgeTest {
protected:
    // A host layer of that name and colour (0x00BBGGRR).
    static CRhinoLayer hostLayer(const wchar_t* name, unsigned int colour, bool visible = true, bool reference = false)
    {
        ON_Layer layer;
        layer.m_name = name;
        layer.m_color = colour;
        layer.m_bVisible = visible;
        CRhinoLayer result(layer);
        result.SetReference(reference);
        return result;
    }
    // A line on the host layer, its colour from the object when one is given.
    CRhinoCurveObject* lineOn(int layerIndex, int colour = -1)
    {
        ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
        attributes.m_layer_index = layerIndex;
        // Minus one stands for no colour, which leaves 0 free as black for an object's own colour.
        if (colour >= 0) {
            attributes.m_color_source = ON_3dmObjectAttributes::color_from_object;
            attributes.m_color = static_cast<unsigned int>(colour);
        }
        return doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), &attributes);
    }
    // Follows each record without a null check, so the list may hold only objects that have one,
    // as imported objects do; a model object deleted since still counts.
    static std::vector<int> flagsOf(const std::vector<CObject*>& objects)
    {
        std::vector<int> flags;
        for (const CObject* object : objects) flags.push_back(static_cast<const MObject*>(object)->GetHostObjectRef()->hiddenByBridge);
        return flags;
    }
    // Results are appended host by host, and one host can give several: a brep of two faces takes
    // two places and shifts the index of what follows.
    std::vector<CObject*> importAll(const std::vector<CRhinoObject*>& hosts)
    {
        std::vector<CObject*> made;
        for (CRhinoObject* host : hosts)
            for (CObject* object : import(host)) made.push_back(object);
        return made;
    }
};

// An empty file and one that cannot be opened both give an empty text, so a caller who cares must
// check that the file exists.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(HostDisplayTest, HidingAndShowingLeavesWhatTheUserHidAlone)
{
    CRhinoObject* line = lineOn(0);
    CRhinoObject* userHidden = lineOn(0);
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    CRhinoObject* deleted = lineOn(0);
    // The two lines and the mesh give one object each, the brep two and the last line one: indexes
    // 0 to 5, with the faces at 3 and 4.
    const std::vector<CObject*> made = importAll({line, userHidden, mesh, brep, deleted});
    ASSERT_EQ(made.size(), 6u);
    // The curve goes in the model alone; its host object stays in the document, so it could still
    // be hidden by mistake.
    db.DeleteCurve(static_cast<MObject*>(made[5]), 1);
    // Has to come before the bridge's own hiding, so that the bridge finds this line already
    // hidden and leaves its flag at 0.
    ASSERT_TRUE(doc().HideObject(CRhinoObjRef(userHidden)));

    db.HideBoundHostObjects();
    EXPECT_FALSE(line->IsVisible());
    EXPECT_FALSE(mesh->IsVisible());
    EXPECT_FALSE(brep->IsVisible()) << "by the record of its first face";
    EXPECT_TRUE(deleted->IsVisible()) << "a deleted model object's host object is not touched";
    // The flag marks what the bridge itself hid, once for a host object: of the brep's two faces
    // the first carries 1 and the second stays 0.
    EXPECT_EQ(flagsOf(made), (std::vector<int>{1, 0, 1, 1, 0, 0}));

    db.ShowBoundHostObjects();
    EXPECT_TRUE(line->IsVisible());
    EXPECT_TRUE(mesh->IsVisible());
    EXPECT_TRUE(brep->IsVisible());
    EXPECT_FALSE(userHidden->IsVisible()) << "the user's own hidden object stays hidden";
    EXPECT_EQ(flagsOf(made), (std::vector<int>(6, 0)));

    // Off the interface thread the host hides nothing, so no flag claims it did.
    std::thread worker([this] { db.HideBoundHostObjects(); });
    // The join makes sure the call has finished before the checks; destroying a thread that is
    // still joinable would end the process.
    worker.join();
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(flagsOf(made), (std::vector<int>(6, 0)));
}

TEST_F(HostDisplayTest, SelectionHighlightedAndClearedInTheHost)
{
    CRhinoObject* first = lineOn(0);
    CRhinoObject* second = lineOn(0);
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    const std::vector<CObject*> made = importAll({first, second, mesh});
    model_test::ObjectList curves{made[0]};
    model_test::ObjectList surfaces{made[2]};
    db.SelectCurveList(&curves);
    db.SelectSurfaceList(&surfaces);
    db.HighlightSelectionInHost();
    EXPECT_TRUE(first->IsHighlighted());
    EXPECT_FALSE(second->IsHighlighted());
    EXPECT_FALSE(mesh->IsHighlighted()) << "surface objects take no highlight code";

    // The host's selection is set by hand here, apart from the model's: the second line is
    // selected in the host but is in no model selection.
    first->Select(true);
    second->Select(true);
    mesh->Select(true);
    // Empties the surface selection on both sides and leaves the curve selected on both.
    db.DeselectSurfacesInHost();
    EXPECT_EQ(db.m_surfaceSelection.GetCount(), 0);
    EXPECT_EQ(db.m_curveSelection.GetCount(), 1);
    EXPECT_EQ(mesh->IsSelected(), 0);
    EXPECT_NE(first->IsSelected(), 0);
    // The second line is cleared too, although the model's selection did not name it.
    db.DeselectAllInHost();
    EXPECT_EQ(db.m_curveSelection.GetCount(), 0);
    EXPECT_EQ(first->IsSelected(), 0);
    EXPECT_EQ(second->IsSelected(), 0);
}

TEST_F(HostDisplayTest, HostLayersBecomeModelLayers)
{
    // The last argument makes layer 3, Blue, the current one, which is why Blue alone is expected
    // to be active.
    ASSERT_TRUE(doc().LayerTable().SetLayers({hostLayer(L"Default", 0x0000FF), hostLayer(L"Black", 0, false),
                                              hostLayer(L"Linked", 0x00FF00, true, true), hostLayer(L"Blue", 0xFF0000)},
                                             3));
    CLayerList layers{CLayerList::NoDefaultLayer{}};
    layers.m_layers.AddTail(new CLayer(CString(L"Old"), true, true, ColorRGB16{1, 2, 3}, 0, true, true));
    ASSERT_TRUE(db.ImportHostLayers(doc().LayerTable(), &layers));
    struct Expected {
        const wchar_t* name;
        int red, green, blue;
        bool active, displayed;
        int id;
    };
    // Red is the lowest byte: 0x0000FF gives 255, 0, 0 and 0xFF0000 gives 0, 0, 255. Black comes
    // over as grey 192. The id is the host's index, so Blue keeps 3 although it stands third in
    // the list.
    const Expected expected[] = {{L"Default", 255, 0, 0, false, true, 0},
                                 {L"Black", 192, 192, 192, false, false, 1},
                                 {L"Blue", 0, 0, 255, true, true, 3}};
    ASSERT_EQ(layers.GetCount(), 3) << "the old layer replaced, the reference layer skipped";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LayerRecord* record = layers.GetAt(i)->GetRecord();
        EXPECT_STREQ(record->name, expected[i].name);
        EXPECT_EQ((std::vector<int>{record->red, record->green, record->blue}),
                  (std::vector<int>{expected[i].red, expected[i].green, expected[i].blue}));
        EXPECT_EQ(record->active != 0, expected[i].active);
        EXPECT_EQ(record->displayed != 0, expected[i].displayed);
        EXPECT_EQ(layers.GetAt(i)->m_layerId, expected[i].id);
    }
    EXPECT_FALSE(db.ImportHostLayers(doc().LayerTable(), nullptr));
}

TEST_F(HostDisplayTest, HostLayersAndObjectColoursApplied)
{
    ASSERT_TRUE(doc().LayerTable().SetLayers({hostLayer(L"Default", 0), hostLayer(L"Second", 0),
                                              hostLayer(L"Third", 0)},
                                             0));
    CRhinoObject* byLayer = lineOn(1);
    // Taken apart from the low byte up, this is red 0x90, green 0x60 and blue 0x30.
    CRhinoObject* coloured = lineOn(0, 0x00306090);
    CRhinoObject* outside = lineOn(2);
    const std::vector<CObject*> made = importAll({byLayer, coloured, outside});
    CLayerList layers{CLayerList::NoDefaultLayer{}};
    // Two model layers face three host layers: host index 0 picks A, 1 picks B, and 2 finds
    // nothing.
    for (const wchar_t* name : {L"A", L"B"})
        layers.m_layers.AddTail(new CLayer(CString(name), false, true, ColorRGB16{1, 1, 1}, 0, true, true));
    // Kept out of the list, so the test has to delete it itself.
    auto* kept = new CLayer(CString(L"Kept"), false, true, ColorRGB16{1, 1, 1}, 0, true, true);
    static_cast<MGraphic*>(made[2])->SetLayer(kept);
    // Starting all three at 1 makes the 0 expected of the coloured line a change made by
    // ApplyHostLayers.
    for (CObject* object : made) static_cast<MGraphic*>(object)->SetColorByLayer(1);
    db.ApplyHostLayers(&layers);
    const auto* first = static_cast<MGraphic*>(made[0]);
    const auto* second = static_cast<MGraphic*>(made[1]);
    EXPECT_EQ(first->GetLayer(), layers.GetAt(1));
    EXPECT_EQ(first->GetColorByLayer(), 1) << "colour from the layer: left as it was";
    EXPECT_EQ(second->GetLayer(), layers.GetAt(0));
    EXPECT_EQ(second->GetColorByLayer(), 0);
    ColorRGB16 colour{};
    second->GetColor(&colour);
    EXPECT_EQ((std::vector<int>{colour.red, colour.green, colour.blue}), (std::vector<int>{0x90, 0x60, 0x30}));
    EXPECT_EQ(static_cast<MGraphic*>(made[2])->GetLayer(), kept) << "host layer 2 names no model layer";
    delete kept;
}

TEST_F(HostDisplayTest, SurfaceMeshesDumpedWhereTheCallerSays)
{
    // The process id in the name keeps test runs side by side out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestrova_dump_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "meshes.stl";
    import(doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1)));
    EXPECT_EQ(db.DumpSurfaceMeshes(path.wstring().c_str()), KRT_OK);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(readText(path), "") << "a surface never meshed has no kernel mesh";

    // These two bring kernel meshes of their own, unlike the imported box, which goes on adding
    // nothing: two solids, not three, with 2 facets for the square and 12 for the cube.
    db.AddSurface(new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), &db));
    db.AddSurface(new MSurface(meshtest::fromArrays(meshtest::kCube), &db));
    EXPECT_EQ(db.DumpSurfaceMeshes(path.wstring().c_str()), KRT_OK);
    const std::string text = readText(path);
    std::size_t solids = 0, facets = 0;
    // Searching on from one past the last hit counts each closing word once.
    for (std::size_t at = text.find("ENDSOLID"); at != std::string::npos; at = text.find("ENDSOLID", at + 1)) ++solids;
    for (std::size_t at = text.find("ENDFACET"); at != std::string::npos; at = text.find("ENDFACET", at + 1)) ++facets;
    EXPECT_EQ(solids, 2u);
    EXPECT_EQ(facets, 14u);
    EXPECT_FALSE(std::filesystem::exists("TheMeshes.sla")) << "nothing goes to the working folder";
    // The dump does not create a parent folder; a path that cannot be opened is reported just like
    // a null one.
    EXPECT_EQ(db.DumpSurfaceMeshes((folder / "missing" / "x.stl").wstring().c_str()), KRT_ERR_NOFILE);
    EXPECT_EQ(db.DumpSurfaceMeshes(nullptr), KRT_ERR_NOFILE);
    std::filesystem::remove_all(folder);
}
