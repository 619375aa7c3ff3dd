// The operation guard letting go of curves and asking before used curves are
// deleted, the operations manager taking an object out of its reference
// lists, the document's host selections and broadcast, and the project chunk
// storing the host ids of a sweep's rails, read back by the independent
// decoder and looked up again.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "database/MDBaseMopsInterface.h"
#include "database/host_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource_strings.h"
#include "project/KestrovaStream.h"
#include "resources/string_table.h"
#include "project/rop_fixtures.h"

using model_test::entriesOf;
using model_test::ObjectList;
using model_test::refsOf;

namespace {

// Every hint the document broadcasts while installed.
struct HintLog {
    // One entry per broadcast in arrival order, so a test can compare the sequence of hints and
    // not just how many came.
    std::vector<int> hints;
    // The document keeps the bare address of this log as the receiver's context, so the destructor
    // has to detach it; otherwise the next broadcast would write into a dead object.
    HintLog() { CKdrDoc::GetInstance()->SetHintReceiver(&HintLog::receive, this); }
    ~HintLog() { CKdrDoc::GetInstance()->SetHintReceiver(nullptr, nullptr); }
    // A copy would not be registered itself, and its destructor would still detach the receiver
    // while the original is in use.
    HintLog(const HintLog&) = delete;
    HintLog& operator=(const HintLog&) = delete;
    int count(int hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
    // Static because the receiver is a plain function pointer; the log it belongs to comes back
    // through the context argument.
    static void receive(void* context, void*, int hint, void*) { static_cast<HintLog*>(context)->hints.push_back(hint); }
};

// Answers every message box with `answer` and keeps its text and style.
struct MessageLog {
    // May be changed after construction; observe reads it when a box comes up, so it must be set
    // before the call that asks.
    int answer = IDYES;
    std::vector<std::wstring> texts;
    std::vector<DWORD> styles;
    MessageBoxObserverFn previous;
    MessageLog() { previous = SetMessageBoxObserver(&MessageLog::observe, this); }
    ~MessageLog() { SetMessageBoxObserver(previous, nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    static int observe(const MSGBOXPARAMSW* params, void* context)
    {
        auto* log = static_cast<MessageLog*>(context);
        // Building a std::wstring from a null pointer is undefined, so a box without text is kept
        // as an empty string and still counts as one message.
        log->texts.push_back(params->lpszText ? params->lpszText : L"");
        log->styles.push_back(params->dwStyle);
        return log->answer;
    }
};

// The objects of a reference record's list, in order.
std::vector<MObject*> refsList(const RopObjectRefs* refs)
{
    std::vector<MObject*> objects;
    // A missing record and a record without a list both read as empty, so an empty result alone
    // does not tell a released list from one that was never there.
    if (!refs || !refs->objects) return objects;
    // Each node holds the bytes of an object pointer, not the object itself. They are copied out
    // with memcpy, the counterpart of passing the pointer's address to LSTAppend.
    LSTForEachNode(refs->objects->head, [&](RNode* node) {
        MObject* object = nullptr;
        std::memcpy(&object, node->data, sizeof object);
        objects.push_back(object);
    });
    return objects;
}

// A fresh document and command handler; the model objects of the handler's database are freed when the test
// ends, then the handler, then the document.
class HandlerBridgeTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        rhino_test::DocumentTest::SetUp();
        // Fetched after the base fixture has set up its document. The database and the operations
        // manager below are borrowed from the handler and must not be used once it has been
        // released.
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        db = handler->GetModelDataBase();
        opman = handler->opman;
    }
    void TearDown() override
    {
        // The master lists alone are read, because a selected or deleted object stays in its
        // master list as well; gathering from the other lists too would delete it twice.
        std::vector<CObject*> objects;
        for (CMObList* list : {&db->m_curveList, &db->m_surfaceList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
        // The lists are emptied before their objects are deleted, so that no list still names a
        // freed object when the handler is released.
        for (CMObList* list : {&db->m_curveList, &db->m_curveSelection, &db->m_deletedCurveList, &db->m_surfaceList,
                               &db->m_surfaceSelection, &db->m_deletedSurfaceList})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
        CKestrovaCmdHandler::ReleaseInstance();
        rhino_test::DocumentTest::TearDown();
    }
    // A line of length 1 from (0, y) to (1, y); a different y for each call keeps the curves of a
    // test apart.
    CRhinoObject* lineAt(double y)
    {
        return doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, y, 0), ON_3dPoint(1, y, 0)));
    }
    // Gives the first model object made from the host object, or null when none was made. A brep
    // can yield several objects, so tests that need all its faces call AddHostObject with their
    // own list.
    MObject* import(CRhinoObject* host)
    {
        ObjectList made{};
        db->AddHostObject(host, &made);
        return made.IsEmpty() ? nullptr : static_cast<MObject*>(made.GetHead());
    }
    // Rails are stored as given, so a curve may stand there more than once and the list may be
    // empty. The parameters are zeroed first, which leaves every field but the rails null or zero.
    Rop* addSweep(std::initializer_list<MObject*> rails)
    {
        Rop* rop = rop_test::NewRop(ROP_SWEEP);
        rop->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
        rop->sweep->rails = refsOf(rails);
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(opman->AddOperation(rop), KRT_OK);
        return rop;
    }

    CKestrovaCmdHandler* handler = nullptr;
    MDataBase* db = nullptr;
    CROpman* opman = nullptr;
};

} // namespace

TEST_F(HandlerBridgeTest, ADeletedHostCurveLeavesEverySweepUsingItWithOneHint)
{
    CRhinoObject* railHost = lineAt(0);
    MObject* rail = import(railHost);
    MObject* other = import(lineAt(1));
    Rop* first = addSweep({rail, other});
    // The rail stands twice in a row here, so a removal that stopped at the first match, or
    // stepped over the next node after unlinking one, would leave an entry behind.
    Rop* second = addSweep({other, rail, rail});
    Rop* unrelated = addSweep({other});

    // Created after the imports and the added sweeps, so that whatever those broadcast is not
    // counted.
    HintLog log;
    // The notice names the host curve, while the sweeps refer to the model curve made from it; the
    // database has to get from one to the other before the references can go. Two sweeps change,
    // yet one hint is expected.
    EXPECT_TRUE(db->NotifyHostObjectDeleting(railHost));
    EXPECT_EQ(refsList(first->sweep->rails), std::vector<MObject*>{other});
    EXPECT_EQ(refsList(second->sweep->rails), std::vector<MObject*>{other});
    EXPECT_EQ(refsList(unrelated->sweep->rails), std::vector<MObject*>{other});
    EXPECT_EQ(log.hints, std::vector<int>{HINT_OBJECT_REFERENCES_RELEASED});

    // Once released it is no longer used: a second notice changes nothing and broadcasts nothing.
    EXPECT_TRUE(db->NotifyHostObjectDeleting(railHost));
    EXPECT_EQ(log.hints.size(), 1u);
}

TEST_F(HandlerBridgeTest, ReleasingCurvesOnlyWhenUsedAndNotifyingAsAsked)
{
    auto used = model_test::curveOf({{0, 0}, {1, 0}});
    auto alsoUsed = model_test::curveOf({{0, 1}, {1, 1}});
    auto unused = model_test::curveOf({{0, 2}, {1, 2}});
    auto surface = model_test::surfaceOf(meshtest::kUnitSquare);
    Rop* puff = rop_test::NewRop(ROP_PUFF);
    puff->puff = static_cast<RopPuffParams*>(std::calloc(1, sizeof(RopPuffParams)));
    // Both curves stand in both lists, in opposite order, so a release must search the border and
    // the detail curves and find its curve at either place.
    puff->puff->borderCurves = refsOf({used.get(), alsoUsed.get()});
    puff->puff->detailCurves = refsOf({alsoUsed.get(), used.get()});
    ASSERT_EQ(opman->AddOperation(puff), KRT_OK);
    MDBaseMopsInterface* guard = db->GetMopsInterface();

    HintLog log;
    struct Case {
        const char* name;
        MObject* object;
        bool notify;
        bool released;
        int hints; // broadcast so far
    };
    // The rows run in order on the same puff and depend on each other: the fourth finds nothing
    // because the third has already released that curve. The hint count adds up over the rows,
    // staying 0 through the quiet release and reaching 1 at the last.
    const Case cases[] = {
        {"an unused curve", unused.get(), true, false, 0},
        {"a surface, used but no curve", surface.get(), true, false, 0},
        {"a used curve, quietly", used.get(), false, true, 0},
        {"the same again, no longer used", used.get(), true, false, 0},
        {"a used curve, notifying", alsoUsed.get(), true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guard->ReleaseObject(c.object, c.notify), c.released);
        EXPECT_EQ(log.count(HINT_OBJECT_REFERENCES_RELEASED), c.hints);
    }
    EXPECT_TRUE(refsList(puff->puff->borderCurves).empty());
    EXPECT_TRUE(refsList(puff->puff->detailCurves).empty());

    // A list releases each quietly and broadcasts once; the hooks answer false.
    MObject* a = used.get();
    MObject* b = alsoUsed.get();
    // Puts one curve back into each list, so the list release below has work in both. LSTAppend is
    // given the address of the pointer because the node's data is the pointer's bytes.
    LSTClear(puff->puff->borderCurves->objects);
    LSTAppend(puff->puff->borderCurves->objects, &a);
    LSTAppend(puff->puff->detailCurves->objects, &b);
    ObjectList both{a, b, unused.get()};
    // Two used curves and an unused one raise the hint count from 1 to 2, one broadcast for the
    // whole call. The repeat finds nothing to release, answers false and leaves the count at 2.
    EXPECT_TRUE(guard->ReleaseObjects(&both));
    EXPECT_EQ(log.count(HINT_OBJECT_REFERENCES_RELEASED), 2);
    EXPECT_FALSE(guard->ReleaseObjects(&both));
    EXPECT_EQ(log.count(HINT_OBJECT_REFERENCES_RELEASED), 2);
    EXPECT_FALSE(guard->OnCurveDeleting(a));
    EXPECT_FALSE(guard->OnSurfaceDeleting(surface.get()));
    EXPECT_FALSE(guard->OnObjectAdded(surface.get()));
    EXPECT_FALSE(guard->OnObjectReplaced(a, b));
    EXPECT_FALSE(guard->OnObjectsChanged(&both, &both));
}

TEST_F(HandlerBridgeTest, RemovingReferencesKeepsTheOtherEntriesInOrder)
{
    auto x = model_test::curveOf({{0, 0}, {1, 0}});
    auto y = model_test::curveOf({{0, 1}, {1, 1}});
    auto z = model_test::curveOf({{0, 2}, {1, 2}});
    // The curve to remove stands at the head, in the middle and at the tail: x y x z x must become
    // y z.
    Rop* sweep = addSweep({x.get(), y.get(), x.get(), z.get(), x.get()});
    Rop* relief = rop_test::NewRop(ROP_RELIEF);
    relief->relief = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
    relief->relief->curves = refsOf({x.get()});
    ASSERT_EQ(opman->AddOperation(relief), KRT_OK);
    Rop* bare = addSweep({});
    // Leaves a sweep whose rails record has been freed, so the walk over the operations also meets
    // one with no list to search.
    RopFreeObjectRefs(&bare->sweep->rails);

    EXPECT_EQ(opman->RemoveObjectReferences(x.get()), KRT_OK);
    EXPECT_EQ(refsList(sweep->sweep->rails), (std::vector<MObject*>{y.get(), z.get()}));
    EXPECT_EQ(refsList(relief->relief->curves), std::vector<MObject*>{x.get()}); // containment curves stay
    // A null object is accepted, answers KRT_OK and takes nothing out.
    EXPECT_EQ(opman->RemoveObjectReferences(nullptr), KRT_OK);
    EXPECT_EQ(refsList(sweep->sweep->rails), (std::vector<MObject*>{y.get(), z.get()}));
}

// The question before used curves are deleted comes once for a list and names every operation that uses any of its
// curves, with its project, a relief by its containment curve too.
TEST_F(HandlerBridgeTest, AskingOnceForTheUsedCurvesOfAListNamingTheOperationsThatUseThem)
{
    auto used = model_test::curveOf({{0, 0}, {1, 0}});
    auto laterUsed = model_test::curveOf({{0, 1}, {1, 1}});
    auto unused = model_test::curveOf({{0, 2}, {1, 2}});
    auto containment = model_test::curveOf({{0, 3}, {1, 3}, {1, 4}, {0, 3}});
    auto surface = model_test::surfaceOf(meshtest::kUnitSquare);
    const auto add = [this](Rop* rop) {
        EXPECT_EQ(opman->AddOperation(rop), KRT_OK);
        return rop;
    };
    // Project 1 "Site": a sweep S1 on the first two curves and a relief R kept inside the containment curve;
    // project 2 "Yard": a puff P bordered by the second curve.
    add(rop_test::NewRop(ROP_WORKSPACE, L"Site"));
    RopCopyName(addSweep({used.get(), laterUsed.get()})->name, L"S1");
    Rop* relief = add(rop_test::NewRop(ROP_RELIEF, L"R"));
    relief->relief = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
    relief->relief->curves = refsOf({containment.get()});
    add(rop_test::NewRop(ROP_WORKSPACE, L"Yard"));
    Rop* puff = add(rop_test::NewRop(ROP_PUFF, L"P"));
    puff->puff = static_cast<RopPuffParams*>(std::calloc(1, sizeof(RopPuffParams)));
    puff->puff->borderCurves = refsOf({laterUsed.get()});
    MDBaseMopsInterface* guard = db->GetMopsInterface();
    // Builds the whole expected sentence around the list of users, so a change to the wording in
    // the string table has to be made here too.
    const auto question = [](const std::wstring& users) {
        return L"Some of these curves are used by " + users + L". Delete them anyway?";
    };
    const std::wstring s1 = L"\"S1\" in project 1 of 2, \"Site\"";

    // The result is 0 when no object of the list is a used curve and nothing is asked, 1 when the
    // user was asked and did not say Yes, and 2 when the answer was Yes.
    struct Case {
        const char* name;
        std::vector<CObject*> objects;
        int answer;
        int result;
        std::vector<std::wstring> messages;
    };
    // In the first two rows S1 uses both curves but is named once, followed by P, which uses the
    // second; the users are joined by a semicolon into a single question.
    const Case cases[] = {
        {"third object the first used curve, Yes",
         {unused.get(), surface.get(), used.get(), laterUsed.get()},
         IDYES,
         2,
         {question(s1 + L"; \"P\" in project 2 of 2, \"Yard\"")}},
        {"third object the first used curve, No",
         {unused.get(), surface.get(), used.get(), laterUsed.get()},
         IDNO,
         1,
         {question(s1 + L"; \"P\" in project 2 of 2, \"Yard\"")}},
        {"any other answer counts as No", {used.get()}, IDCANCEL, 1, {question(s1)}},
        {"a relief's containment curve",
         {containment.get()},
         IDNO,
         1,
         {question(L"\"R\" in project 1 of 2, \"Site\"")}},
        {"only surfaces, used as they are", {surface.get(), surface.get()}, IDYES, 0, {}},
        {"no used curve", {unused.get(), surface.get()}, IDYES, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each row starts with no texts, and it goes out of scope before the next
        // row installs its own.
        MessageLog messages;
        messages.answer = c.answer;
        ObjectList list(c.objects);
        EXPECT_EQ(guard->ConfirmDeleteUsedObjects(&list), c.result);
        EXPECT_EQ(messages.texts, c.messages);
        // Compares the button and icon bits alone; other style flags, such as the default button,
        // may differ without failing the test.
        for (const DWORD style : messages.styles)
            EXPECT_EQ(style & (MB_TYPEMASK | MB_ICONMASK), MB_YESNO | MB_ICONQUESTION);
    }
    MessageLog messages;
    messages.answer = IDNO;
    EXPECT_EQ(guard->ConfirmDeleteUsedObject(used.get()), 1);
    // A containment curve counts as used when asking, although RemoveObjectReferences leaves it in
    // the relief's list.
    EXPECT_EQ(guard->ConfirmDeleteUsedObject(containment.get()), 1);
    EXPECT_EQ(guard->ConfirmDeleteUsedObject(unused.get()), 0);
    EXPECT_EQ(guard->ConfirmDeleteUsedObject(surface.get()), 0);
    // Four calls but two questions: the unused curve and the surface are answered 0 without a box.
    EXPECT_EQ(messages.texts.size(), 2u);
}

TEST_F(HandlerBridgeTest, HostSelectionsBecomeModelSelections)
{
    CRhinoObject* first = lineAt(0);
    CRhinoObject* second = lineAt(1);
    // One host object that becomes three model surfaces, so selecting it must select all three
    // faces.
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(3));
    CRhinoObject* bare = lineAt(2);
    MObject* a = import(first);
    MObject* b = import(second);
    ObjectList faces{};
    db->AddHostObject(brep, &faces);
    CKdrDoc* kdr = CKdrDoc::GetInstance();
    HintLog log;

    // A host object without a link selects nothing and broadcasts nothing.
    kdr->SelectHostObject(true, bare, false);
    EXPECT_TRUE(log.hints.empty());

    // Both hints go out, the surface one first, even though no curve selection was asked for.
    kdr->SelectHostObject(true, brep, false);
    EXPECT_EQ(entriesOf(db->m_surfaceSelection), entriesOf(faces));
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_SURFACE_SELECTION, HINT_CURVE_SELECTION}));

    ON_SimpleArray<const CRhinoObject*> both;
    both.Append(first);
    both.Append(second);
    kdr->SelectHostObjects(true, both, false);
    EXPECT_EQ(entriesOf(db->m_curveSelection), (std::vector<CObject*>{a, b}));
    EXPECT_TRUE(db->m_surfaceSelection.IsEmpty()); // replaced, not added to

    // A deselection takes its objects out whatever the add flag says.
    for (bool add : {false, true}) {
        // The second pass deselects a curve that the first has already taken out, so it also shows
        // that a repeated deselection changes nothing.
        kdr->SelectHostObject(false, first, add);
        EXPECT_EQ(entriesOf(db->m_curveSelection), std::vector<CObject*>{b});
        EXPECT_EQ(a->GetState(), MSTATE_NORMAL);
    }
    // With add a selection toggles.
    kdr->SelectHostObject(true, first, true);
    // The curve was out of the selection, so the toggle puts it back, at the tail behind b, where
    // it had stood first before.
    EXPECT_EQ(entriesOf(db->m_curveSelection), (std::vector<CObject*>{b, a}));

    log.hints.clear();
    // Clearing everything is silent, unlike selecting everything below, which broadcasts both
    // hints.
    kdr->SelectAll(false);
    EXPECT_TRUE(db->m_curveSelection.IsEmpty());
    EXPECT_TRUE(log.hints.empty());
    ObjectList gone{};
    // With its host curve reported as deleted, b is no longer live, so selecting all must reach a
    // and the three faces but not b.
    db->OnHostObjectDeleted(second, &gone);
    kdr->SelectAll(true);
    EXPECT_EQ(entriesOf(db->m_curveSelection), std::vector<CObject*>{a}); // live objects only
    EXPECT_EQ(db->m_surfaceSelection.GetCount(), 3);
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_SURFACE_SELECTION, HINT_CURVE_SELECTION}));
    EXPECT_NE(first->IsSelected(), 0); // the broadcast selected it in the host

    // A report's host objects follow it; hints 2001 and 2002 then redraw the host document, 2009 and 2010 do not.
    for (int hint : {2001, 2002, 2009, 2010}) {
        SCOPED_TRACE(hint);
        ObjectList left{a};
        ObjectList none{};
        // The lists are those that left, stayed in and were added to the selection. The curve is
        // in the first, so the hint must deselect its host object.
        SelectionChange change{&left, &none, &none};
        // Emptied for each hint, so a redraw caused by an earlier one is not taken for this one's.
        watcher.lines.clear();
        kdr->UpdateAllViews(nullptr, hint, &change);
        EXPECT_EQ(first->IsSelected(), 0);
        const bool redrawn = std::count(watcher.lines.begin(), watcher.lines.end(), "redraw") > 0;
        EXPECT_EQ(redrawn, hint == 2001 || hint == 2002);
        // Selected again so that the next hint has something to deselect.
        first->Select(true);
    }
    ObjectList chosen{a};
    // The curve is again in the first list, but hint 2015 selects the host objects of that list
    // where the four hints above deselect them. The other two lists may be null.
    SelectionChange selecting{&chosen, nullptr, nullptr};
    first->Select(false);
    kdr->UpdateAllViews(nullptr, 2015, &selecting);
    EXPECT_NE(first->IsSelected(), 0);

    // The selection hints end at once without a report; every other hint reaches the receiver.
    log.hints.clear();
    for (int hint : {2001, 2002, 2009, 2010, 2015}) kdr->UpdateAllViews(nullptr, hint, nullptr);
    kdr->UpdateAllViews(nullptr, 59, nullptr);
    EXPECT_EQ(log.hints, std::vector<int>{59});
}

TEST_F(HandlerBridgeTest, HostBoxesOfTheBoundHostObjects)
{
    MObject* near = import(lineAt(0));
    CRhinoObject* farHost = doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 5, 2), ON_3dPoint(3, 5, 2)));
    import(farHost);
    ASSERT_NE(near, nullptr);
    ASSERT_TRUE(doc().HideObject(CRhinoObjRef(farHost)));
    // The first three values are the minimum x, y and z, the last three the maximum.
    auto values = [](const Box& box) { return std::vector<double>(box.v, box.v + 6); };
    Box box;
    // With 0 the hidden curve counts, so the box reaches (3, 5, 2); with 1 it is left out and the
    // box shrinks to the near line, (0, 0, 0) to (1, 0, 0).
    db->GetCurvesHostBox(0, &box);
    EXPECT_EQ(values(box), (std::vector<double>{0, 0, 0, 3, 5, 2}));
    db->GetCurvesHostBox(1, &box);
    EXPECT_EQ(values(box), (std::vector<double>{0, 0, 0, 1, 0, 0}));
    db->GetSurfacesHostBox(0, &box);
    // No surface was imported, so the box stays unset, which differs from a box of zero size at
    // the origin.
    EXPECT_EQ(BOXIsSet(&box), 0);
    doc().ShowObject(CRhinoObjRef(farHost));
    db->GetHostBox(&box);
    EXPECT_EQ(values(box), (std::vector<double>{0, 0, 0, 3, 5, 2}));
    db->UpdateBoxFromHost();
    EXPECT_EQ(values(db->m_box), (std::vector<double>{0, 0, 0, 3, 5, 2}));
    Csys frame{};
    // The axes are the identity and the origin is moved up by 1. That shifts both z limits alike,
    // so their difference stays 2 - 0 = 2.
    frame.origin = Point3{0, 0, 1};
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1;
    db->GetHostBoxInFrame(&frame, &box);
    EXPECT_EQ(box.v[5] - box.v[2], 2.0); // the same extent, measured in the frame
}

TEST_F(HandlerBridgeTest, TheProjectChunkStoresTheHostIdsOfASweepsRails)
{
    CRhinoObject* liveHost = lineAt(0);
    CRhinoObject* deletedHost = lineAt(1);
    MObject* live = import(liveHost);
    MObject* deleted = import(deletedHost);
    ObjectList gone{};
    db->OnHostObjectDeleted(deletedHost, &gone);
    auto plain = model_test::curveOf({{0, 0}, {1, 0}}); // no host object
    // The second curve goes on the rails after its host object was deleted, so leaving its id out
    // is up to the writing of the chunk. Three rails go in and one id is expected.
    addSweep({live, deleted, plain.get()});

    ON_BinaryArchiveBuffer archive(ON::write);
    CKestrovaStream stream;
    ASSERT_EQ(stream.WriteOperations(&archive), KRT_OK);
    // A writable array, because mkstemp replaces the six X characters in place with the name it
    // chose.
    char path[] = "/tmp/kestrova_rails_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    {
        // The inner block closes the stream, which flushes the bytes to disk before the decoder
        // opens the file.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(archive.Bytes().data()),
                   static_cast<std::streamsize>(archive.Bytes().size()));
    }
    std::string rails;
    const std::string command = std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/project_chunk.py 1.5 ") + path;
    // If the decoder cannot be started or prints no rails line, the text stays empty and the
    // comparison below fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            if (std::strncmp(buffer, "0.rails ", 8) == 0) rails = buffer;
        pclose(pipe);
    }
    ::close(fd);
    std::remove(path);

    // The document file's order of an id: Data1 as a little-endian uint32, Data2 and Data3 as little-endian
    // uint16, then the eight bytes of Data4. Only the live curve has an id to store.
    const ON_UUID id = liveHost->ModelObjectId();
    unsigned char bytes[16];
    // Byte k takes bits 8k to 8k + 7, whatever the machine's own byte order: 0x11223344 gives 44
    // 33 22 11.
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(id.Data1 >> (8 * k));
    for (int k = 0; k < 2; ++k) bytes[4 + k] = static_cast<unsigned char>(id.Data2 >> (8 * k));
    for (int k = 0; k < 2; ++k) bytes[6 + k] = static_cast<unsigned char>(id.Data3 >> (8 * k));
    std::memcpy(bytes + 8, id.Data4, 8);
    std::string hex;
    // Room for two hex digits and the terminating null.
    char two[3];
    for (unsigned char byte : bytes) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    // The line read by fgets keeps its newline, so the expected text needs one as well; the 1
    // before the id is the number of ids stored.
    EXPECT_EQ(rails, "0.rails 1 " + hex + "\n");

    // The ids read back find the live curve again; an unknown id leaves the list empty.
    ObjectList found{plain.get()};
    EXPECT_TRUE(db->FindObjectsByHostId(bytes, &found));
    EXPECT_EQ(entriesOf(found), std::vector<CObject*>{live});
    unsigned char unknown[16] = {1, 2, 3};
    EXPECT_FALSE(db->FindObjectsByHostId(unknown, &found));
    EXPECT_TRUE(found.IsEmpty());

    // The same question asked of the deleted curve and of a curve without a host object: false, 16 zeros.
    unsigned char out[16];
    for (MObject* object : {deleted, static_cast<MObject*>(plain.get())}) {
        // Filled with a non-zero pattern first, so the zeros checked below must have been written
        // by the call itself.
        std::memset(out, 0xAB, sizeof out);
        EXPECT_FALSE(db->GetCurveHostObjectId(object, out));
        EXPECT_EQ(std::vector<unsigned char>(out, out + 16), std::vector<unsigned char>(16, 0));
    }
    EXPECT_TRUE(db->GetCurveHostObjectId(live, out));
    EXPECT_EQ(std::memcmp(out, bytes, 16), 0);
}
