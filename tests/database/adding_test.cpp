// Adding to the model database: default names, host attribute records and
// layers, objects made from kernel meshes and traces, objects handed in
// twice, and replacing the work part and work curves without freeing the
// geometry that model objects own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/ring.h"
#include "kernel/mesh/part.h"
#include "platform/mfc/afx_module_state.h"

using kestrova_test::makeCircle;
using kestrova_test::makePolyline;
using kestrova_test::makeTrace;
using model_test::DocumentLayers;
using model_test::entriesOf;
using model_test::ObjectList;
using model_test::OwnedObjects;

namespace {

using Names = std::vector<std::wstring>;

// The cast is unchecked, so the list may hold nothing but MGraphic objects. The names are copied
// into wide strings, so the result stays valid after the objects are deleted.
Names wideNamesOf(const std::vector<CObject*>& objects)
{
    Names names;
    for (CObject* object : objects) names.push_back(static_cast<MGraphic*>(object)->GetName().GetString());
    return names;
}

// A record with the name, layer name and colour by layer given.
std::unique_ptr<HostAttributeRecord> recordOf(const wchar_t* name, const wchar_t* layerName = L"", int byLayer = 0)
{
    // The record is cleared before its fields are filled. Both copies stop one unit short of the
    // buffer, so the last unit stays zero and even a name that is too long ends up cut but
    // terminated.
    auto record = std::make_unique<HostAttributeRecord>();
    *record = HostAttributeRecord{};
    record->color = ColorRGB16{10, 20, 30};
    std::wcsncpy(record->name, name, HOST_ATTRIBUTE_TEXT_UNITS - 1);
    std::wcsncpy(record->layerName, layerName, HOST_ATTRIBUTE_TEXT_UNITS - 1);
    // Stored as given, not reduced to 0 or 1, so that a test can pass 7 and see what the database
    // makes of it.
    record->colorByLayer = byLayer;
    return record;
}

// A line from (0, y) to (1, y) with no owner yet; the caller has to hand it to a database or free
// it.
MCurve* line(double y) { return new MCurve(makeTrace({{0, y}, {1, y}}), nullptr); }

MSurface* square() { return new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), nullptr); }

// A ring of Mesh pointers.
Ring* meshRing(const std::vector<Mesh*>& meshes)
{
    // The ring's element is a pointer, so LSTAppend is given the address of the pointer and the
    // loop variable can be reused. A null mesh is a valid entry here, and destroying the ring
    // leaves the meshes to the surfaces made from them.
    Ring* ring = nullptr;
    EXPECT_EQ(LSTCreate(static_cast<int>(sizeof(Mesh*)), &ring), KRT_OK);
    for (Mesh* mesh : meshes) EXPECT_EQ(LSTAppend(ring, &mesh), KRT_OK);
    return ring;
}

// A TraceList of the traces: the nodes only; the traces go to whoever takes them.
TraceNode* traceNodes(const std::vector<Trace*>& traces)
{
    TraceNode* first = nullptr;
    for (Trace* trace : traces) {
        TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        // The nodes form a circular list, so a lone node has to point at itself in both directions
        // before it is joined to the others. With no traces the function returns null.
        node->next = node->prev = node;
        node->trace = trace;
        LSTNodeAppend(node, &first);
    }
    return first;
}

// Makes a module's strings current for the life of the object.
class Language {
public:
    // A null module leaves the current strings in place. The previous handle is saved either way,
    // so the destructor can restore it without knowing which case it was.
    explicit Language(const ResourceModule* module) : m_previous(AfxGetResourceHandle())
    {
        if (module) AfxSetResourceHandle(module);
    }
    ~Language() { AfxSetResourceHandle(m_previous); }

private:
    HINSTANCE m_previous;
};

const ResourceString noLineText[] = {{62563, L""}};
const ResourceString surfaceText[] = {{62181, L"Netz"}};
const ResourceString noSurfaceText[] = {{62181, L""}};
const ResourceModule noLineModule{noLineText, 1};
const ResourceModule surfaceModule{surfaceText, 1};
const ResourceModule noSurfaceModule{noSurfaceText, 1};

} // namespace

// Each case runs against a fresh database. The expected names show two ways of counting: a plain
// add numbers an object by the count before it enters, so the first line is Line0, while an add
// with records counts the object itself, so the first unnamed one is Line1.
TEST(AddingObjects, DefaultNames)
{
    struct Case {
        const char* name;
        const ResourceModule* language;
        // Adds objects to the database and answers them in the order whose names are checked.
        std::function<std::vector<CObject*>(MDataBase&)> run;
        Names names;
    };
    const Case cases[] = {
        {"three lines, a delete, another line",
         nullptr,
         [](MDataBase& db) {
             std::vector<CObject*> made;
             for (int k = 0; k < 3; ++k) {
                 made.push_back(line(k));
                 // AddCurve answers the position of the curve, which for the first three is 0, 1
                 // and 2, the same numbers their names get.
                 EXPECT_EQ(db.AddCurve(static_cast<MGraphic*>(made.back())), k);
             }
             // The delete brings the count behind the names from three down to two, so the next
             // line is called Line2 although a Line2 exists: default names are not unique. The
             // deleted curve's name is still read after the case has run, so it must stay
             // allocated until then.
             db.DeleteCurve(static_cast<MObject*>(made[0]), 1);
             made.push_back(line(5));
             db.AddCurve(static_cast<MGraphic*>(made.back()));
             return made;
         },
         {L"Line0", L"Line1", L"Line2", L"Line2"}},
        {"a named curve keeps its name and counts",
         nullptr,
         [](MDataBase& db) {
             // The number counts the curves present, whatever their names or shapes: Rail takes up
             // number 0, so the circle that follows is Circle1, not Circle0.
             MCurve* rail = line(0);
             rail->SetName(L"Rail");
             MCurve* other = new MCurve(makeCircle(0, 0, 2), nullptr);
             db.AddCurve(rail);
             db.AddCurve(other);
             return std::vector<CObject*>{rail, other};
         },
         {L"Rail", L"Circle1"}},
        {"a curve whose type has no text",
         &noLineModule,
         [](MDataBase& db) {
             MCurve* curve = line(0);
             db.AddCurve(curve);
             return std::vector<CObject*>{curve};
         },
         {L"Region0"}},
        {"surfaces",
         nullptr,
         [](MDataBase& db) {
             MSurface *a = square(), *b = square();
             db.AddSurface(a);
             db.AddSurface(b);
             return std::vector<CObject*>{a, b};
         },
         {L"Mesh0", L"Mesh1"}},
        {"surfaces with a translated text",
         &surfaceModule,
         [](MDataBase& db) {
             // The default name is built from the string of the module that is current at the time
             // of the add, here Netz followed by the count 0.
             MSurface* a = square();
             db.AddSurface(a);
             return std::vector<CObject*>{a};
         },
         {L"Netz0"}},
        {"surfaces with an empty text",
         &noSurfaceModule,
         [](MDataBase& db) {
             MSurface* a = square();
             db.AddSurface(a);
             return std::vector<CObject*>{a};
         },
         {L"Mesh0"}},
        {"records: an empty name is counted with the object itself",
         nullptr,
         [](MDataBase& db) {
             MSurface *a = square(), *b = square();
             auto empty = recordOf(L""), roof = recordOf(L"Roof");
             HostAttributeArray records{{empty.get(), roof.get()}};
             ObjectList list{a, b};
             // The first surface has a record but no name in it, so it falls back to the default;
             // it is already in the list when counted, which gives Mesh1. The second takes Roof
             // from its record.
             db.AddSurfacesWithAttributes(&list, &records);
             return std::vector<CObject*>{a, b};
         },
         {L"Mesh1", L"Roof"}},
        {"records: fewer than objects",
         nullptr,
         [](MDataBase& db) {
             MCurve *a = line(0), *b = line(1), *c = line(2);
             auto edge = recordOf(L"Edge");
             HostAttributeArray records{{edge.get()}};
             ObjectList list{a, b, c};
             // Only the first curve has a record, which supplies its name and turns colour by
             // layer off. The other two are treated as having no record: colour by layer goes on,
             // and they are numbered 2 and 3 because the named curve counts too.
             db.AddCurvesWithAttributes(&list, &records);
             EXPECT_EQ(a->GetColorByLayer(), 0);
             EXPECT_EQ(b->GetColorByLayer(), 1);
             EXPECT_EQ(c->GetColorByLayer(), 1);
             return std::vector<CObject*>{a, b, c};
         },
         {L"Edge", L"Line2", L"Line3"}},
        {"records: no array at all",
         nullptr,
         [](MDataBase& db) {
             MCurve *a = line(0), *b = line(1);
             ObjectList list{a, b};
             // Passing no array still takes the counting of the record path, so the names start at
             // Line1, where AddCurve would start at Line0.
             db.AddCurvesWithAttributes(&list, nullptr);
             return std::vector<CObject*>{a, b};
         },
         {L"Line1", L"Line2"}},
        {"three meshes: the result in reverse ring order",
         nullptr,
         [](MDataBase& db) {
             Ring* ring =
                 meshRing({meshtest::fromArrays(meshtest::kUnitSquare), meshtest::fromArrays(meshtest::kUnitSquare),
                           meshtest::fromArrays(meshtest::kUnitSquare)});
             // The returned list belongs to the caller, but the surfaces in it belong to the
             // database, so freeing the list must leave them alone. The database list keeps the
             // ring's order; the returned list runs the other way.
             std::unique_ptr<CObList> made(db.CreateSurfaces(ring));
             LSTDestroy(&ring);
             EXPECT_EQ(wideNamesOf(entriesOf(db.m_surfaceList)), (Names{L"Mesh0", L"Mesh1", L"Mesh2"}));
             return entriesOf(*made);
         },
         {L"Mesh2", L"Mesh1", L"Mesh0"}},
        {"three meshes with records",
         nullptr,
         [](MDataBase& db) {
             Ring* ring =
                 meshRing({meshtest::fromArrays(meshtest::kUnitSquare), meshtest::fromArrays(meshtest::kUnitSquare),
                           meshtest::fromArrays(meshtest::kUnitSquare)});
             auto a = recordOf(L"A"), c = recordOf(L"C");
             // Records are matched to meshes by ring position, not by position in the reversed
             // result. The null in the middle gives the second mesh its default name, Mesh2, and
             // the result reads C, Mesh2, A.
             HostAttributeArray records{{a.get(), nullptr, c.get()}};
             std::unique_ptr<CObList> made(db.CreateSurfacesWithAttributes(ring, &records));
             LSTDestroy(&ring);
             return entriesOf(*made);
         },
         {L"C", L"Mesh2", L"A"}},
        {"three traces: the result in ring order",
         nullptr,
         [](MDataBase& db) {
             TraceNode* nodes = traceNodes(
                 {makeTrace({{0, 0}, {1, 0}}), makePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), makeCircle(0, 0, 1)});
             // Unlike the surfaces, the curves come back in the order of the nodes. The text
             // follows the shape of the trace, but the three shapes share one count: Line0,
             // Polyline1, Circle2.
             std::unique_ptr<CObList> made(db.CreateCurves(nodes));
             LSTNodeFreeAll(&nodes);
             return entriesOf(*made);
         },
         {L"Line0", L"Polyline1", L"Circle2"}},
        {"three traces with records",
         nullptr,
         [](MDataBase& db) {
             TraceNode* nodes =
                 traceNodes({makeTrace({{0, 0}, {1, 0}}), makeTrace({{0, 1}, {1, 1}}), makeTrace({{0, 2}, {1, 2}})});
             auto b = recordOf(L"B");
             // A null record and a missing one have the same effect: the first and third curves
             // get Line1 and Line3, with B between them taking up number 2.
             HostAttributeArray records{{nullptr, b.get()}};
             std::unique_ptr<CObList> made(db.CreateCurvesWithAttributes(nodes, &records));
             LSTNodeFreeAll(&nodes);
             return entriesOf(*made);
         },
         {L"Line1", L"B", L"Line3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDataBase db;
        // Has to be in place before the case runs, since the names are made while objects are
        // being added.
        const Language language(c.language);
        const std::vector<CObject*> made = c.run(db);
        // The names are read from the objects themselves, so this comparison has to come before
        // the deletion below.
        EXPECT_EQ(wideNamesOf(made), c.names);
        // These lists may still point at curves that are about to be deleted, so they are emptied
        // first; emptying them drops pointers without freeing anything.
        db.m_curveSelection.RemoveAll();
        db.m_deletedCurveList.RemoveAll();
        db.DeleteObjectsByState(0x77, &db.m_curveList, 1);
        db.DeleteObjectsByState(0x77, &db.m_surfaceList, 1);
    }
}

TEST(AddingObjects, AnObjectEntersOnceAndKeepsWhatItHad)
{
    MDataBase db;
    // Declared after the database and therefore destroyed before it. That is why the database
    // lists are emptied at the end of the test.
    OwnedObjects owned;
    MCurve* curve = owned.add(line(0));
    MSurface* surface = owned.add(square());
    MSurface* dbSurface = owned.add(new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), &db));

    EXPECT_EQ(db.AddCurve(curve), 0);
    // The curve was made without an owner, and adding it supplied one.
    EXPECT_EQ(curve->GetOwner(), &db);
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(db.AddSurface(surface), 0);
    EXPECT_EQ(surface->GetOwner(), nullptr); // a surface keeps the owner its constructor gave
    EXPECT_EQ(db.AddSurface(dbSurface), 1);

    // Handed in again, selected: the same position, nothing changes.
    db.SelectAllCurves();
    // A name unlike the default, so that a second add which named the curve afresh would show.
    curve->SetName(L"Kept");
    EXPECT_EQ(db.AddCurve(curve), 0);
    EXPECT_EQ(db.AddSurface(dbSurface), 1);
    // The same curve twice in one list, and already in the database: the count below must stay at
    // one.
    ObjectList again{curve, curve};
    db.AddCurves(&again);
    EXPECT_EQ(db.m_curveList.GetCount(), 1);
    EXPECT_EQ(db.m_surfaceList.GetCount(), 2);
    EXPECT_EQ(curve->GetState(), MSTATE_SELECTED);
    EXPECT_EQ(curve->GetName(), L"Kept");
    // Null is answered rather than followed: -1 in place of a position, and no list at all from
    // CreateCurve.
    EXPECT_EQ(db.AddCurve(nullptr), -1);
    EXPECT_EQ(db.CreateCurve(nullptr), nullptr);

    // A curve made from a bare trace is added; its list is the caller's.
    std::unique_ptr<CObList> made(db.CreateCurve(makeCircle(0, 0, 1)));
    ASSERT_EQ(made->GetCount(), 1);
    MCurve* circle = static_cast<MCurve*>(made->GetHead());
    owned.add(circle);
    EXPECT_EQ(db.m_curveList.GetTail(), circle);
    EXPECT_TRUE(circle->GetTypeFlags() & MTYPE_SHAPE_CIRCLE);
    // One curve was already present, so the circle is number 1, although it is the first circle.
    EXPECT_EQ(circle->GetName(), L"Circle1");
    db.m_curveSelection.RemoveAll();
    db.m_curveList.RemoveAll();
    db.m_surfaceList.RemoveAll();
}

TEST(AddingObjects, ObjectsMadeButNotAdded)
{
    MDataBase db;
    Ring* ring =
        meshRing({meshtest::fromArrays(meshtest::kUnitSquare), nullptr, meshtest::fromArrays(meshtest::kUnitSquare)});
    std::unique_ptr<CObList> surfaces(db.CreateSurfaceObjects(ring));
    LSTDestroy(&ring);
    TraceNode* nodes = traceNodes({makeTrace({{0, 0}, {1, 0}}), makeCircle(0, 0, 1)});
    std::unique_ptr<CObList> curves(db.CreateCurveObjects(nodes));
    LSTNodeFreeAll(&nodes);

    ASSERT_EQ(surfaces->GetCount(), 2); // the null mesh makes nothing
    ASSERT_EQ(curves->GetCount(), 2);
    // The objects never entered the database and the two lists hold bare pointers, so the test has
    // to take charge of them.
    OwnedObjects owned;
    for (CObList* list : {surfaces.get(), curves.get()})
        for (CObject* object : entriesOf(*list)) {
            MGraphic* graphic = owned.add(static_cast<MGraphic*>(object));
            // The owner is set on creation, although neither database list holds the object.
            EXPECT_EQ(graphic->GetOwner(), &db);
            EXPECT_EQ(graphic->GetState(), 0);
            EXPECT_TRUE(graphic->GetName().IsEmpty());
        }
    EXPECT_TRUE(db.m_curveList.IsEmpty() && db.m_surfaceList.IsEmpty());
    EXPECT_EQ(static_cast<MCurve*>(curves->GetHead())->GetTypeFlags(), MTYPE_CURVE | MTYPE_SHAPE_LINE);
    EXPECT_EQ(static_cast<MCurve*>(curves->GetTail())->GetTypeFlags(), MTYPE_CURVE | MTYPE_SHAPE_CIRCLE);

    // Records applied to objects outside the database: names counted over the (empty) surface list.
    auto wall = recordOf(L"Wall");
    HostAttributeArray records{{wall.get()}};
    db.ApplyAttributesToSurfaces(surfaces.get(), &records);
    // The second surface has no record. The count comes from the database's list, which these
    // surfaces are not in, so the number is 0; surfaces added through AddSurfacesWithAttributes
    // count themselves and start at 1.
    EXPECT_EQ(wideNamesOf(entriesOf(*surfaces)), (Names{L"Wall", L"Mesh0"}));
    EXPECT_TRUE(db.m_surfaceList.IsEmpty());
}

TEST(AddingObjects, HostAttributesAndTheDocumentsLayers)
{
    MDataBase db;
    CLayerList layers(CLayerList::NoDefaultLayer{});
    CLayer* standard = new CLayer(CString(L"Default"), true, true, ColorRGB16{}, 0, true, false);
    CLayer* wood = new CLayer(CString(L"Wood"), false, true, ColorRGB16{}, 0, true, true);
    layers.m_layers.AddTail(standard);
    layers.m_layers.AddTail(wood);
    CLayerList noLayers(CLayerList::NoDefaultLayer{});
    // A layer outside both lists. Each curve starts on it, so finding it again afterwards proves
    // that the layer was left alone.
    const CLayer elsewhere(CString(L"Elsewhere"), false, true, ColorRGB16{}, 0, true, true);

    struct Case {
        const char* name;
        CLayerList* documentLayers;
        const wchar_t* layerName;
        const CLayer* layer; // the object's layer afterwards
    };
    const Case cases[] = {
        {"a layer of that name, case and blanks aside", &layers, L" wOOD ", wood},
        {"no layer of that name: the first one", &layers, L"Stone", standard},
        {"an empty layer list: left alone", &noLayers, L"Wood", &elsewhere},
        {"no layer list at all: left alone", nullptr, L"Wood", &elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentLayers document(c.documentLayers);
        MCurve curve;
        curve.SetLayer(const_cast<CLayer*>(&elsewhere));
        // 7 goes in for colour by layer and 1 is expected back: the value is treated as a flag,
        // not kept as a number.
        auto record = recordOf(L"Rim", c.layerName, 7);
        db.ApplyHostAttributes(&curve, record.get());
        EXPECT_EQ(curve.GetLayer(), c.layer);
        EXPECT_EQ(curve.GetName(), L"Rim");
        EXPECT_EQ(curve.GetColorByLayer(), 1);
        ColorRGB16 colour{};
        curve.GetColor(&colour);
        EXPECT_EQ(colour.red, 10);
        EXPECT_EQ(colour.blue, 30);
    }

    // Without a record: name emptied, colour by layer on, colour and layer kept.
    MCurve curve;
    curve.SetName(L"Old");
    // Set to the opposite of what the call should leave behind, so that the change to 1 is
    // visible.
    curve.SetColorByLayer(0);
    const ColorRGB16 red{200, 0, 0};
    curve.SetColor(&red);
    curve.SetLayer(wood);
    db.ApplyHostAttributes(&curve, nullptr);
    EXPECT_TRUE(curve.GetName().IsEmpty());
    EXPECT_EQ(curve.GetColorByLayer(), 1);
    ColorRGB16 colour{};
    curve.GetColor(&colour);
    EXPECT_EQ(colour.red, 200);
    EXPECT_EQ(curve.GetLayer(), wood);
    // No object and no record: the call has nothing to change and only has to return.
    db.ApplyHostAttributes(nullptr, nullptr);

    // A name that fills the record without a terminator is read to the end of its buffer only.
    auto full = recordOf(L"");
    // Overwrites the terminator that recordOf left in the last unit, so nothing inside the buffer
    // ends the text. The name must come out exactly as long as the buffer.
    std::wmemset(full->name, L'n', HOST_ATTRIBUTE_TEXT_UNITS);
    std::wmemset(full->layerName, L'x', HOST_ATTRIBUTE_TEXT_UNITS);
    db.ApplyHostAttributes(&curve, full.get());
    EXPECT_EQ(curve.GetName().GetLength(), HOST_ATTRIBUTE_TEXT_UNITS);
}

TEST(AddingObjects, ReplacingTheWorkGeometryLeavesTheObjectsGeometry)
{
    MDataBase db;
    OwnedObjects owned;
    MSurface* surface = owned.add(new MSurface(meshtest::fromArrays(meshtest::kUnitSquare), &db));
    MCurve* curve = owned.add(line(0));
    db.AddSurface(surface);
    db.AddCurve(curve);

    // The work part names the surface's mesh and owns an NLib stack; the work curves name the curve's trace.
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_WORK, &part), KRT_OK);
    ASSERT_EQ(PARTCreateNlibStack(part), KRT_OK);
    Mesh* mesh = surface->GetKernelObject();
    // The ring copies the pointer, so the part and the surface now name the same mesh. Freeing the
    // part must therefore free its ring but not the mesh.
    ASSERT_EQ(LSTAppend(part->meshes, &mesh), KRT_OK);
    db.SetWorkPart(part);
    EXPECT_EQ(db.m_workPart, part);
    // Replacing normally frees the old record; doing that here would leave the database holding
    // freed memory.
    db.SetWorkPart(part); // the record it holds: nothing freed
    EXPECT_EQ(db.m_workPart, part);
    GeomObj* curves = nullptr;
    ASSERT_EQ(GEOMOBJCreate(0, 7, &curves), KRT_OK);
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    node->next = node->prev = node;
    // The trace is shared with the curve in the same way, so releasing the node must not release
    // the trace.
    node->trace = curve->GetKernelObject();
    curves->traces = node;
    db.SetWorkCurves(curves);

    // Replaced: the old records go, the node joins the pool, the objects' mesh and trace live on.
    db.SetWorkPart(nullptr);
    db.SetWorkCurves(nullptr);
    EXPECT_EQ(db.m_workPart, nullptr);
    EXPECT_EQ(db.m_workCurves, nullptr);
    // Stops the test if the node is not in the pool, because the next check reads through it. Its
    // trace pointer must be cleared, or a reused node would still lead to the curve's trace.
    ASSERT_EQ(db.m_traceNodePool, node);
    EXPECT_EQ(node->trace, nullptr);
    // Reading the trace and the mesh shows that they outlived the work records: the line still has
    // its two points and the box its value.
    EXPECT_EQ(LSTCount(curve->GetKernelObject()), 2);
    EXPECT_EQ(surface->GetKernelObject()->box.v[3], 1.0);

    // A part the database still holds when it goes is freed with it (ASan: nothing leaks, nothing twice).
    PartGeom* last = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_WORK, &last), KRT_OK);
    ASSERT_EQ(LSTAppend(last->meshes, &mesh), KRT_OK);
    db.SetWorkPart(last);
    // The lists are emptied because the owned objects go before the database does. When the
    // database then frees the last part, the mesh that part names is no longer its concern and
    // must not be touched.
    db.m_curveList.RemoveAll();
    db.m_surfaceList.RemoveAll();
}
