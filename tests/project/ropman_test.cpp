// The operations manager's list: projects found by position, adding,
// inserting and removing without duplicates, clearing and adopting lists
// (ASan's leak check sees every record the manager should free), and the
// command captions it cuts from string resources.

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afx_message_box.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using rop_test::NewRop;
using rop_test::OwnedRop;

namespace {

class ROpmanTest : public rop_test::HandlerTest {
protected:
    // Appends a new record of the kind to the manager's list.
    Rop* Add(int type, const wchar_t* name)
    {
        Rop* rop = NewRop(type, name);
        EXPECT_EQ(opman->AddOperation(rop), KRT_OK);
        return rop;
    }
    // The names of the listed operations, in list order.
    std::vector<std::wstring> Listed() const
    {
        std::vector<std::wstring> names;
        Ring* list = handler->GetOperationList();
        for (int k = 0; list && k < LSTCount(list); ++k) {
            Rop* rop = nullptr;
            std::memcpy(&rop, LSTGetAt(list, k), sizeof(rop));
            names.push_back(rop->name);
        }
        return names;
    }
};

using ListedNames = std::vector<std::wstring>;

} // namespace

TEST_F(ROpmanTest, ProjectIsTheLastWorkspaceAtOrBeforeTheOperation)
{
    EXPECT_EQ(opman->FindProject(nullptr), nullptr); // an empty list has no project
    Rop* w1 = Add(ROP_WORKSPACE, L"W1");
    Rop* r1 = Add(ROP_RELIEF, L"R1");
    Rop* w2 = Add(ROP_WORKSPACE, L"W2");
    Rop* r2 = Add(ROP_SWEEP, L"R2");
    OwnedRop unlisted;
    unlisted.rop = NewRop(ROP_PUFF);
    const struct {
        const Rop* op;
        const Rop* project;
    } cases[] = {{w1, w1}, {r1, w1}, {w2, w2}, {r2, w2}, {unlisted.rop, w2}, {nullptr, w2}};
    for (const auto& c : cases) EXPECT_EQ(opman->FindProject(c.op), c.project) << (c.op ? c.op->name : L"null");
}

TEST_F(ROpmanTest, OperationBeforeTheFirstWorkspaceHasNoProject)
{
    Rop* r0 = Add(ROP_RELIEF, L"R0");
    Rop* w1 = Add(ROP_WORKSPACE, L"W1");
    EXPECT_EQ(opman->FindProject(r0), nullptr);
    EXPECT_EQ(opman->FindProject(w1), w1);
}

TEST_F(ROpmanTest, AddsInsertsAndRemovesWithoutListingAnOperationTwice)
{
    Rop* a = Add(ROP_WORKSPACE, L"A");
    Rop* c = Add(ROP_RELIEF, L"C");
    EXPECT_EQ(opman->AddOperation(a), KRT_OK);
    EXPECT_EQ(Listed(), (ListedNames{L"A", L"C"}));

    Rop* b = NewRop(ROP_SWEEP, L"B");
    EXPECT_EQ(opman->InsertOperationAfter(a, b), KRT_OK);
    EXPECT_EQ(Listed(), (ListedNames{L"A", L"B", L"C"}));
    // Inserting a listed operation again, or after one that is not listed, changes nothing.
    EXPECT_EQ(opman->InsertOperationAfter(c, a), KRT_OK);
    OwnedRop stranger;
    stranger.rop = NewRop(ROP_PUFF, L"X");
    EXPECT_EQ(opman->InsertOperationAfter(stranger.rop, c), KRT_OK);
    EXPECT_EQ(opman->InsertOperationAfter(stranger.rop, stranger.rop), KRT_OK);
    EXPECT_EQ(Listed(), (ListedNames{L"A", L"B", L"C"}));
    EXPECT_EQ(opman->AddOperation(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(opman->InsertOperationAfter(a, nullptr), KRT_ERR_ARG);

    // Removing leaves the operation to the caller.
    OwnedRop removed;
    removed.rop = b;
    opman->RemoveOperation(b);
    opman->RemoveOperation(stranger.rop);
    opman->RemoveOperation(nullptr);
    EXPECT_EQ(Listed(), (ListedNames{L"A", L"C"}));
    EXPECT_FALSE(opman->ContainsOperation(b));
    EXPECT_TRUE(opman->ContainsOperation(c));
    EXPECT_STREQ(b->name, L"B");

    Rop* z = NewRop(ROP_WORKSPACE, L"Z");
    EXPECT_EQ(opman->PrependOperation(z), KRT_OK);
    EXPECT_EQ(opman->PrependOperation(c), KRT_OK);
    EXPECT_EQ(Listed(), (ListedNames{L"Z", L"A", L"C"}));
}

TEST_F(ROpmanTest, ClearingFreesEveryOperationAndLeavesNoneCurrent)
{
    Add(ROP_WORKSPACE, L"W");
    Rop* r = Add(ROP_RELIEF, L"R");
    r->grid = rop_test::MarkedGrid(3, 2);
    ASSERT_EQ(handler->SetCurrentOperation(r), KRT_OK);
    opman->ClearOperations();
    EXPECT_EQ(LSTCount(handler->GetOperationList()), 0);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);

    // The list stays usable, and Reset does the same.
    Rop* w = Add(ROP_WORKSPACE, L"W again");
    ASSERT_EQ(handler->SetCurrentOperation(w), KRT_OK);
    opman->Reset();
    EXPECT_EQ(Listed(), ListedNames{});
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
}

TEST_F(ROpmanTest, AdoptingAListFreesTheOperationsItReplaces)
{
    Rop* old = Add(ROP_WORKSPACE, L"Old");
    ASSERT_EQ(handler->SetCurrentOperation(old), KRT_OK);

    Ring* read = nullptr;
    ASSERT_EQ(LSTCreate(sizeof(Rop*), &read), KRT_OK);
    for (const wchar_t* name : {L"V", L"U"}) {
        Rop* rop = NewRop(ROP_WORKSPACE, name);
        ASSERT_EQ(LSTAppend(read, &rop), KRT_OK);
    }
    opman->SetOperationList(&read);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Listed(), (ListedNames{L"V", L"U"}));
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);

    // Without a list to adopt, the operations are freed and the list kept.
    Ring* none = nullptr;
    opman->SetOperationList(&none);
    ASSERT_NE(handler->GetOperationList(), nullptr);
    EXPECT_EQ(Listed(), ListedNames{});

    // Once the list is destroyed, nothing is listed any more.
    Add(ROP_WORKSPACE, L"Last");
    opman->DestroyOperationList();
    EXPECT_EQ(handler->GetOperationList(), nullptr);
    OwnedRop stray;
    stray.rop = NewRop(ROP_WORKSPACE, L"Stray");
    EXPECT_EQ(opman->AddOperation(stray.rop), KRT_OK);
    EXPECT_EQ(opman->PrependOperation(stray.rop), KRT_OK);
    EXPECT_EQ(opman->FindProject(stray.rop), nullptr);
    EXPECT_FALSE(opman->ContainsOperation(stray.rop));
}

TEST(ROpman, OperationTypesThatAreComputedIntoAProject)
{
    const int expected[] = {-1, -1, 2, 3, 4, 5, -1};
    for (int type = 0; type <= 6; ++type) EXPECT_EQ(CROpman::CheckOperationType(type), expected[type]) << type;
}

TEST(ROpman, CommandCaptionIsTheTextAfterTheFirstLineFeed)
{
    wchar_t caption[ROPMAN_CAPTION_CHARS];
    CROpman::LoadCommandCaption(33266, caption);
    EXPECT_STREQ(caption, L" Create 3D Relief");
    CROpman::LoadCommandCaption(62636, caption); // "Create": no line feed
    EXPECT_STREQ(caption, L"*****");
    CROpman::LoadCommandCaption(1, caption); // no such string
    EXPECT_STREQ(caption, L"*****");

    // A caption longer than the field is cut to 255 characters; nothing past the field is written.
    const std::wstring text = L"tip\n" + std::wstring(300, L'c') + L"\nmore";
    const ResourceString strings[] = {{7, text.c_str()}};
    const ResourceModule module{strings, 1};
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(&module);
    wchar_t guarded[ROPMAN_CAPTION_CHARS + 8];
    std::wmemset(guarded, L'#', ROPMAN_CAPTION_CHARS + 8);
    CROpman::LoadCommandCaption(7, guarded);
    AfxSetResourceHandle(previous);
    EXPECT_EQ(std::wstring(guarded), std::wstring(255, L'c'));
    EXPECT_EQ(guarded[ROPMAN_CAPTION_CHARS], L'#');
}
