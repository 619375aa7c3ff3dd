// The object list: order from both ends, walks in both directions, counts,
// node blocks reused and released, and the common base deleting through
// itself.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/mfc/CObList.h"
#include "platform/mfc/CStringArray.h"

namespace {

// An object that records its destruction.
class Tracked : public CObject {
public:
    Tracked(int id, std::vector<int>* destroyed) : m_id(id), m_destroyed(destroyed) {}
    ~Tracked() override { m_destroyed->push_back(m_id); }
    int Id() const { return m_id; }

private:
    int m_id;
    std::vector<int>* m_destroyed;
};

int IdOf(CObject* object) { return static_cast<Tracked*>(object)->Id(); }

std::vector<int> Forward(const CObList& list)
{
    std::vector<int> ids;
    for (POSITION p = list.GetHeadPosition(); p != nullptr;) ids.push_back(IdOf(list.GetNext(p)));
    return ids;
}

std::vector<int> Backward(const CObList& list)
{
    std::vector<int> ids;
    for (POSITION p = list.GetTailPosition(); p != nullptr;) ids.push_back(IdOf(list.GetPrev(p)));
    return ids;
}

} // namespace

TEST(CObList, AddsAtBothEndsAndWalksBothWays)
{
    std::vector<int> destroyed;
    std::vector<std::unique_ptr<Tracked>> objects;
    for (int id = 0; id < 7; ++id) objects.push_back(std::make_unique<Tracked>(id, &destroyed));

    // Block size 3: the seven nodes need three blocks, and a position stays valid as blocks are added.
    CObList list(3);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    const POSITION middle = list.AddTail(objects[3].get());
    list.AddTail(objects[4].get());
    list.AddHead(objects[2].get());
    list.AddTail(objects[5].get());
    list.AddHead(objects[1].get());
    list.AddHead(objects[0].get());
    list.AddTail(objects[6].get());
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetSize(), 7);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Backward(list), (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(IdOf(list.GetAt(middle)), 3);

    // Entries can be replaced through the references the walk hands out.
    POSITION p = middle;
    list.GetNext(p) = objects[0].get();
    EXPECT_EQ(IdOf(list.GetAt(p)), 4);
    list.GetAt(middle) = objects[6].get();
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 6, 4, 5, 6}));

    // Removing entries never touches the objects; the list is usable again afterwards.
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_TRUE(destroyed.empty());
    for (int id = 6; id >= 0; --id) list.AddHead(objects[static_cast<std::size_t>(id)].get());
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(CObList, BlockSizesBelowOneTakeTheUsualBlockAndNullPositionsAreRefused)
{
    std::vector<int> destroyed;
    Tracked a(1, &destroyed);
    for (INT_PTR blockSize : {INT_PTR(0), INT_PTR(-5), INT_PTR(1)}) {
        CObList list(blockSize);
        for (int k = 0; k < 25; ++k) list.AddTail(&a);
        EXPECT_EQ(list.GetCount(), 25) << blockSize;
        const CObList& constList = list;
        POSITION none = nullptr;
        EXPECT_THROW(list.GetNext(none), std::out_of_range);
        EXPECT_THROW(constList.GetPrev(none), std::out_of_range);
        EXPECT_THROW(list.GetAt(nullptr), std::out_of_range);
    }
}

TEST(CObject, DeletesThroughTheBaseAndCollectionsAreObjects)
{
    std::vector<int> destroyed;
    CObject* object = new Tracked(9, &destroyed);
    delete object;
    EXPECT_EQ(destroyed, std::vector<int>{9});

    CObject* strings = new CStringArray();
    static_cast<CStringArray*>(strings)->Add(L"kept until deleted");
    delete strings; // ASan reports the strings if the array's destructor is not reached
    static_assert(std::is_polymorphic_v<CObject> && !std::is_copy_constructible_v<CStringArray> &&
                  !std::is_copy_constructible_v<CObList>);
}
