// Ids, transforms, boxes, run-time classes and user data of the geometry library.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/opennurbs/opennurbs.h"

namespace {

// Parsing takes the id with or without braces and in either case, while the text written back is
// upper case without braces. Malformed text gives the nil id: a digit short, a wrong separator, a
// character that is not hexadecimal, or an opening brace left unclosed.
TEST(Uuid, TextRoundTripAndVersionFour)
{
    const ON_UUID id = ON_UuidFromString("{1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA1}");
    EXPECT_EQ(id.Data1, 0x1A969DFBu);
    EXPECT_EQ(id.Data2, 0x3EDE);
    EXPECT_EQ(id.Data4[7], 0xA1);
    EXPECT_EQ(ON_UuidToString(id), "1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA1");
    EXPECT_EQ(ON_UuidFromString(L"1a969dfb-3ede-4cbe-9e6e-5c7f7cfffba1"), id);
    for (const char* bad : {"", "1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA", "1A969DFB+3EDE-4CBE-9E6E-5C7F7CFFFBA1",
                            "1A969DFG-3EDE-4CBE-9E6E-5C7F7CFFFBA1", "{1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA1"})
        EXPECT_TRUE(ON_UuidIsNil(ON_UuidFromString(bad))) << bad;

    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        ON_UUID fresh;
        ASSERT_TRUE(ON_CreateUuid(fresh));
        const std::string text = ON_UuidToString(fresh);
        // With dashes after 8 and 4 digits, the third group starts at index 14, and its first
        // digit is the version. The fourth group starts at 19, where the two top bits 10 of the
        // variant allow only 8, 9, A or B.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
}

// The same seed must give the same sequence, not the same id over and over, hence the last check
// that neighbours differ.
TEST(Uuid, SeededIdsRepeat)
{
    ON_UUID first[3], second[3];
    ON_SeedUuids(7);
    for (ON_UUID& id : first) ON_CreateUuid(id);
    ON_SeedUuids(7);
    for (ON_UUID& id : second) ON_CreateUuid(id);
    // Seeding reaches beyond this test, so it is ended before the checks and later tests do not
    // continue the seeded sequence.
    ON_UnseedUuids();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i], second[i]);
    EXPECT_NE(first[0], first[1]);
}

TEST(Xform, ProductsRotationAndInverse)
{
    const ON_Xform move = ON_Xform::Translation(ON_3dPoint(1, 2, 3));
    // A quarter turn about the vertical axis through (1, 0, 0). The point (2, 0, 0) lies 1 along x
    // from the axis and ends 1 along y from it, at (1, 1, 0).
    const ON_Xform turn = ON_Xform::Rotation(M_PI / 2, ON_3dPoint(0, 0, 1), ON_3dPoint(1, 0, 0));
    const ON_3dPoint turned = turn * ON_3dPoint(2, 0, 0);
    EXPECT_NEAR(turned.x, 1.0, 1e-12);
    EXPECT_NEAR(turned.y, 1.0, 1e-12);
    // The right-hand factor acts first: the turn gives (1, 1, 0) and the move then (2, 3, 3). The
    // opposite order would give (-1, 2, 3), so the check pins down the order of the product.
    const ON_3dPoint both = (move * turn) * ON_3dPoint(2, 0, 0);
    EXPECT_NEAR(both.x, 2.0, 1e-12);
    EXPECT_NEAR(both.y, 3.0, 1e-12);
    EXPECT_NEAR(both.z, 3.0, 1e-12);
    ON_Xform inverse = move * turn;
    ASSERT_TRUE(inverse.Invert());
    const ON_3dPoint back = inverse * both;
    EXPECT_NEAR(back.x, 2.0, 1e-12);
    EXPECT_NEAR(back.y, 0.0, 1e-12);
    // A scale by 0 sends every point to the origin and cannot be undone, so Invert has to report
    // failure.
    ON_Xform flat = ON_Xform::Scale(ON_3dPoint(0, 0, 0), 0.0);
    EXPECT_FALSE(flat.Invert());
}

TEST(BoundingBox, EmptyGrowAndSpoilt)
{
    ON_BoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FALSE(box.IsValid());
    // The flag true grows the box instead of replacing it: the two points give a minimum of (-1,
    // 1, 0) and a maximum of (1, 2, 1).
    box.Set(ON_3dPoint(1, 1, 1), true);
    box.Set(ON_3dPoint(-1, 2, 0), true);
    EXPECT_TRUE(box.IsValid());
    EXPECT_DOUBLE_EQ(box.m_min.x, -1.0);
    EXPECT_DOUBLE_EQ(box.m_max.y, 2.0);
    box.Set(ON_3dPoint(NAN, 0, 0), true);
    // An ordinary point after the bad one must not make the box valid again.
    box.Set(ON_3dPoint(0, 0, 0), true);
    EXPECT_FALSE(box.IsValid()) << "a coordinate that is not a number spoils the box";
}

// The geometry of every class follows a move, and its box moves with it.
TEST(Transform, EveryGeometryClassMoves)
{
    // Order 2 with 2 control points needs 2 + 2 - 2 = 2 knots. The second point has weight 2, so
    // the move must take the weight into account: adding 10 to the weighted x of 4 would give 14 /
    // 2 = 7 instead of the 12 checked at the end.
    ON_NurbsCurve nurbs(3, true, 2, 2);
    const double cv0[4] = {0, 0, 0, 1}, cv1[4] = {2, 0, 0, 2};
    nurbs.SetCV(0, ON::euclidean_rational, cv0);
    nurbs.SetCV(1, ON::euclidean_rational, cv1);
    nurbs.SetKnot(0, 0.0);
    nurbs.SetKnot(1, 1.0);
    ON_PolyCurve poly;
    poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    poly.Append(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)));
    ON_Mesh mesh;
    mesh.m_V = {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 1, 0)};
    ON_Point point(ON_3dPoint(0, 0, 0));
    ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0));
    ON_PolylineCurve polyline({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0)});
    ON_ArcCurve arc(ON_3dPoint(0, 0, 0), 1.0, M_PI / 2);
    // Pointers to locals, so nothing in this list may be deleted. A new geometry class has to be
    // added here to be covered.
    ON_Object* objects[] = {&nurbs, &poly, &mesh, &point, &line, &polyline, &arc};
    const ON_Xform move = ON_Xform::Translation(ON_3dPoint(10, 0, -1));
    for (ON_Object* object : objects) {
        const ON_BoundingBox before = object->BoundingBox();
        ASSERT_TRUE(before.IsValid()) << object->ClassId()->ClassName();
        ASSERT_TRUE(object->Transform(move)) << object->ClassId()->ClassName();
        const ON_BoundingBox after = object->BoundingBox();
        EXPECT_NEAR(after.m_min.x, before.m_min.x + 10, 1e-6) << object->ClassId()->ClassName();
        EXPECT_NEAR(after.m_max.z, before.m_max.z - 1, 1e-6) << object->ClassId()->ClassName();
    }
    EXPECT_NEAR(nurbs.PointAtEnd().x, 12.0, 1e-12) << "a rational point moves by its Euclidean form";
    EXPECT_NEAR(arc.BoundingBox().m_max.y, 1.0, 1e-12);
}

TEST(Transform, AnArcRefusesAnUnevenScale)
{
    // A single changed entry is enough for an uneven scale, because a default transform is the
    // identity. It would turn the circle into an ellipse, which a centre and one radius cannot
    // describe, so the arc must refuse and keep its radius.
    ON_ArcCurve arc(ON_3dPoint(0, 0, 0), 1.0, M_PI);
    ON_Xform stretch;
    stretch.m_xform[0][0] = 2.0;
    EXPECT_FALSE(arc.Transform(stretch));
    EXPECT_DOUBLE_EQ(arc.m_radius, 1.0);
    EXPECT_TRUE(arc.Transform(ON_Xform::Scale(ON_3dPoint(0, 0, 0), 3.0)));
    EXPECT_DOUBLE_EQ(arc.m_radius, 3.0);
}

TEST(ClassId, LookUpCreateAndDerive)
{
    const ON_ClassId* id = ON_ClassId::ClassId("ON_LineCurve");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(ON_ClassId::ClassId(id->Uuid()), id);
    EXPECT_TRUE(id->IsDerivedFrom(&ON_Curve::m_ON_Curve_class_id));
    EXPECT_TRUE(id->IsDerivedFrom(&ON_Object::m_ON_Object_class_id));
    EXPECT_FALSE(id->IsDerivedFrom(&ON_Mesh::m_ON_Mesh_class_id));
    // The caller owns what Create returns. A class without a way to create it, such as an abstract
    // one, gives null.
    ON_Object* made = id->Create();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(ON_LineCurve::Cast(made), nullptr);
    delete made;
    EXPECT_EQ(ON_ClassId::ClassId("ON_Curve")->Create(), nullptr) << "abstract";
    {
        // The record enters the lookup table on construction, and the enclosing braces end its
        // life before the second lookup.
        const ON_ClassId local("LocalThing", "ON_Object", nullptr, "2B1C4F7A-3D5E-4A6B-8C9D-0E1F2A3B4C5D");
        EXPECT_EQ(ON_ClassId::ClassId("LocalThing"), &local);
    }
    EXPECT_EQ(ON_ClassId::ClassId("LocalThing"), nullptr) << "a record leaves the table when destroyed";
}

// Minimal user data for the attachment test. The id passed to the constructor is the key under
// which an owner finds it; it is separate from the class id given to ON_OBJECT_IMPLEMENT. Notes
// made with the default id therefore clash on one owner.
class Note : public ON_UserData {
    ON_OBJECT_DECLARE(Note);

public:
    explicit Note(int copies = 1, const char* id = "5A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9")
    {
        m_userdata_uuid = ON_UuidFromString(id);
        m_userdata_copycount = copies;
    }
    // Goes through the copy constructor so that value travels with the duplicate; the attachment
    // test relies on this.
    ON_Object* DuplicateObject() const override { return new Note(*this); }
    int value = 0;
};

ON_OBJECT_IMPLEMENT(Note, "ON_UserData", "7C2E9A14-6B3D-4F58-A1E0-D5C4B3A29180")

TEST(UserData, AttachLookUpCopyAndDetach)
{
    ON_Point point;
    Note* travelling = new Note(1);
    travelling->value = 5;
    Note* staying = new Note(0, "0F1E2D3C-4B5A-4968-8776-655443322110");
    ASSERT_TRUE(point.AttachUserData(travelling));
    ASSERT_TRUE(point.AttachUserData(staying));
    // Can live on the stack only because its attachment is refused, so the point never takes hold
    // of it.
    Note twin(1);
    EXPECT_FALSE(point.AttachUserData(&twin)) << "the id is taken";
    EXPECT_FALSE(point.AttachUserData(travelling)) << "attached already";
    EXPECT_FALSE(point.AttachUserData(nullptr));
    EXPECT_EQ(point.GetUserData(travelling->m_userdata_uuid), travelling);
    EXPECT_EQ(point.FirstUserData(), travelling);
    EXPECT_EQ(travelling->Next(), staying);
    EXPECT_EQ(travelling->Owner(), &point);

    // Copying the point duplicates the user data whose copy count is above 0, so the copy has a
    // Note of its own.
    ON_Point copy(point);
    const Note* copied = dynamic_cast<const Note*>(copy.GetUserData(travelling->m_userdata_uuid));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, travelling);
    EXPECT_EQ(copied->value, 5);
    EXPECT_EQ(copy.GetUserData(staying->m_userdata_uuid), nullptr) << "copy count 0 is not copied";

    copy.TransformUserData(ON_Xform::Translation(ON_3dPoint(1, 0, 0)));
    // The transform is recorded in the user data; entry [0][3] holds the movement along x.
    EXPECT_DOUBLE_EQ(copied->m_userdata_xform.m_xform[0][3], 1.0);

    // Detaching gives the object back to the caller, who must delete it.
    EXPECT_TRUE(point.DetachUserData(staying));
    EXPECT_EQ(staying->Owner(), nullptr);
    delete staying;
    delete travelling; // leaves its owner's list
    EXPECT_EQ(point.FirstUserData(), nullptr);
}

TEST(Brep, CopyOwnsItsGeometry)
{
    ON_Brep brep;
    brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    brep.m_V.push_back(ON_BrepVertex{ON_3dPoint(0, 0, 0)});
    ON_Brep copy(brep);
    ASSERT_EQ(copy.m_C3.size(), 1u);
    // m_C3 holds raw pointers, so a memberwise copy would leave both breps on the same curve; the
    // copy has to duplicate it.
    EXPECT_NE(copy.m_C3[0], brep.m_C3[0]);
    ASSERT_TRUE(copy.Transform(ON_Xform::Translation(ON_3dPoint(0, 5, 0))));
    EXPECT_DOUBLE_EQ(copy.BoundingBox().m_min.y, 5.0);
    EXPECT_DOUBLE_EQ(brep.BoundingBox().m_min.y, 0.0);
}

} // namespace
