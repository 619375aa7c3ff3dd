// Coordinate systems and the work-plane manager: the exact bytes of their
// records, round trips in both stream modes, cut and damaged streams, the
// name rules of adding, renaming, removing and merging, and the protection of
// the two standard systems.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/Csys.h"
#include "framework/KdrDoc.h"
#include "framework/PlaneMan.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stream_fixture.h"
#include "platform/win32/message_box.h"

using kestrova_test::Bytes;
using kestrova_test::LeDouble;

namespace {

// Message boxes shown while it lives, by text.
class MessageLog {
public:
    // The observer gets the address of this object's own vector as its context, so a log must stay
    // where it was built. There is one observer at a time: a second log would take over the
    // messages.
    MessageLog() { SetMessageBoxObserver(Record, &texts); }
    // Removes the observer instead of restoring an earlier one, so logs may follow one another but
    // not nest.
    ~MessageLog() { SetMessageBoxObserver(nullptr, nullptr); }
    // The texts of the string ids, to compare with `texts`.
    static std::vector<std::wstring> Of(std::initializer_list<UINT> ids)
    {
        // Loading the expected texts from the string table keeps the tests independent of their
        // wording.
        std::vector<std::wstring> out;
        for (UINT id : ids) {
            CString text;
            text.LoadString(id);
            out.push_back(text.GetString());
        }
        return out;
    }
    std::vector<std::wstring> texts;

private:
    // Has the observer's signature, so it must be static and finds its vector through the context.
    // It answers IDOK for each box.
    static int Record(const MSGBOXPARAMSW* params, void* context)
    {
        static_cast<std::vector<std::wstring>*>(context)->push_back(params->lpszText);
        return IDOK;
    }
};

// Lays the axes out one after another, x then y then z, the order in which the records store them.
Csys frameOf(Point3 o, Point3 x, Point3 y, Point3 z)
{
    return Csys{o, {{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}}};
}

// The world axes turned a quarter about z and moved to (1, 2, 3). The matrix is not symmetric, so
// exchanging rows and columns would be noticed.
const Csys kTopFrame = frameOf({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});

// The names from the head of the list on, so position and index agree in the comparisons.
std::vector<std::wstring> namesOf(const CCsysList& list)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetSize(); ++i) {
        CString name;
        list.GetName(i, name);
        names.push_back(name.GetString());
    }
    return names;
}

// A list without standard systems holding the names, the first at index 0.
void fill(CCsysList& list, std::initializer_list<const wchar_t*> names)
{
    // AddHead puts each system before the others, so the names are added from last to first. The
    // systems go straight into the list, past the name rules, which lets a test store names that
    // AddCsys would change or refuse.
    std::vector<const wchar_t*> reversed(names);
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        list.m_systems.AddHead(new CCsys(CString(*it), true, ColorRGB16{1, 2, 3}, true, WorldFrame()));
}

// Checks no bounds: the range must lie inside the bytes, which is why the tests assert the size
// first.
Bytes slice(const Bytes& bytes, size_t at, size_t count)
{
    return Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + count));
}

} // namespace

// ---- Records ----

using CsysStream = kestrova_test::StreamTest;

// A record has 368 bytes: 258 for the name (129 units of two bytes), 4 for the display flag, 6 for
// the colour, 4 for the deletable flag and 96 for the frame's twelve doubles.
TEST_P(CsysStream, RecordsHaveTheirExactBytesAndReadBack)
{
    // The two flags differ so that exchanging them would change the bytes.
    const CCsys top(CString(L"Top"), true, ColorRGB16{255, 128, 0}, false, kTopFrame);
    FioHandle out = NewStream();
    ASSERT_EQ(top.Write(out), KRT_OK);
    const Bytes bytes = Contents();
    ASSERT_EQ(bytes.size(), 368u);
    // Three two-byte units, low byte first, then the zero unit that ends the name.
    EXPECT_EQ(slice(bytes, 0, 8), (Bytes{0x54, 0, 0x6F, 0, 0x70, 0, 0, 0}));
    EXPECT_EQ(slice(bytes, 8, 250), Bytes(250, 0)) << "the name's field is zero after it";
    EXPECT_EQ(slice(bytes, 258, 4), (Bytes{1, 0, 0, 0}));
    // Each colour part takes two bytes, so 128 is stored as 0x80, 0.
    EXPECT_EQ(slice(bytes, 262, 6), (Bytes{0xFF, 0, 0x80, 0, 0, 0}));
    EXPECT_EQ(slice(bytes, 268, 4), (Bytes{0, 0, 0, 0}));
    // The frame starts at 272 with its origin. The axes follow every 24 bytes: x at 296, y at 320,
    // z at 344.
    EXPECT_EQ(slice(bytes, 272, 8), LeDouble(1.0));
    EXPECT_EQ(slice(bytes, 296 + 8, 8), LeDouble(1.0)) << "x axis y";
    EXPECT_EQ(slice(bytes, 320, 8), LeDouble(-1.0)) << "y axis x";
    EXPECT_EQ(slice(bytes, 360, 8), LeDouble(1.0)) << "z axis z";

    CCsys back;
    ASSERT_EQ(back.Read(StreamHolding(bytes)), KRT_OK);
    CString name;
    // Both start as the opposite of what was stored, so Get has to write them.
    bool display = false, deletable = true;
    ColorRGB16 colour{};
    Csys frame{};
    back.Get(name, display, colour, deletable, &frame);
    EXPECT_EQ(std::wstring(name.GetString()), L"Top");
    EXPECT_TRUE(display);
    EXPECT_FALSE(deletable);
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.green, 128);
    EXPECT_EQ(colour.blue, 0);
    // A bytewise comparison: the doubles must come back bit for bit, not merely close.
    EXPECT_EQ(std::memcmp(&frame, &kTopFrame, sizeof frame), 0);
    EXPECT_EQ(back.GetTypeFlags(), CSYS_TYPE_FLAGS);

    // The default work plane.
    CPlaneMan manager;
    // The flag is turned on to show that it is not in the record, whose 124 bytes are all taken by
    // other fields: 8 for the spacing, 4 for an integer, 16 for two doubles and 96 for the frame.
    manager.GetWorkPlane()->m_snap = 1;
    FioHandle planeOut = NewStream();
    ASSERT_EQ(manager.Write(planeOut), KRT_OK);
    const Bytes plane = Contents();
    ASSERT_EQ(plane.size(), 124u);
    EXPECT_EQ(slice(plane, 0, 8), LeDouble(1.0));
    EXPECT_EQ(slice(plane, 8, 4), (Bytes{5, 0, 0, 0}));
    EXPECT_EQ(slice(plane, 12, 8), LeDouble(25.0));
    EXPECT_EQ(slice(plane, 20, 8), LeDouble(25.0));
    EXPECT_EQ(slice(plane, 28, 24), Bytes(24, 0)) << "origin";
    // The frame begins at 28 with the origin, so the x axis starts at 52 and the z axis's last
    // value is at 116. Both are 1.0 for the world axes.
    EXPECT_EQ(slice(plane, 52, 8), LeDouble(1.0));
    EXPECT_EQ(slice(plane, 116, 8), LeDouble(1.0));

    // A changed plane reads back equal, with snapping off.
    CWorkPlane* changed = manager.GetWorkPlane();
    // These values differ from the defaults checked above, so a reader that left a default in
    // place would fail.
    changed->m_spacing = 0.5;
    changed->m_marginCells = 3;
    changed->m_halfExtentY = 7.25;
    changed->SetFrame(kTopFrame);
    FioHandle changedOut = NewStream();
    ASSERT_EQ(manager.Write(changedOut), KRT_OK);
    CWorkPlane* read = nullptr;
    ASSERT_EQ(CPlaneMan::ReadWorkPlane(StreamHolding(Contents()), &read), KRT_OK);
    ASSERT_NE(read, nullptr);
    // Written with the negated operator because inequality is what the class is compared with
    // throughout this file.
    EXPECT_FALSE(*read != *changed);
    EXPECT_EQ(read->m_snap, 0);
    // The reader hands out a new plane that the caller has to delete.
    delete read;
}

TEST_P(CsysStream, ListStreamsRoundTripAndAnEmptyListReadsAsNone)
{
    // A list built with a document starts with the two standard systems, so one added system makes
    // three.
    CCsysList list(CKdrDoc::GetInstance());
    CString name(L"Front");
    ASSERT_TRUE(list.AddCsys(name, false, ColorRGB16{9, 8, 7}, true, kTopFrame));
    FioHandle out = NewStream();
    ASSERT_EQ(list.Write(out), KRT_OK);
    const Bytes bytes = Contents();
    // A four-byte count and then the records: 4 + 3 * 368 = 1108 bytes.
    ASSERT_EQ(bytes.size(), 4u + 3u * 368u);
    EXPECT_EQ(slice(bytes, 0, 4), (Bytes{3, 0, 0, 0}));

    CObList* read = nullptr;
    ASSERT_EQ(CCsysList::ReadList(StreamHolding(bytes), &read), KRT_OK);
    ASSERT_NE(read, nullptr);
    // An assertion and not an expectation: the loop below indexes three names by the list's
    // length.
    ASSERT_EQ(read->GetCount(), 3);
    // The added system is at the head, and the stream keeps the list's order.
    const wchar_t* want[] = {L"Front", L"MCS", L"WCS"};
    int i = 0;
    for (POSITION at = read->GetHeadPosition(); at != nullptr; ++i)
        EXPECT_EQ(std::wstring(static_cast<CCsys*>(read->GetNext(at))->Name().GetString()), want[i]);
    // The list that was read, with its systems, belongs to the caller.
    CsysFreeList(read);

    // Built without a document, the list has no standard systems, so its stream is only a zero
    // count.
    CCsysList empty;
    FioHandle emptyOut = NewStream();
    ASSERT_EQ(empty.Write(emptyOut), KRT_OK);
    const Bytes none = Contents();
    EXPECT_EQ(none, (Bytes{0, 0, 0, 0}));
    CObList* nothing = reinterpret_cast<CObList*>(&empty); // must be overwritten
    // Success with a null list means an empty one. Only the status tells it from a failure, which
    // also leaves null.
    EXPECT_EQ(CCsysList::ReadList(StreamHolding(none), &nothing), KRT_OK);
    EXPECT_EQ(nothing, nullptr);
}

TEST_P(CsysStream, CutAndDamagedStreamsFailWithNothingHandedOut)
{
    CCsysList list(CKdrDoc::GetInstance());
    FioHandle out = NewStream();
    ASSERT_EQ(list.Write(out), KRT_OK);
    const Bytes bytes = Contents();
    // Tries every length short of the full 740 bytes, so a cut falls inside the count, inside each
    // field and exactly between the two records.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A pointer that is not null and is never followed: the reader has to set it to null
        // itself, even when it fails at the first byte.
        CObList* read = reinterpret_cast<CObList*>(&list);
        EXPECT_EQ(CCsysList::ReadList(StreamHolding(Bytes(bytes.begin(), bytes.begin() + long(length))), &read),
                  KRT_ERR_READ)
            << "cut at " << length;
        EXPECT_EQ(read, nullptr) << "cut at " << length;
    }

    struct Damage {
        const char* what;
        size_t at;
        Bytes with;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The stream holds two records. A count of 3 fails only when the third is missing, after two
    // good ones were read. The offset 4 + 368 + 272 is the second record's origin, and 4 + 296 + 8
    // the y of the first record's x axis.
    const Damage damages[] = {
        {"negative count", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count past the end", 0, {3, 0, 0, 0}},
        {"huge count", 0, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"origin not a number", 4 + 368 + 272, LeDouble(nan)},
        {"axis infinite", 4 + 296 + 8, LeDouble(std::numeric_limits<double>::infinity())},
    };
    for (const Damage& d : damages) {
        // Each damage goes onto a new copy, so the cases do not add up.
        Bytes damaged = bytes;
        std::copy(d.with.begin(), d.with.end(), damaged.begin() + long(d.at));
        CObList* read = reinterpret_cast<CObList*>(&list);
        EXPECT_EQ(CCsysList::ReadList(StreamHolding(damaged), &read), KRT_ERR_READ) << d.what;
        EXPECT_EQ(read, nullptr) << d.what;
    }

    CPlaneMan manager;
    FioHandle planeOut = NewStream();
    ASSERT_EQ(manager.Write(planeOut), KRT_OK);
    Bytes plane = Contents();
    for (size_t length = 0; length < plane.size(); ++length) {
        // Starts at the manager's own plane for the same reason as the lists above: a failed read
        // must overwrite it with null.
        CWorkPlane* read = manager.GetWorkPlane();
        EXPECT_EQ(CPlaneMan::ReadWorkPlane(StreamHolding(Bytes(plane.begin(), plane.begin() + long(length))), &read),
                  KRT_ERR_READ)
            << "cut at " << length;
        EXPECT_EQ(read, nullptr);
    }
    // The spacing is the first double of the record, so the bad value replaces bytes 0 to 7.
    const Bytes bad = LeDouble(nan);
    std::copy(bad.begin(), bad.end(), plane.begin());
    CWorkPlane* read = manager.GetWorkPlane();
    EXPECT_EQ(CPlaneMan::ReadWorkPlane(StreamHolding(plane), &read), KRT_ERR_READ) << "spacing not a number";
    EXPECT_EQ(read, nullptr);

    // A stream that takes no bytes fails every writer at its first write.
    FioHandle closed = StreamHolding(Bytes{});
    EXPECT_EQ(list.Write(closed), KRT_ERR_WRITE);
    EXPECT_EQ(list.GetAt(0)->Write(closed), KRT_ERR_WRITE);
    EXPECT_EQ(manager.Write(closed), KRT_ERR_WRITE);
}

// Each TEST_P of this fixture runs once per stream mode, and so does one added later.
INSTANTIATE_TEST_SUITE_P(BothModes, CsysStream, ::testing::Values(int(FIO_STDIO), int(FIO_ARCHIVE)),
                         kestrova_test::StreamModeName);

// A stored name has at most 128 two-byte units, and a surrogate pair is kept whole or dropped
// whole.
TEST(CsysNames, LongNamesAreCutAtACharacterBoundary)
{
    struct Case {
        std::wstring name, stored;
    };
    const std::wstring a200(200, L'a');
    // 127 letters and a character that takes two units make 129. Cutting at 128 would leave half
    // of the pair, so the name ends at 127.
    std::wstring pairAtEnd(127, L'b');
    pairAtEnd += L'\U0001F600';
    const Case cases[] = {
        {a200, a200.substr(0, 128)},
        {pairAtEnd, pairAtEnd.substr(0, 127)}, // the pair would need units 128 and 129
        {L"x\U0001F600y", L"x\U0001F600y"},
    };
    // Name handling does not depend on the stream mode, so one mode is enough here.
    kestrova_test::StreamMedia media(FIO_STDIO);
    for (const Case& c : cases) {
        CCsys system(CString(c.name.c_str()), true, ColorRGB16{}, true, WorldFrame());
        EXPECT_EQ(std::wstring(system.Name().GetString()), c.stored);
        FioHandle out = media.NewStream();
        ASSERT_EQ(system.Write(out), KRT_OK);
        const Bytes bytes = media.Contents();
        ASSERT_EQ(bytes.size(), 368u);
        // Bytes 256 and 257 are the 129th unit, which stays zero even behind a name of the full
        // 128 units.
        EXPECT_EQ(bytes[256], 0);
        EXPECT_EQ(bytes[257], 0);
        CCsys back;
        ASSERT_EQ(back.Read(media.StreamHolding(bytes)), KRT_OK);
        EXPECT_EQ(std::wstring(back.Name().GetString()), c.stored);
    }
    // A name read ends at its first zero unit, whatever follows it.
    CCsys top(CString(L"Top"), true, ColorRGB16{}, true, WorldFrame());
    FioHandle out = media.NewStream();
    ASSERT_EQ(top.Write(out), KRT_OK);
    Bytes bytes = media.Contents();
    // Keeps the three letters and the zero unit in bytes 0 to 7 and overwrites the rest of the
    // field, its last unit included. Only the first zero can then end the name.
    for (int i = 8; i < 258; ++i) bytes[size_t(i)] = 0x41;
    CCsys back;
    ASSERT_EQ(back.Read(media.StreamHolding(bytes)), KRT_OK);
    EXPECT_EQ(std::wstring(back.Name().GetString()), L"Top");
}

// ---- Name rules ----

TEST(CsysNames, AddingCountsMatchesAndNumbersOrRefuses)
{
    struct Case {
        std::initializer_list<const wchar_t*> stored;
        const wchar_t* name;
        bool added;
        const wchar_t* nameAfter; // the caller's string afterwards (the added name when added)
    };
    // Names are trimmed and compared without case. A stored name matches when it is equal or
    // continues with "(" and is at least three characters longer. The number is the count of
    // matches: "TOP" and "top(2)" both match "Top", giving "Top(2)". The default name "NEW CSYS"
    // is numbered and added, while another name is refused and its numbered form only proposed.
    const Case cases[] = {
        {{L"NEW CSYS"}, L"  NEW CSYS ", true, L"NEW CSYS1"},
        {{L"NEW CSYS", L"NEW CSYS1"}, L"NEW CSYS", true, L"NEW CSYS1"}, // numbered forms are no matches
        {{L"New Csys(2)", L"NEW CSYS"}, L"new csys", true, L"new csys2"},
        {{L"Top"}, L"Top", false, L"Top(1)"},
        {{L"TOP", L"top(2)"}, L"Top", false, L"Top(2)"},
        {{L"Top(x)"}, L"Top", false, L"Top(1)"}, // three characters longer: a match
        {{L"Top()"}, L"Top", true, L"Top"},      // two characters longer: none
        {{L"Topx(1)"}, L"Top", true, L"Top"},    // "(" not right after the name
        {{L"Top"}, L"Side", true, L"Side"},
        {{}, L"  Side  ", true, L"Side"},
    };
    for (const Case& c : cases) {
        // No document, so the list holds just the stored names and the case without any is really
        // empty.
        CCsysList list;
        fill(list, c.stored);
        const size_t before = c.stored.size();
        // AddCsys writes into its argument, so each case passes its own string.
        CString name(c.name);
        EXPECT_EQ(list.AddCsys(name, true, ColorRGB16{}, true, WorldFrame()), c.added) << c.name;
        EXPECT_EQ(std::wstring(name.GetString()), c.nameAfter) << c.name;
        EXPECT_EQ(size_t(list.GetSize()), before + (c.added ? 1 : 0)) << c.name;
        if (c.added) {
            CString head;
            list.GetName(0, head);
            EXPECT_EQ(std::wstring(head.GetString()), c.nameAfter) << "added at the head: " << c.name;
        }
    }

    // AddNewCsys: shown, not deletable, the document's colour for none given, a message when refused.
    CKdrDoc::GetInstance()->m_csysColor = 0x030201;
    CCsysList list;
    MessageLog log;
    CString name(L"Plan");
    ASSERT_TRUE(list.AddNewCsys(name, nullptr, kTopFrame));
    CString got;
    bool display = false, deletable = true;
    ColorRGB16 colour{};
    Csys frame{};
    ASSERT_TRUE(list.GetAll(0, got, display, colour, deletable, &frame));
    EXPECT_TRUE(display);
    EXPECT_FALSE(deletable);
    // Packs the three parts into one number: red 1, green 2 and blue 3 give 10203. The colour
    // 0x030201 has red in its lowest byte.
    EXPECT_EQ(colour.red * 10000 + colour.green * 100 + colour.blue, 10203);
    EXPECT_EQ(frame.origin.z, 3);
    const ColorRGB16 blue{0, 0, 255};
    // The name still reads "Plan", which the list now holds, so the second call is refused and the
    // caller gets the proposed name back.
    EXPECT_FALSE(list.AddNewCsys(name, &blue, kTopFrame));
    EXPECT_EQ(std::wstring(name.GetString()), L"Plan(1)");
    // A single message over both calls, so the successful one showed none.
    EXPECT_EQ(log.texts, MessageLog::Of({62330}));
    // Puts the shared document's colour back to 0 for the tests that follow.
    CKdrDoc::GetInstance()->m_csysColor = 0;
}

TEST(CsysNames, RenamingNumbersTheNameAndTellsOfAClash)
{
    struct Case {
        std::initializer_list<const wchar_t*> stored;
        const wchar_t* name;
        const wchar_t* result;
        bool message;
    };
    // The entry at index 0 is renamed, and the others decide the outcome. Without a clash the name
    // is taken as given, spaces included. The default name is numbered silently only in the
    // spelling "NEW Csys", with spaces around the number; "new csys" clashes too but gets the
    // parentheses and the message.
    const Case cases[] = {
        {{L"A", L"Side"}, L"Side", L"Side(1)", true},
        {{L"A", L"NEW Csys"}, L"NEW Csys", L"NEW Csys 1 ", false},
        {{L"A", L"NEW Csys"}, L"new csys", L"new csys(1)", true},
        {{L"A", L"Side"}, L"Front", L"Front", false},
        {{L"A", L"Side"}, L" Side", L" Side", false}, // the name is counted untrimmed: lengths differ
        // Trimmed at the first entry of its length, the name is then measured trimmed: "Top" counts.
        {{L"A", L"Abcd", L"Top"}, L"Top ", L"Top (1)", true},
    };
    for (const Case& c : cases) {
        CCsysList list;
        fill(list, c.stored);
        // A log per case, so each sees only its own messages.
        MessageLog log;
        CString name(c.name);
        list.Rename(0, name);
        // The outcome is read from the list, which takes the numbered name even when a message was
        // shown: unlike adding, renaming does not refuse a clash.
        EXPECT_EQ(namesOf(list)[0], c.result) << c.name;
        EXPECT_EQ(log.texts, c.message ? MessageLog::Of({62334}) : std::vector<std::wstring>{}) << c.name;
    }
    // A bad index renames nothing.
    CCsysList list;
    fill(list, {L"A"});
    CString name(L"B");
    list.Rename(4, name);
    list.Rename(-1, name);
    EXPECT_EQ(namesOf(list), std::vector<std::wstring>{L"A"});
}

namespace {

// Collects the document's hints in order; the receiver is static and finds its log through the
// context pointer.
struct HintLog {
    std::vector<int> hints;
    static void Receive(void* context, void*, int hint, void*) { static_cast<HintLog*>(context)->hints.push_back(hint); }
};

} // namespace

TEST(CsysList, StandardSystemsComeFirstAndCannotBeRemoved)
{
    CKdrDoc* doc = CKdrDoc::GetInstance();
    // The WCS takes the document's colour when the list is built, so setting it back right
    // afterwards does not change the system. 0x0000C0 is red 0xC0.
    doc->m_csysColor = 0x0000C0;
    CCsysList list(doc);
    doc->m_csysColor = 0;
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring>{L"MCS", L"WCS"}));
    EXPECT_EQ(list.GetLastIndex(), 1);
    EXPECT_EQ(list.GetMcsIndex(), 0);
    ColorRGB16 colour{};
    ASSERT_TRUE(list.GetColor(1, colour));
    EXPECT_EQ(colour.red, 0xC0);
    ASSERT_TRUE(list.GetColor(0, colour));
    // The MCS is pure green whatever colour the document has.
    EXPECT_EQ(colour.green, 255);
    EXPECT_EQ(colour.red + colour.blue, 0);
    // Two systems, so index 2 is the first bad one. The getters answer it with false or null
    // instead of failing.
    EXPECT_FALSE(list.GetColor(2, colour));
    EXPECT_EQ(list.GetFrame(2), nullptr);
    EXPECT_FALSE(list.IsDisplayOn(-1));

    // Both added names begin with a standard name, and both systems can still be removed below: a
    // common beginning does not protect.
    CString extra(L"WCSX");
    ASSERT_TRUE(list.AddCsys(extra, true, ColorRGB16{}, true, kTopFrame));
    CString hidden(L"MCS(old)");
    ASSERT_TRUE(list.AddCsys(hidden, false, ColorRGB16{}, true, kTopFrame));
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring>{L"MCS(old)", L"WCSX", L"MCS", L"WCS"}));

    // The document keeps a pointer to this local log, so the receiver is taken off again before
    // the test ends.
    HintLog hints;
    doc->SetHintReceiver(HintLog::Receive, &hints);
    {
        MessageLog log;
        // Removal goes from the highest index down, so the indexes of the systems still to be
        // removed do not shift.
        list.Remove(3); // WCS
        list.Remove(2); // MCS
        EXPECT_EQ(log.texts, MessageLog::Of({62333, 62333}));
        list.Remove(1); // WCSX, shown: the views redraw
        list.Remove(0); // hidden: no redraw
        list.Remove(7);
        // Still the two messages of the standard systems: a bad index is ignored without one.
        EXPECT_EQ(log.texts.size(), 2u);
    }
    EXPECT_EQ(namesOf(list), (std::vector<std::wstring>{L"MCS", L"WCS"}));
    // One hint for four valid calls: the refused removals and the hidden system send none.
    EXPECT_EQ(hints.hints, std::vector<int>{HINT_REDRAW});

    // Renamed, the standard systems stay protected; an added system given a standard name is too.
    CString renamed(L"World");
    list.Rename(1, renamed);
    {
        MessageLog log;
        list.Remove(1);
        EXPECT_EQ(log.texts, MessageLog::Of({62333}));
    }
    EXPECT_EQ(list.GetSize(), 2);
    doc->SetHintReceiver(nullptr, nullptr);

    // The second system goes back onto the world frame; frames swap as records.
    list.SetFrame(0, kTopFrame);
    // The pointers are kept from before the swap to show that SwapFrames exchanges the frame
    // records themselves. A pointer obtained earlier therefore follows its frame to the other
    // system.
    Csys* mcsFrame = list.GetFrame(0);
    Csys* wcsFrame = list.GetFrame(1);
    list.SwapFrames(0, 1);
    EXPECT_EQ(list.GetFrame(0), wcsFrame);
    EXPECT_EQ(list.GetFrame(1), mcsFrame);
    // One bad index is enough for nothing to be swapped.
    list.SwapFrames(0, 5);
    EXPECT_EQ(list.GetFrame(0), wcsFrame);
    list.ResetMcsFrame();
    const Csys world = WorldFrame();
    EXPECT_EQ(std::memcmp(list.GetFrame(0), &world, sizeof world), 0);
    // The reset leaves the other system alone: it keeps the frame it got in the swap, with origin
    // x 1.0.
    EXPECT_EQ(list.GetFrame(1)->origin.x, 1.0);
}

TEST(CsysList, MergeTakesTheIncomingSystemsOver)
{
    struct Case {
        const char* what;
        bool replace;
        std::initializer_list<const wchar_t*> incoming;
        std::vector<std::wstring> after;
    };
    // In the first case the list holds Plan, MCS and WCS. Incoming "WCS" and "MCS" are left out as
    // already there, while "mcs", spelled differently, counts as an ordinary name and clashes,
    // becoming "mcs(1)". In the second case the old systems all go, Plan included, and the
    // repeated "WCS" is numbered.
    const Case cases[] = {
        {"appended behind the standard systems, numbered on a clash", false,
         {L"  Top ", L"WCS", L"Top", L"mcs", L"MCS"},
         {L"Plan", L"MCS", L"WCS", L"Top", L"Top(1)", L"mcs(1)"}},
        {"replacing keeps the incoming standard systems", true, {L"WCS", L"MCS", L"WCS"},
         {L"WCS", L"MCS", L"WCS(1)"}},
    };
    for (const Case& c : cases) {
        CCsysList list(CKdrDoc::GetInstance());
        CString plan(L"Plan");
        ASSERT_TRUE(list.AddCsys(plan, true, ColorRGB16{}, true, WorldFrame()));
        // The systems come from the heap because the merge takes them over. The list object itself
        // stays the caller's and must end up empty.
        CObList incoming;
        for (const wchar_t* name : c.incoming)
            incoming.AddTail(new CCsys(CString(name), true, ColorRGB16{}, true, kTopFrame));
        EXPECT_EQ(list.Merge(c.replace, &incoming), 0);
        EXPECT_TRUE(incoming.IsEmpty()) << c.what;
        EXPECT_EQ(namesOf(list), c.after) << c.what;
    }
    CCsysList list;
    // A missing incoming list is no error, even when replacing.
    EXPECT_EQ(list.Merge(true, nullptr), 0);

    // Merged systems read from a stream belong to the list alone.
    kestrova_test::StreamMedia media(FIO_STDIO);
    CCsysList source(CKdrDoc::GetInstance());
    FioHandle out = media.NewStream();
    ASSERT_EQ(source.Write(out), KRT_OK);
    CObList* read = nullptr;
    ASSERT_EQ(CCsysList::ReadList(media.StreamHolding(media.Contents()), &read), KRT_OK);
    list.Merge(false, read);
    // This list was built without standard systems, so the incoming MCS and WCS are both taken,
    // unlike in the first case above.
    EXPECT_EQ(list.GetSize(), 2);
    // The emptied list still has to be freed. Had the merge left the systems in it, this would
    // delete objects that the other list holds.
    CsysFreeList(read);
}

// Three sides are built, two points each. A corner appears twice because each side has its own
// normal: (4, 0, 0) once with (0, 0, -1) and once with (1, 0, 0). The side along x = 0 is not part
// of the outline.
TEST(CsysList, RectangleOutlinePointsAndNormals)
{
    ElemArray* points = nullptr;
    ElemArray* normals = nullptr;
    ASSERT_TRUE(CCsysList::BuildRectangleOutline(4, 2, &points, &normals));
    ASSERT_EQ(ARRCount(points), 6);
    ASSERT_EQ(ARRCount(normals), 6);
    const Point3 wantPoints[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 2}, {4, 0, 2}, {0, 0, 2}};
    const Point3 wantNormals[] = {{0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        // The array's data is untyped, so the cast to Point3 must come before the index is added.
        const Point3* p = static_cast<const Point3*>(points->data) + i;
        const Point3* n = static_cast<const Point3*>(normals->data) + i;
        // Compared as bytes, a negative zero would not equal the zeros expected here.
        EXPECT_EQ(std::memcmp(p, &wantPoints[i], sizeof(Point3)), 0) << i;
        EXPECT_EQ(std::memcmp(n, &wantNormals[i], sizeof(Point3)), 0) << i;
    }
    // Both arrays were allocated by the builder and are the caller's to free.
    ARRFree(points);
    ARRFree(normals);
}

TEST(PlaneManager, SetWorkPlaneCopiesAllButTheSnapFlag)
{
    CPlaneMan manager;
    // Every field set below differs from the defaults, so a field that was not copied would show.
    CWorkPlane plane(kTopFrame);
    plane.m_snap = 1;
    plane.m_spacing = 2;
    plane.m_marginCells = 1;
    plane.m_halfExtentX = 10;
    plane.m_halfExtentY = 12;
    EXPECT_EQ(manager.SetWorkPlane(&plane), 0);
    // The two planes differ in the snap flag, 1 here and 0 in the manager, and still compare
    // equal: the comparison leaves that flag out, so it needs its own check.
    EXPECT_FALSE(*manager.GetWorkPlane() != plane);
    EXPECT_EQ(manager.GetWorkPlane()->m_snap, 0);
    EXPECT_EQ(manager.GetWorkPlaneFrame()->origin.y, 2);
    // Null is accepted and changes nothing; the manager keeps the plane it was given before.
    EXPECT_EQ(manager.SetWorkPlane(nullptr), 0);
    EXPECT_FALSE(*manager.GetWorkPlane() != plane);
}
