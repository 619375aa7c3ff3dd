// The document's object table, user data on objects, and undo per command.

#include <cmath>

#include "rhino_test_support.h"

namespace {

using rhino_test::DocumentTest;
using rhino_test::StayingData;
using rhino_test::TravellingData;
using Lines = std::vector<std::string>;

// Gives the tests their suite name. The helpers doc(), addLine(), run() and watcher come from the
// base fixture. Tests write runtime serial numbers as literals counted from 1, so an extra object
// added early in a test shifts the numbers expected after it.
class Document : public DocumentTest {};

TEST_F(Document, ObjectsGetIdsAndSerialNumbersInAddOrder)
{
    const CRhinoObject* point = doc().AddPointObject(ON_3dPoint(1, 2, 3));
    const CRhinoObject* line = addLine(0);
    ON_Mesh mesh;
    mesh.m_V = {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(0, 1, 0)};
    ON_MeshFace face;
    // A triangle is stored as a face whose fourth index repeats the third, here 0, 1, 2, 2.
    face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = face.vi[3] = 2;
    mesh.m_F = {face};
    const CRhinoObject* meshObject = doc().AddMeshObject(mesh);
    ASSERT_TRUE(point && line && meshObject);
    EXPECT_EQ(point->ObjectType(), ON::point_object);
    EXPECT_EQ(line->ObjectType(), ON::curve_object);
    EXPECT_EQ(meshObject->ObjectType(), ON::mesh_object);
    EXPECT_EQ(point->RuntimeSerialNumber(), 1u);
    EXPECT_EQ(meshObject->RuntimeSerialNumber(), 3u);
    EXPECT_FALSE(ON_UuidIsNil(line->ModelObjectId()));
    EXPECT_NE(point->ModelObjectId(), line->ModelObjectId());
    // The text form groups its digits 8-4-4-4-12, so index 14 (8 + 1 + 4 + 1) is the first digit
    // of the third group, where a UUID carries its version.
    EXPECT_EQ(ON_UuidToString(line->ModelObjectId())[14], '4') << "a version-4 id";
    EXPECT_EQ(doc().LookupObject(line->ModelObjectId()), line);
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(3), meshObject);
    EXPECT_EQ(point->Document(), &doc());
    // No attributes were passed with the point, so it lands on the layer at index 0.
    EXPECT_EQ(point->ObjectLayer(), &doc().LayerTable()[0]);
}

TEST_F(Document, BadGeometryIsRefused)
{
    EXPECT_EQ(doc().AddCurveObject(ON_NurbsCurve()), nullptr) << "an empty curve has no box";
    EXPECT_EQ(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(NAN, 0, 0), ON_3dPoint(1, 0, 0))), nullptr);
    ON_Mesh mesh;
    mesh.m_V = {ON_3fPoint(0, 0, 0)};
    EXPECT_EQ(doc().AddMeshObject(mesh), nullptr) << "no faces";
    ON_MeshFace face;
    // The mesh has one vertex, so 0 is the only index in range and 7 points past the array.
    face.vi[0] = 0, face.vi[1] = 0, face.vi[2] = face.vi[3] = 7;
    mesh.m_F = {face};
    EXPECT_EQ(doc().AddMeshObject(mesh), nullptr) << "a vertex index outside";
    EXPECT_EQ(doc().AddBrepObject(ON_Brep()), nullptr);
    // A refused add must leave no trace: nothing enters the table, not even as a deleted object,
    // and the watcher hears of nothing.
    EXPECT_TRUE(doc().Objects().empty());
    EXPECT_TRUE(watcher.lines.empty());
}

TEST_F(Document, AnIdInUseIsReplacedByANewOne)
{
    const CRhinoObject* first = addLine(0);
    ON_3dmObjectAttributes attributes;
    // The attributes ask for an id that a live object already holds. The add still succeeds and
    // only the id gives way, so a caller must read the id from the returned object, not from the
    // attributes it passed.
    attributes.m_uuid = first->ModelObjectId();
    const CRhinoObject* second = doc().AddPointObject(ON_3dPoint(0, 0, 0), &attributes);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->ModelObjectId(), first->ModelObjectId());
}

TEST_F(Document, AMovedCurveKeepsItsIdAndTakesItsUserDataAlong)
{
    CRhinoObject* line = const_cast<CRhinoCurveObject*>(addLine(0));
    TravellingData* travelling = new TravellingData;
    travelling->number = 42;
    ASSERT_TRUE(line->AttachUserData(travelling));
    ASSERT_TRUE(line->AttachUserData(new StayingData));
    // The duplicate lives on the stack, so this relies on a refused attach leaving ownership with
    // the caller.
    TravellingData duplicate;
    EXPECT_FALSE(line->AttachUserData(&duplicate)) << "a second user data of the same id";

    const ON_Xform move = ON_Xform::Translation(ON_3dPoint(0, 0, 5));
    // A transform does not change the object in place. It puts a new object with the next serial
    // number in the table and marks the old one deleted, and both carry the same id. A lookup by
    // id therefore finds the new one, while a lookup by serial number still tells the two apart.
    const CRhinoObject* moved = doc().TransformObject(line, move);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->ModelObjectId(), line->ModelObjectId());
    EXPECT_EQ(moved->RuntimeSerialNumber(), 2u);
    EXPECT_TRUE(line->IsDeleted());
    EXPECT_EQ(doc().LookupObject(line->ModelObjectId()), moved);
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(1), line) << "the old object stays in the table";
    EXPECT_DOUBLE_EQ(moved->BoundingBox().m_min.z, 5.0);

    const TravellingData* carried =
        dynamic_cast<const TravellingData*>(moved->GetUserData(travelling->m_userdata_uuid));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->number, 42);
    EXPECT_TRUE(carried->m_userdata_xform == move) << "the user data saw the transform";
    // The transform went to the copy's user data alone. The original must stay as it was, since
    // undo brings the old object back.
    EXPECT_TRUE(travelling->m_userdata_xform.IsIdentity());
    EXPECT_EQ(moved->GetUserData(StayingData().m_userdata_uuid), nullptr) << "copy count 0 stays behind";
}

TEST_F(Document, UndoOfAMoveBringsTheOldObjectBackAsAReplace)
{
    const CRhinoObject* line = addLine(0);
    // Selected before the move, so that the event lists below can show the selection passing to
    // whichever version is live.
    line->Select(true);
    const CRhinoObject* moved = nullptr;
    run(L"Move", [&](CRhinoDoc& d) {
        moved = d.TransformObject(line, ON_Xform::Translation(ON_3dPoint(1, 0, 0)));
        return moved ? CRhinoCommand::success : CRhinoCommand::failure;
    });
    ASSERT_NE(moved, nullptr);
    // Attached after the command has ended, so no record knows of it. The undo must copy it from
    // the moved object to the old one, which is checked below.
    const_cast<CRhinoObject*>(moved)->AttachUserData(new TravellingData);
    watcher.lines.clear();

    ASSERT_TRUE(doc().Undo());
    // The replace is announced first, naming both serial numbers, then the delete and add that
    // make it up, then the selection. The old object returns with "add", not with the "undelete"
    // that a redone add gives, so a watcher can pair the two halves by the line before them.
    EXPECT_EQ(watcher.lines, (Lines{"replace 2>1", "delete 2", "add 1", "select 1"}));
    EXPECT_FALSE(line->IsDeleted());
    EXPECT_TRUE(moved->IsDeleted());
    EXPECT_EQ(doc().LookupObject(line->ModelObjectId()), line);
    EXPECT_NE(line->GetUserData(TravellingData().m_userdata_uuid), nullptr) << "user data already copied on";

    watcher.lines.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(watcher.lines, (Lines{"replace 1>2", "delete 1", "add 2", "select 2"}));
}

TEST_F(Document, ACommandIsOneUndoStep)
{
    // Three adds within one command share one record. Undo runs its changes backwards (3, 2, 1)
    // and redo runs them forwards (1, 2, 3), bringing back the same objects under their old serial
    // numbers.
    run(L"ThreeLines", [&](CRhinoDoc&) {
        for (int i = 0; i < 3; ++i)
            if (!addLine(i)) return CRhinoCommand::failure;
        return CRhinoCommand::success;
    });
    EXPECT_EQ(doc().UndoRecordCount(), 1);
    watcher.lines.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, (Lines{"delete 3", "delete 2", "delete 1"}));
    watcher.lines.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(watcher.lines, (Lines{"undelete 1", "undelete 2", "undelete 3"}));
    EXPECT_FALSE(doc().Redo());
}

TEST_F(Document, ChangesWithRecordingOffLeaveTheHistoryAsItWas)
{
    const CRhinoObject* first = nullptr;
    run(L"AddFirst",
        [&](CRhinoDoc&) { return (first = addLine(0)) ? CRhinoCommand::success : CRhinoCommand::failure; });
    const CRhinoObject* second = addLine(5); // outside a command: no record
    // The serial number and id are copied out now because the object is freed when the next
    // command ends, after which the pointer may no longer be read.
    const unsigned int secondSerial = second->RuntimeSerialNumber();
    const ON_UUID secondId = second->ModelObjectId();
    run(L"ReplaceQuietly", [&](CRhinoDoc& d) {
        // The call returns the former setting, which is put back before the command ends, so that
        // recording is off for the replace alone.
        const bool was = d.EnableUndoRecording(false);
        const bool replaced = d.ReplaceObject(second, ON_LineCurve(ON_3dPoint(5, 1, 0), ON_3dPoint(6, 1, 0)));
        d.EnableUndoRecording(was);
        EXPECT_TRUE(second->IsDeleted()) << "kept while the command runs";
        return replaced ? CRhinoCommand::success : CRhinoCommand::failure;
    });
    EXPECT_EQ(doc().UndoRecordCount(), 1) << "a command with nothing recorded leaves no record";
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(secondSerial), nullptr)
        << "nothing can bring the replaced object back: it went when the command ended";
    watcher.lines.clear();
    // The quiet replace left no record, so the newest step is AddFirst and the undo deletes serial
    // number 1.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, Lines{"delete 1"}) << "the command before the quiet replace is undone";
    EXPECT_TRUE(first->IsDeleted());
    // The replacement took over the id of the object it replaced, so the id copied out earlier
    // still finds a live object.
    EXPECT_NE(doc().LookupObject(secondId), nullptr) << "the replacement stays";
}

TEST_F(Document, AnUndoneDeleteInsideACommandComesBack)
{
    // Added outside a command, so the delete is the only recorded change and one undo brings the
    // line back.
    const CRhinoObject* line = addLine(0);
    run(L"Delete",
        [&](CRhinoDoc& d) { return d.DeleteObject(line) ? CRhinoCommand::success : CRhinoCommand::failure; });
    EXPECT_TRUE(line->IsDeleted());
    // A lookup by id passes over deleted objects, though this one is still in the table for undo.
    // The undo then revives the same object, so the pointer held here stays good throughout.
    EXPECT_EQ(doc().LookupObject(line->ModelObjectId()), nullptr);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(line->IsDeleted());
    EXPECT_EQ(doc().LookupObject(line->ModelObjectId()), line);
}

// A purge takes a deleted object out of the table for good, unless undo may yet restore it: a live object, one
// whose delete an undo record holds, or one of no document stays.
TEST_F(Document, APurgeTakesOnlyADeletedObjectNoUndoCanRestore)
{
    const CRhinoObject* recorded = addLine(0);
    run(L"Delete",
        [&](CRhinoDoc& d) { return d.DeleteObject(recorded) ? CRhinoCommand::success : CRhinoCommand::failure; });
    CRhinoObject* quiet = const_cast<CRhinoCurveObject*>(addLine(1));
    CRhinoObject* live = const_cast<CRhinoCurveObject*>(addLine(2));
    // With recording off and no command running, the delete has no record to hold it and no
    // command end to free it. The object is thus deleted but still in the table, which is the
    // state a purge accepts.
    const bool was = doc().EnableUndoRecording(false);
    ASSERT_TRUE(doc().DeleteObject(quiet));
    doc().EnableUndoRecording(was);
    // The table's size counts deleted objects too, so a refused purge leaves it unchanged and a
    // successful one lowers it by one.
    const std::size_t before = doc().Objects().size();

    // The purge takes the pointer by reference: it clears it on success and leaves it alone on
    // refusal. A separate copy is passed so that the checks can compare it with the original.
    CRhinoObject* attempt = const_cast<CRhinoObject*>(recorded);
    EXPECT_FALSE(doc().PurgeObject(attempt)) << "its delete can be undone";
    EXPECT_EQ(attempt, recorded);
    EXPECT_FALSE(doc().PurgeObject(live)) << "not deleted";
    CRhinoObject* none = nullptr;
    EXPECT_FALSE(doc().PurgeObject(none));
    EXPECT_EQ(doc().Objects().size(), before);

    EXPECT_TRUE(doc().PurgeObject(quiet));
    EXPECT_EQ(quiet, nullptr);
    EXPECT_EQ(doc().Objects().size(), before - 1);
    ASSERT_TRUE(doc().Undo()) << "the recorded delete still undoes";
    EXPECT_FALSE(recorded->IsDeleted());
}

// A deleted object stays in the table exactly while an undo or redo record can bring it back. When the last such
// record goes (a new step after Undo dropping the redo records, the oldest or the farthest redo record forgotten,
// the history cleared) the object is announced and freed: its serial number and id find nothing, and what the
// table's deleted objects hold is what those kept hold. A record that still names it keeps it, and still brings it
// back.
TEST_F(Document, DeletedObjectsGoWithTheLastRecordThatCouldBringThemBack)
{
    // Turns a body that returns true or false into a command with a success or failure result, so
    // that each case below can state its steps in a line.
    const auto command = [this](const wchar_t* name, std::function<bool(CRhinoDoc&)> body) {
        run(name, [&](CRhinoDoc& d) { return body(d) ? CRhinoCommand::success : CRhinoCommand::failure; });
    };
    const auto addOne = [&] { command(L"AddOne", [&](CRhinoDoc&) { return addLine(0) != nullptr; }); };
    const auto deleteOne = [&](unsigned int serial) {
        command(L"Delete",
                [serial](CRhinoDoc& d) { return d.DeleteObject(d.LookupObjectByRuntimeSerialNumber(serial)); });
    };
    struct Case {
        const char* name;
        // Each case first builds its history, then drops one or more records. Objects are named by
        // serial number, counted from 1 in the order the case adds them.
        std::function<void()> history;
        std::function<void()> drop;
        Lines purged;                // what the drop announces
        std::vector<int> kept;       // deleted objects that stay
        std::function<void()> after; // what the records left still do
    };
    const Case cases[] = {
        {"a new step after Undo drops what only Redo could bring back",
         [&] {
             command(L"AddTwo", [&](CRhinoDoc&) { return addLine(0) && addLine(1); });
             doc().Undo();
         },
         addOne,
         {"purge 1", "purge 2"},
         {},
         [&] { EXPECT_FALSE(doc().Redo()); }},
        {"the oldest record forgotten, the objects it alone deleted go",
         [&] {
             addLine(0); // outside a command: no record adds it
             deleteOne(1);
             addOne();
         },
         [&] { doc().ForgetOldestUndoRecord(); },
         {"purge 1"},
         {},
         [&] { EXPECT_TRUE(doc().Undo() && doc().LookupObjectByRuntimeSerialNumber(2)->IsDeleted()); }},
        {"the farthest redo record forgotten, what only it could bring back goes",
         [&] {
             addOne();
             addOne();
             doc().Undo();
             doc().Undo();
         },
         [&] { doc().ForgetFarthestRedoRecord(); },
         {"purge 2"},
         {1},
         [&] { EXPECT_TRUE(doc().Redo() && !doc().LookupObjectByRuntimeSerialNumber(1)->IsDeleted()); }},
        {"an object another record names stays",
         [&] {
             addOne();
             deleteOne(1);
         },
         [&] { doc().ForgetOldestUndoRecord(); },
         {},
         {1},
         [&] { EXPECT_TRUE(doc().Undo() && !doc().LookupObjectByRuntimeSerialNumber(1)->IsDeleted()); }},
        {"the old version of a moved object goes with the Move's record",
         [&] {
             addLine(0);
             command(L"Move", [](CRhinoDoc& d) {
                 return d.TransformObject(d.LookupObjectByRuntimeSerialNumber(1),
                                          ON_Xform::Translation(ON_3dPoint(0, 1, 0))) != nullptr;
             });
         },
         [&] { doc().ForgetOldestUndoRecord(); },
         {"purge 1"},
         {},
         [&] { EXPECT_FALSE(doc().LookupObjectByRuntimeSerialNumber(2)->IsDeleted()); }},
        {"the history cleared",
         [&] {
             addOne();
             addOne();
             deleteOne(1);
             doc().Undo();
             doc().Undo();
         },
         [&] { doc().ClearUndoRecords(); },
         {"purge 2"},
         {},
         [&] { EXPECT_FALSE(doc().Undo() || doc().Redo()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document starts the serial numbers at 1 again, which the literal numbers in the
        // cases depend on.
        RhinoApp().FileNew();
        c.history();
        std::vector<ON_UUID> ids;
        // The ids must be read before the drop, since the objects cannot be asked afterwards.
        // Cutting six characters leaves the number: "purge 2" gives 2.
        for (const std::string& line : c.purged)
            ids.push_back(doc().LookupObjectByRuntimeSerialNumber(std::stoul(line.substr(6)))->ModelObjectId());
        watcher.lines.clear();
        c.drop();
        Lines purged;
        // The drop may itself be a command that adds objects, so its other events are filtered out
        // and only the purges are compared, in the order they were announced.
        for (const std::string& line : watcher.lines)
            if (line.rfind("purge ", 0) == 0) purged.push_back(line);
        EXPECT_EQ(purged, c.purged);
        for (std::size_t k = 0; k < c.purged.size(); ++k) {
            const unsigned long serial = std::stoul(c.purged[k].substr(6));
            EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(serial), nullptr);
            // By its id, nothing, or the live object that took its place.
            const CRhinoObject* byId = doc().LookupObject(ids[k]);
            // In the move case the id of purged object 1 still finds something, namely object 2.
            // Comparing serial numbers accepts that and rejects only the purged object itself.
            EXPECT_TRUE(byId == nullptr || byId->RuntimeSerialNumber() != serial);
        }
        uint64_t keeps = 0;
        int deleted = 0;
        for (const CRhinoObject* object : doc().Objects()) deleted += object->IsDeleted() ? 1 : 0;
        // Counting the deleted objects across the whole table also catches one that stayed without
        // being listed in the case.
        EXPECT_EQ(deleted, static_cast<int>(c.kept.size()));
        for (int serial : c.kept) {
            const CRhinoObject* object = doc().LookupObjectByRuntimeSerialNumber(serial);
            ASSERT_NE(object, nullptr);
            EXPECT_TRUE(object->IsDeleted());
            keeps += object->SizeOf();
        }
        EXPECT_EQ(doc().SizeOfDeletedObjects(), keeps);
        c.after();
    }
}

// An object deleted while no record names it is kept while the command that deleted it runs, for the watchers that
// heard of its delete, and freed once the command's end has been announced; deleted outside a command, when a
// record next closes.
TEST_F(Document, AnObjectDeletedWithNoRecordGoesWhenItsCommandEnds)
{
    const CRhinoObject* inside = addLine(0);
    const CRhinoObject* outside = addLine(1);
    watcher.lines.clear();
    run(L"QuietDelete", [&](CRhinoDoc& d) {
        const bool was = d.EnableUndoRecording(false);
        const bool deleted = d.DeleteObject(inside);
        d.EnableUndoRecording(was);
        // Clearing the history in the middle of the command shows that the running command itself,
        // not a record, is what keeps the object.
        d.ClearUndoRecords();
        EXPECT_EQ(d.LookupObjectByRuntimeSerialNumber(1), inside) << "kept while its command runs";
        return deleted ? CRhinoCommand::success : CRhinoCommand::failure;
    });
    // The purge comes after the end of the command is announced, so a watcher that noted the
    // deleted object can still read it while handling that end.
    EXPECT_EQ(watcher.lines, (Lines{"begin QuietDelete", "delete 1", "end QuietDelete 0", "purge 1"}));
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(1), nullptr);

    const bool was = doc().EnableUndoRecording(false);
    ASSERT_TRUE(doc().DeleteObject(outside));
    doc().EnableUndoRecording(was);
    // No command was running, so nothing has yet prompted a purge: the object is still found by
    // serial number and its size is still counted.
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(2), outside);
    EXPECT_EQ(doc().SizeOfDeletedObjects(), outside->SizeOf());
    watcher.lines.clear();
    const unsigned int record = doc().BeginUndoRecord(L"Plug-in step");
    ASSERT_NE(record, 0u);
    // This line gives the record a change to hold. Closing the record then sweeps out object 2,
    // which has nothing to do with the record's own contents.
    ASSERT_NE(addLine(2), nullptr);
    ASSERT_TRUE(doc().EndUndoRecord(record));
    EXPECT_EQ(watcher.lines, (Lines{"add 3", "purge 2"}));
    EXPECT_EQ(doc().LookupObjectByRuntimeSerialNumber(2), nullptr);
    EXPECT_EQ(doc().SizeOfDeletedObjects(), 0u);
}

// What a deleted object keeps is measured whole: its geometry's arrays and the render meshes made from it.
TEST_F(Document, WhatADeletedMeshKeepsCountsItsArraysAndItsRenderMeshes)
{
    ON_Mesh mesh;
    constexpr int side = 40;
    // Vertices are laid out row by row, so the one at column i and row j has index j * side + i.
    // The grid has 40 * 40 = 1600 vertices and 39 * 39 = 1521 quads.
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) mesh.m_V.push_back(ON_3fPoint(float(i), float(j), 0));
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            ON_MeshFace face;
            // Each quad walks round its cell. With side 40 the first face takes vertices 0, 1, 41
            // and 40.
            face.vi[0] = j * side + i, face.vi[1] = face.vi[0] + 1, face.vi[2] = face.vi[1] + side;
            face.vi[3] = face.vi[0] + side;
            mesh.m_F.push_back(face);
        }
    // The bytes of the two arrays are a lower bound only, as the object holds other things
    // besides, so the checks below ask for at least this much.
    const std::size_t arrays = mesh.m_V.size() * sizeof(ON_3fPoint) + mesh.m_F.size() * sizeof(ON_MeshFace);
    CRhinoObject* object = doc().AddMeshObject(mesh);
    ASSERT_NE(object, nullptr);
    const unsigned int bare = object->SizeOf();
    EXPECT_GE(bare, arrays);
    ASSERT_EQ(object->CreateMeshes(), 1);
    EXPECT_GE(object->SizeOf(), bare + arrays) << "the render mesh is a copy of the mesh";
    // Render meshes on a live object do not count towards the total, which covers deleted objects
    // alone.
    EXPECT_EQ(doc().SizeOfDeletedObjects(), 0u);
    run(L"Delete",
        [&](CRhinoDoc& d) { return d.DeleteObject(object) ? CRhinoCommand::success : CRhinoCommand::failure; });
    // Deleting does not discard the render mesh, so the total equals the object's full size with
    // the mesh included.
    EXPECT_EQ(doc().SizeOfDeletedObjects(), object->SizeOf());
}

// What the next undo or redo would delete outright, asked before it runs, is what it then deletes, in the same
// order: adds undone and deletes redone, never the objects a replace swaps.
TEST_F(Document, TheNextUndoOrRedoNamesWhatItWouldDelete)
{
    // The three commands give the history used below: ThreeLines adds 1, 2 and 3, Mixed deletes 2
    // and adds 4, and Move replaces 4 with 5.
    run(L"ThreeLines", [&](CRhinoDoc&) {
        for (int i = 0; i < 3; ++i)
            if (!addLine(i)) return CRhinoCommand::failure;
        return CRhinoCommand::success;
    });
    run(L"Mixed", [&](CRhinoDoc& d) {
        const bool deleted = d.DeleteObject(d.LookupObjectByRuntimeSerialNumber(2));
        return deleted && addLine(4) ? CRhinoCommand::success : CRhinoCommand::failure;
    });
    run(L"Move", [&](CRhinoDoc& d) {
        return d.TransformObject(d.LookupObjectByRuntimeSerialNumber(4), ON_Xform::Translation(ON_3dPoint(0, 1, 0)))
                   ? CRhinoCommand::success
                   : CRhinoCommand::failure;
    });
    // Writes the predicted objects in the watcher's own wording, so that the forecast and the
    // events can be compared as equal lists, order included.
    const auto predicted = [&](bool redo) {
        ON_SimpleArray<const CRhinoObject*> objects;
        const int count = doc().ObjectsDeletedByNext(redo, objects);
        EXPECT_EQ(count, objects.Count());
        Lines lines;
        for (int i = 0; i < objects.Count(); ++i)
            lines.push_back("delete " + std::to_string(objects[i]->RuntimeSerialNumber()));
        return lines;
    };
    // The deletes of each step as the watcher saw them, the replace's own delete left out.
    const auto deletes = [&]() {
        Lines lines;
        // A replace is announced as "replace 5>4" and then directly "delete 5". The flag holds for
        // just the one line after a replace, so that delete is skipped and later ones are counted.
        bool afterReplace = false;
        for (const std::string& line : watcher.lines) {
            if (line.rfind("delete ", 0) == 0 && !afterReplace) lines.push_back(line);
            afterReplace = line.rfind("replace ", 0) == 0;
        }
        return lines;
    };
    struct Step {
        const char* what;
        bool redo;
        Lines deleted;
    };
    // The steps form one walk through the history, three back and two forward, and each starts
    // where the last one ended, so they cannot be reordered or run singly.
    const Step steps[] = {
        {"undo of the move: a replace", false, {}},
        {"undo of the add and the delete", false, {"delete 4"}},
        {"undo of the three adds, the last first", false, {"delete 3", "delete 2", "delete 1"}},
        {"redo of the three adds", true, {}},
        {"redo of the delete and the add", true, {"delete 2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The forecast is taken before the step runs, and asking must not change anything, or the
        // real undo or redo after it would give different deletes.
        EXPECT_EQ(predicted(step.redo), step.deleted);
        watcher.lines.clear();
        ASSERT_TRUE(step.redo ? doc().Redo() : doc().Undo());
        EXPECT_EQ(deletes(), step.deleted);
    }
    // The walk stopped before Move was redone, so Mixed is the next step to undo and Move the one
    // left to redo.
    EXPECT_EQ(predicted(false), Lines{"delete 4"}) << "the add and the delete are the step to undo again";
    ASSERT_TRUE(doc().Redo());
    ON_SimpleArray<const CRhinoObject*> none;
    EXPECT_EQ(doc().ObjectsDeletedByNext(true, none), 0) << "nothing is left to redo";
    EXPECT_EQ(none.Count(), 0);
}

// A plug-in's part of a step, which notes each call in the watcher's lines and whether it still lives.
class NotedPart : public CRhinoUndoEventHandler {
public:
    // The list and the flag are held by reference and must outlive the part. The flag is cleared
    // in the destructor, which lets a test see when the history frees a part without touching the
    // part itself.
    NotedPart(const char* name, Lines& lines, bool& alive) : m_name(name), m_lines(lines), m_alive(alive)
    {
        m_alive = true;
    }
    ~NotedPart() override { m_alive = false; }
    void Undo(CRhinoDoc& doc) override
    {
        m_lines.push_back(std::string("plug-in undo ") + m_name);
        // What a part changes while it runs is not recorded: this line stays after the undo.
        doc.AddCurveObject(ON_LineCurve(ON_3dPoint(0, 9, 0), ON_3dPoint(1, 9, 0)));
    }
    void Redo(CRhinoDoc&) override { m_lines.push_back(std::string("plug-in redo ") + m_name); }

private:
    const char* m_name;
    Lines& m_lines;
    bool& m_alive;
};

TEST_F(Document, APlugInsPartOfAStepRunsInItsPlaceAndGoesWithTheStep)
{
    bool aliveA = false, aliveB = false, aliveC = false;
    run(L"TwoLines", [&](CRhinoDoc& d) {
        addLine(0);
        if (!d.AddCustomUndoEvent(new NotedPart("A", watcher.lines, aliveA))) return CRhinoCommand::failure;
        addLine(1);
        return CRhinoCommand::success;
    });
    ASSERT_TRUE(aliveA);
    watcher.lines.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, (Lines{"delete 2", "plug-in undo A", "add 3", "delete 1"}));
    // The undone step has moved to the redo side. The line the part added got no record of its
    // own, and the redo below shows that it did not discard the redo side either.
    EXPECT_EQ(doc().UndoRecordCount(), 0) << "the part's own change was not recorded";
    watcher.lines.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(watcher.lines, (Lines{"undelete 1", "plug-in redo A", "undelete 2"}));

    // Outside a step nothing takes it: the caller keeps it.
    NotedPart outside("B", watcher.lines, aliveB);
    // This part is a local variable, so the refusal must leave ownership here; its destructor runs
    // when the test returns.
    EXPECT_FALSE(doc().AddCustomUndoEvent(&outside));
    EXPECT_FALSE(doc().AddCustomUndoEvent(nullptr));

    // A step the plug-in opens itself, holding its part alone, is a step of its own.
    const unsigned int record = doc().BeginUndoRecord(L"Plug-in step");
    ASSERT_NE(record, 0u);
    EXPECT_TRUE(doc().AddCustomUndoEvent(new NotedPart("C", watcher.lines, aliveC)));
    ASSERT_TRUE(doc().EndUndoRecord(record));
    // Two records now: TwoLines, which was redone, and the plug-in's own step.
    EXPECT_EQ(doc().UndoRecordCount(), 2);
    watcher.lines.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(watcher.lines, (Lines{"plug-in undo C", "add 4"}));
    // A new step after the undo forgets the undone one, and its part with it; a new document the rest.
    run(L"AddOne", [&](CRhinoDoc&) { return addLine(5) ? CRhinoCommand::success : CRhinoCommand::failure; });
    // The undone step with part C sat on the redo side, which the new command discarded. Part A
    // belongs to TwoLines, still on the undo side, and lives until the new document clears the
    // history.
    EXPECT_FALSE(aliveC);
    EXPECT_TRUE(aliveA);
    RhinoApp().FileNew();
    EXPECT_FALSE(aliveA);
}

// The history's steps are announced once their changes are made: a record kept with changes (a command's, or one a
// plug-in opens outside any command with its part alone), an Undo, a Redo, each with the record's serial number;
// a record with no change goes unannounced, and so does an Undo or Redo with nothing to run.
TEST_F(Document, TheHistorysStepsAreAnnouncedAfterTheirChanges)
{
    struct HistoryWatcher : CRhinoEventWatcher {
        Lines lines;
        Lines* events = nullptr; // the document's other events, to tell the order
        void UndoEvent(CRhinoDoc&, undo_event type, unsigned int sn) override
        {
            // Each line is the event's number and the record's serial number. The lists below
            // expect 2 for a kept record, 4 after an Undo and 6 after a Redo.
            lines.push_back(std::to_string(static_cast<int>(type)) + " " + std::to_string(sn));
            events->push_back("history " + lines.back());
        }
    } history;
    // Set before registering, since the handler uses this pointer without testing it for null.
    history.events = &watcher.lines;
    history.Register();
    // This command succeeds but changes nothing. The first list checked below begins with AddOne's
    // record, which shows that the empty one went unannounced.
    run(L"Nothing", [](CRhinoDoc&) { return CRhinoCommand::success; });
    run(L"AddOne", [&](CRhinoDoc&) { return addLine(0) ? CRhinoCommand::success : CRhinoCommand::failure; });
    bool alive = false;
    const unsigned int record = doc().BeginUndoRecord(L"Plug-in step");
    ASSERT_NE(record, 0u);
    ASSERT_TRUE(doc().AddCustomUndoEvent(new NotedPart("P", watcher.lines, alive)));
    ASSERT_TRUE(doc().EndUndoRecord(record));
    // Serial numbers count on through the document's life: AddOne's record is the one before the plug-in's.
    const std::string plugIn = std::to_string(record), added = std::to_string(record - 1);
    EXPECT_EQ(history.lines, (Lines{"2 " + added, "2 " + plugIn}));
    watcher.lines.clear();
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo());
    // The first Undo here succeeds and takes back the redone AddOne. The second finds nothing and
    // returns false, so the third is not called. That is why the list ends with a single further
    // "delete 1" and its announcement.
    EXPECT_FALSE(doc().Undo() && doc().Undo() && doc().Undo());
    EXPECT_EQ(watcher.lines, (Lines{"plug-in undo P", "add 2", "history 4 " + plugIn, "delete 1", "history 4 " + added,
                                    "undelete 1", "history 6 " + added, "delete 1", "history 4 " + added}));
    history.UnRegister();
}

TEST_F(Document, NewClearsTheHistory)
{
    run(L"AddOne", [&](CRhinoDoc&) { return addLine(0) ? CRhinoCommand::success : CRhinoCommand::failure; });
    ASSERT_EQ(doc().UndoRecordCount(), 1);
    RhinoApp().FileNew();
    EXPECT_EQ(doc().UndoRecordCount(), 0);
    EXPECT_FALSE(doc().Undo());
}

TEST_F(Document, TheIteratorFiltersByStateSelectionAndKind)
{
    // One object for each state: a is a plain line, b a selected point, c a hidden line and d a
    // deleted line.
    const CRhinoObject* a = addLine(0);
    const CRhinoObject* b = doc().AddPointObject(ON_3dPoint(0, 0, 0));
    const CRhinoObject* c = addLine(3);
    const CRhinoObject* d = addLine(6);
    doc().HideObject(c);
    doc().DeleteObject(d);
    b->Select(true);

    const auto walk = [&](CRhinoObjectIterator& it) {
        std::vector<const CRhinoObject*> seen;
        for (CRhinoObject* object = it.First(); object; object = it.Next()) seen.push_back(object);
        return seen;
    };
    // Without further arguments the iterator leaves out hidden objects as well as deleted ones, so
    // c is missing here and appears only with all_objects.
    CRhinoObjectIterator normal(doc());
    EXPECT_EQ(walk(normal), (std::vector<const CRhinoObject*>{a, b}));
    CRhinoObjectIterator all(doc(), CRhinoObjectIterator::all_objects);
    EXPECT_EQ(walk(all), (std::vector<const CRhinoObject*>{a, b, c})) << "deleted objects never";
    CRhinoObjectIterator selected(doc());
    selected.EnableSelectedObjectFilter();
    EXPECT_EQ(walk(selected), std::vector<const CRhinoObject*>{b});
    CRhinoObjectIterator curves(doc(), CRhinoObjectIterator::all_objects);
    // The kind filter works together with the state filter: hidden line c passes both, while point
    // b fails on its kind.
    curves.SetObjectFilter(ON::curve_object);
    EXPECT_EQ(walk(curves), (std::vector<const CRhinoObject*>{a, c}));
    // Nothing in this document is a reference object, so the category filter leaves the walk empty
    // even with all states allowed.
    CRhinoObjectIterator references(doc(), CRhinoObjectIterator::all_objects, CRhinoObjectIterator::reference_objects);
    EXPECT_TRUE(walk(references).empty());
}

TEST_F(Document, TightBoxOfSeveralObjects)
{
    ON_SimpleArray<CRhinoObject*> objects;
    objects.Append(const_cast<CRhinoCurveObject*>(addLine(0)));
    // A full circle of radius 2 about (10, 0, 0) reaches x = 12 and y from -2 to 2, while the line
    // supplies the lower x of 0, so neither object alone gives the expected box.
    objects.Append(
        const_cast<CRhinoCurveObject*>(doc().AddCurveObject(ON_ArcCurve(ON_3dPoint(10, 0, 0), 2.0, 2.0 * M_PI))));
    ON_BoundingBox box;
    ASSERT_TRUE(RhinoGetTightBoundingBox(objects, box, false, nullptr, false));
    EXPECT_NEAR(box.m_min.x, 0.0, 1e-12);
    EXPECT_NEAR(box.m_min.y, -2.0, 1e-12);
    EXPECT_NEAR(box.m_max.x, 12.0, 1e-12);
    EXPECT_NEAR(box.m_max.y, 2.0, 1e-12);
    ON_SimpleArray<CRhinoObject*> none;
    // With no objects there is nothing to bound, and the call reports failure instead of returning
    // an empty box as a result.
    EXPECT_FALSE(RhinoGetTightBoundingBox(none, box));
}

// A subclass holding its geometry as a member, with a box it sets itself.
class BoxObject : public CRhinoObject {
public:
    BoxObject() { SetGeometry(&m_point, false); }
    // The geometry pointer must be set again to this object's own member. A pointer taken over
    // from the source would leave the copy showing the original's point.
    BoxObject(const BoxObject& other) : CRhinoObject(other), m_point(other.m_point) { SetGeometry(&m_point, false); }
    // Gives the document a copy of the full subclass, which the cast to BoxObject after a
    // transform relies on.
    ON_Object* DuplicateObject() const override { return new BoxObject(*this); }
    ON::object_type ObjectType() const override { return ON::unknown_object_type; }
    void SetBox(const ON_BoundingBox& box)
    {
        SetBoundingBox(box);
        // Keeps the point in step with the box: a box from (0, 0, 0) to (2, 4, 6) puts the point
        // at (1, 2, 3).
        m_point.point = box.Center();
    }
    ON_Point m_point;
};

TEST_F(Document, TightBoxInAPlanesFrameHoldsTheSampledCurveAndThePlugInBox)
{
    // A wavy cubic and a plug-in object's box, bounded in a tilted frame.
    ON_NurbsCurve wave(3, false, 4, 5);
    // Order 4 with 5 control points takes 4 + 5 - 2 = 7 knots. The triple knots at both ends make
    // the curve start and end on its outer control points, and its domain runs from 0 to 2.
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i) wave.SetKnot(i, knots[i]);
    const double points[5][3] = {{0, 0, 0}, {1, 3, -1}, {2, -2, 2}, {3, 4, 0.5}, {4, -3, -2}};
    for (int i = 0; i < 5; ++i) wave.SetCV(i, ON::not_rational, points[i]);
    const CRhinoCurveObject* curve = doc().AddCurveObject(wave);
    ASSERT_NE(curve, nullptr);
    BoxObject* boxObject = new BoxObject;
    boxObject->SetBox(ON_BoundingBox(ON_3dPoint(5, 0, 0), ON_3dPoint(6, 1, 1)));
    ASSERT_TRUE(doc().AddObject(boxObject));
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 1));
    ASSERT_TRUE(plane.IsValid());

    ON_BoundingBox sampled;
    // A dense sampling over the domain 0 to 2 serves as the reference, with each point turned into
    // the plane's coordinates before it widens the box.
    for (int i = 0; i <= 40000; ++i) sampled.Set(plane.FrameCoordinates(wave.PointAt(2.0 * i / 40000)), true);
    // The three bits of corner choose the low or high side in x, y and z: corner 5 is binary 101
    // and gives (6, 0, 1).
    for (int corner = 0; corner < 8; ++corner)
        sampled.Set(plane.FrameCoordinates(ON_3dPoint(5 + (corner & 1), (corner >> 1) & 1, (corner >> 2) & 1)), true);

    ON_SimpleArray<CRhinoObject*> objects;
    objects.Append(const_cast<CRhinoCurveObject*>(curve));
    objects.Append(boxObject);
    ON_BoundingBox box;
    ASSERT_TRUE(RhinoGetTightBoundingBox(objects, box, false, &plane, false));
    // Checked from both sides. The box must hold the samples up to rounding, and may pass them by
    // at most 1e-6, because samples can fall just short of the true extreme.
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(box.m_min[c], sampled.m_min[c] + 1e-12) << c;
        EXPECT_GE(box.m_max[c], sampled.m_max[c] - 1e-12) << c;
        EXPECT_NEAR(box.m_min[c], sampled.m_min[c], 1e-6) << c;
        EXPECT_NEAR(box.m_max[c], sampled.m_max[c], 1e-6) << c;
    }
    // Without a plane the curve's box is its own extents too, not its control points' box.
    ON_SimpleArray<CRhinoObject*> curveOnly;
    curveOnly.Append(const_cast<CRhinoCurveObject*>(curve));
    ASSERT_TRUE(RhinoGetTightBoundingBox(curveOnly, box));
    EXPECT_LT(box.m_max.y, 3.5);         // a control point reaches 4
    EXPECT_DOUBLE_EQ(box.m_min.y, -3.0); // the curve ends on its last control point
    // A plane that is not one fails the call.
    ON_Plane broken = plane;
    // Moves the origin but not the stored plane equation. The normal has an x part, so the origin
    // no longer satisfies the equation and the plane is invalid.
    broken.origin.x += 1.0;
    EXPECT_FALSE(RhinoGetTightBoundingBox(objects, box, false, &broken, false));
}

TEST_F(Document, TheFrameOfAnObjectIsTheXyPlaneThroughItsBoxCentre)
{
    BoxObject* box = new BoxObject;
    box->SetBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 4, 6)));
    ASSERT_TRUE(doc().AddObject(box));
    ON_Plane frame;
    ASSERT_TRUE(box->GetFrame(frame));
    EXPECT_DOUBLE_EQ(frame.origin.x, 1.0);
    EXPECT_DOUBLE_EQ(frame.origin.y, 2.0);
    EXPECT_DOUBLE_EQ(frame.origin.z, 3.0);
    EXPECT_DOUBLE_EQ(frame.zaxis.z, 1.0);
    // The equation of the plane z = 3 is z + d = 0, so d is -3, the negated height of the box
    // centre (1, 2, 3).
    EXPECT_DOUBLE_EQ(frame.plane_equation.d, -3.0);
    EXPECT_TRUE(frame.IsValid());
}

TEST_F(Document, PlugInObjectsKeepTheirGeometryAsAMember)
{
    BoxObject* box = new BoxObject;
    box->SetBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 4, 6)));
    ASSERT_TRUE(doc().AddObject(box));
    EXPECT_EQ(box->Geometry(), &box->m_point);
    EXPECT_DOUBLE_EQ(box->BoundingBox().m_max.y, 4.0);
    const CRhinoObject* moved = doc().TransformObject(box, ON_Xform::Translation(ON_3dPoint(1, 0, 0)));
    ASSERT_NE(moved, nullptr);
    const BoxObject* movedBox = dynamic_cast<const BoxObject*>(moved);
    ASSERT_NE(movedBox, nullptr);
    // The moved object must show its own member, not that of the object it was copied from.
    EXPECT_EQ(moved->Geometry(), &movedBox->m_point);
    // The point sat at the box centre, x = 1, and moves by 1 to 2; the top of the box goes from 2
    // to 3. The box was set by hand, yet it must follow the transform along with the geometry.
    EXPECT_DOUBLE_EQ(movedBox->m_point.point.x, 2.0);
    EXPECT_DOUBLE_EQ(moved->BoundingBox().m_max.x, 3.0);
}

TEST_F(Document, RenderMeshesOfMeshesAndUntrimmedFaces)
{
    ON_Brep brep;
    // A flat unit square: order 2 both ways with 2 by 2 control points, which needs 2 + 2 - 2 = 2
    // knots in each direction.
    ON_NurbsSurface* patch = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double cv[3] = {double(i), double(j), 0.0};
            patch->SetCV(i, j, ON::not_rational, cv);
        }
    for (int dir = 0; dir < 2; ++dir) {
        patch->SetKnot(dir, 0, 0.0);
        patch->SetKnot(dir, 1, 1.0);
    }
    brep.m_S.push_back(patch);
    // South, east, north and west go once round the edge of the surface, so a loop of these four
    // trims bounds the whole patch.
    const ON_Surface::ISO sides[] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    ON_BrepLoop loop;
    for (int k = 0; k < 4; ++k) {
        ON_BrepTrim trim;
        trim.m_iso = sides[k];
        brep.m_T.push_back(trim);
        loop.m_ti.push_back(k);
    }
    brep.m_L.push_back(loop);
    ON_BrepFace face;
    face.m_li = {0};
    face.m_si = 0;
    brep.m_F.push_back(face);
    // The second face shares the same surface but has no loop, so it does not count as covering
    // the whole patch.
    ON_BrepFace trimmed = face;
    trimmed.m_li = {};
    brep.m_F.push_back(trimmed);

    CRhinoBrepObject* object = doc().AddBrepObject(brep);
    ASSERT_NE(object, nullptr);
    ON_SimpleArray<const ON_Mesh*> meshes;
    ASSERT_EQ(object->GetMeshes(meshes), 2) << "one mesh per face";
    const int n = doc().Properties().RenderMeshParameters().m_grid_min_count;
    // A face that covers its whole surface is meshed as an n by n grid: with n = 4 that would be
    // 16 quads on 25 vertices.
    EXPECT_EQ(meshes[0]->FaceCount(), n * n);
    EXPECT_EQ(meshes[0]->VertexCount(), (n + 1) * (n + 1));
    EXPECT_FLOAT_EQ(meshes[0]->m_V.back().x, 1.0f);
    // The face still gets an entry, with no mesh faces in it, so the position in the array keeps
    // matching the face's position in the brep.
    EXPECT_EQ(meshes[1]->FaceCount(), 0) << "a face that is not its whole surface";
}

} // namespace
