// Run-time classes, archives and the collections.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mfc/afxwin.h"

namespace {

// A serial class with a second schema, the way a stored record grows a field.
class Marker : public CObject {
    DECLARE_SERIAL(Marker)
public:
    // The archive makes an empty Marker through this constructor and then calls Serialize on it,
    // so a serial class has to keep one.
    Marker() = default;
    Marker(int x, const wchar_t* name) : x(x), name(name) {}
    // One method serves both directions. The two branches have to name the fields in the same
    // order, because the record holds values without field names.
    void Serialize(CArchive& archive) override
    {
        if (archive.IsStoring()) {
            archive << x << name;
        } else {
            archive >> x >> name;
        }
    }
    int x = 0;
    CString name;
};
// The 2 is the schema stored with the class in a record. Reading a record with another number
// throws, as the damaged-input test shows with 9.
IMPLEMENT_SERIAL(Marker, CObject, 2)

class Creatable : public CCmdTarget {
    DECLARE_DYNCREATE(Creatable)
};
IMPLEMENT_DYNCREATE(Creatable, CCmdTarget)

class OnlyDynamic : public Creatable {
    DECLARE_DYNAMIC(OnlyDynamic)
};
// DYNAMIC gives type information but no way to create an object, and that is not inherited from
// Creatable, so CreateObject on this class returns null.
IMPLEMENT_DYNAMIC(OnlyDynamic, Creatable)

std::vector<BYTE> Stored(void (*write)(CArchive&))
{
    CMemFile file;
    {
        // The inner scope matters: the archive buffers its output, and its destructor writes the
        // rest to the file before the bytes are taken.
        CArchive archive(&file, CArchive::store);
        write(archive);
    }
    return file.Bytes();
}

// TRUE when `action` throws the framework's archive exception (thrown as a pointer, deleted here).
template <typename Action>
bool ThrowsArchiveException(Action action)
{
    try {
        action();
    } catch (CArchiveException* exception) {
        exception->Delete();
        return true;
    }
    return false;
}

} // namespace

TEST(RuntimeClass, KindsNamesAndCreationByClass)
{
    OnlyDynamic object;
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(OnlyDynamic)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(Creatable)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_STREQ(object.GetRuntimeClass()->m_lpszClassName, "OnlyDynamic");
    EXPECT_EQ(object.GetRuntimeClass()->GetBaseClass(), RUNTIME_CLASS(Creatable));
    EXPECT_FALSE(object.IsSerializable());
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, &object), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(Creatable, &object), &object);

    // By class and by name: only DYNCREATE and SERIAL classes can be made.
    CObject* made = RUNTIME_CLASS(Creatable)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Creatable));
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(OnlyDynamic)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("Marker"), RUNTIME_CLASS(Marker));
    EXPECT_EQ(CRuntimeClass::FromName(L"Marker"), RUNTIME_CLASS(Marker));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    CObject* byName = CRuntimeClass::CreateObject("Marker");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->IsSerializable());
    delete byName;
    EXPECT_EQ(CRuntimeClass::CreateObject("OnlyDynamic"), nullptr);
    // The framework's own classes are registered too.
    EXPECT_EQ(CRuntimeClass::FromName("CWnd"), RUNTIME_CLASS(CWnd));
    EXPECT_TRUE(RUNTIME_CLASS(CPropertyPage)->IsDerivedFrom(RUNTIME_CLASS(CDialog)));
}

TEST(Archive, ValuesStringsAndObjectsComeBackAsWritten)
{
    const std::vector<BYTE> bytes = Stored([](CArchive& archive) {
        Marker a(7, L"Peak"), b(-3, L"Valley");
        CObList list;
        list.AddTail(&a);
        list.AddTail(&b);
        list.AddTail(&a); // the same object twice: written once, then referred to
        CStringArray names;
        names.Add(L"one");
        names.Add(CString(L'x', 300)); // a length past one byte
        // The casts and literal types decide how many bytes each value takes: 1 + 2 + 2 + 4 + 4 +
        // 8 + 4 + 8 = 33 ahead of the list. Loading has to use the same types in the same order.
        archive << BYTE(1) << WORD(2) << short(-3) << 4 << UINT(5) << 6.5 << 7.25f << LONGLONG(-8);
        // Calling Serialize directly writes the contents without a class record for the
        // collection, so the loading side has to call it on a collection it already has.
        list.Serialize(archive);
        names.Serialize(archive);
        archive << static_cast<const CObject*>(nullptr);
    });
    // The first string's layout: the wide marker, its length, then UTF-16 units.
    const BYTE peak[] = {0xFF, 0xFE, 0xFF, 4, 'P', 0, 'e', 0, 'a', 0, 'k', 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(peak), std::end(peak)), bytes.end());

    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive archive(&file, CArchive::load);
    BYTE b = 0;
    WORD w = 0;
    short s = 0;
    int i = 0;
    UINT u = 0;
    double d = 0;
    float f = 0;
    LONGLONG l = 0;
    archive >> b >> w >> s >> i >> u >> d >> f >> l;
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(d, 6.5);
    EXPECT_EQ(f, 7.25f);
    EXPECT_EQ(l, -8);
    CObList list;
    list.Serialize(archive);
    ASSERT_EQ(list.GetCount(), 3);
    POSITION p = list.GetHeadPosition();
    auto* first = DYNAMIC_DOWNCAST(Marker, list.GetNext(p));
    auto* second = DYNAMIC_DOWNCAST(Marker, list.GetNext(p));
    auto* third = DYNAMIC_DOWNCAST(Marker, list.GetNext(p));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->x, 7);
    EXPECT_STREQ(first->name, L"Peak");
    EXPECT_EQ(second->x, -3);
    EXPECT_STREQ(second->name, L"Valley");
    EXPECT_EQ(third, first);
    CStringArray names;
    names.Serialize(archive);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1].GetLength(), 300);
    // A non-null start value shows that the read itself stores null.
    CObject* none = reinterpret_cast<CObject*>(1);
    archive >> none;
    EXPECT_EQ(none, nullptr);
    // The list holds bare pointers and deletes nothing. Two deletes free three entries, since
    // third is the same object as first.
    delete first;
    delete second;
    // Past the end.
    EXPECT_TRUE(ThrowsArchiveException([&] { archive >> i; }));
}

TEST(Archive, DamagedInputThrowsAndMakesNothingItCannotFinish)
{
    const std::vector<BYTE> good = Stored([](CArchive& archive) {
        Marker m(1, L"Ridge");
        archive << static_cast<const CObject*>(&m);
    });
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const CRuntimeClass* asked;
    };
    // The record ends with the name, so the three lost bytes are the "e" and half of the "g" of
    // "Ridge". The read fails after the Marker has been made, which then has to be freed.
    std::vector<BYTE> truncated(good.begin(), good.end() - 3);
    std::vector<BYTE> unknownClass = good;
    unknownClass[8] = 'X'; // the class name "Marker" becomes "Xarker"
    std::vector<BYTE> otherSchema = good;
    // The schema's low byte follows the two-byte new-class tag, so 2 becomes 9 and no longer
    // matches the 2 in IMPLEMENT_SERIAL.
    otherSchema[2] = 9;
    // Read as a little-endian word this refers back to entry 5, while a fresh archive has loaded
    // nothing to refer to.
    const std::vector<BYTE> unknownReference = {0x05, 0x00};
    const Case cases[] = {
        {"truncated", truncated, nullptr},
        {"unknown class", unknownClass, nullptr},
        {"other schema", otherSchema, nullptr},
        {"unknown reference", unknownReference, nullptr},
        {"another class asked for", good, RUNTIME_CLASS(CWnd)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile file(c.bytes.data(), static_cast<UINT>(c.bytes.size()));
        CArchive archive(&file, CArchive::load);
        // A null class accepts any object, so the first four cases fail on their bytes. The last
        // has good bytes and fails on the class.
        EXPECT_TRUE(ThrowsArchiveException([&] { archive.ReadObject(c.asked); }));
    }
    // Lists cut short after objects they made, a list inside a list among them: what they made goes with them
    // (the leak check sees anything left behind).
    const std::vector<BYTE> list = Stored([](CArchive& archive) {
        Marker a(1, L"Peak"), b(2, L"Ridge");
        CObList markers;
        markers.AddTail(&a);
        markers.AddTail(&b);
        markers.AddTail(&a);
        CObList inner, outer;
        inner.AddTail(&b);
        // AddTail also takes a CObList pointer and then appends that list's elements. The cast
        // picks the overload that adds the list itself as one element.
        outer.AddTail(static_cast<CObject*>(&inner));
        outer.AddTail(&a);
        archive << static_cast<const CObject*>(&markers) << static_cast<const CObject*>(&outer);
    });
    // Each shorter prefix is tried, from one byte to one short of the whole. The full length is
    // left out because both reads would then succeed.
    for (std::size_t cut = 1; cut < list.size(); ++cut) {
        CMemFile part(list.data(), static_cast<UINT>(cut));
        CArchive archive(&part, CArchive::load);
        CObject* first = nullptr;
        EXPECT_TRUE(ThrowsArchiveException([&] {
            // first keeps its value when the second read throws and stays null when this one does,
            // which decides the cleanup below.
            first = archive.ReadObject(nullptr);
            archive.ReadObject(nullptr);
        })) << cut;
        // A list read whole belongs to the caller with what it holds.
        if (auto* markers = DYNAMIC_DOWNCAST(CObList, first)) {
            POSITION p = markers->GetHeadPosition();
            // The list holds a, b and a again, so deleting its first two entries frees each object
            // once.
            CObject* a = markers->GetNext(p);
            CObject* b = markers->GetNext(p);
            delete a;
            delete b;
            delete markers;
        }
    }

    CMemFile file(good.data(), static_cast<UINT>(good.size()));
    CArchive archive(&file, CArchive::load);
    Marker* read = nullptr;
    archive >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, L"Ridge");
    delete read;
}

TEST(Collections, ArraysListsAndMapsKeepOrderAndFindByKey)
{
    CArray<CPoint, CPoint> points;
    points.Add(CPoint(1, 2));
    // Growing from one element to index 3 fills places 1 and 2 with default points.
    points.SetAtGrow(3, CPoint(7, 8));
    EXPECT_EQ(points.GetSize(), 4);
    EXPECT_EQ(points[1], CPoint(0, 0));
    // Two copies go in front, giving (-1,-1), (-1,-1), (1,2), (0,0), (0,0), (7,8). RemoveAt(5)
    // then drops the last, which leaves five with (1,2) at index 2.
    points.InsertAt(0, CPoint(-1, -1), 2);
    points.RemoveAt(5);
    ASSERT_EQ(points.GetSize(), 5);
    EXPECT_EQ(points[2], CPoint(1, 2));
    EXPECT_THROW(points.GetAt(5), std::out_of_range);

    CList<int, int> list;
    for (int k = 0; k < 25; ++k) list.AddTail(k); // more than one block of nodes
    list.AddHead(-1);
    POSITION found = list.Find(12);
    ASSERT_NE(found, nullptr);
    list.InsertAfter(found, 100);
    // Find gives the position of the value 0. The count is then 25 + 1 + 1 - 1 = 26, in the order
    // -1, 1 to 12, 100, 13 to 24.
    list.RemoveAt(list.Find(0));
    std::vector<int> seen;
    for (POSITION p = list.GetHeadPosition(); p != nullptr;) seen.push_back(list.GetNext(p));
    ASSERT_EQ(seen.size(), 26u);
    EXPECT_EQ(seen[0], -1);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[12], 12);
    EXPECT_EQ(seen[13], 100);
    EXPECT_EQ(list.GetTail(), 24);

    CMap<CString, LPCWSTR, int, int> map;
    map[L"Relief"] = 1;
    map.SetAt(L"Sweep", 2);
    // The key exists by now, so this replaces its value and the count stays at 2.
    map[L"Relief"] = 3;
    int value = 0;
    EXPECT_TRUE(map.Lookup(L"Relief", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(map.Lookup(L"Puff", value));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.RemoveKey(L"Sweep"));
    EXPECT_FALSE(map.RemoveKey(L"Sweep"));
    int visited = 0;
    for (POSITION p = map.GetStartPosition(); p != nullptr;) {
        CString key;
        map.GetNextAssoc(p, key, value);
        EXPECT_STREQ(key, L"Relief");
        ++visited;
    }
    EXPECT_EQ(visited, 1);

    CPtrArray pointers;
    int a = 0, b = 0;
    pointers.Add(&a);
    pointers.Add(&b);
    pointers.RemoveAt(0);
    EXPECT_EQ(pointers.GetAt(0), &b);

    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    // The left and top edges belong to the rectangle, the right and bottom edges do not.
    EXPECT_FALSE(rect.PtInRect(CPoint(110, 70)));
    rect.OffsetRect(CSize(5, -5));
    EXPECT_EQ(rect, CRect(15, 15, 115, 65));
}
