// Layer lists: the default layer, the add and rename name rules, inserting
// and removing with the current layer kept, importing loaded layers, and the
// exact bytes of the layer stream with its round trips and failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Layer.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stream_fixture.h"
#include "kernel/mesh/model_file.h"
#include "platform/win32/message_box.h"

using kestrova_test::Bytes;

namespace {

// Kept at namespace scope because the observer is a plain function. It outlives each test, so
// whoever checks it has to clear it first.
std::vector<std::wstring> boxTexts;

// Copies the text, since the parameters belong to the caller, and answers as if OK had been
// pressed. The text member is read as a string pointer, so it must not hold a resource id.
int RecordBox(const MSGBOXPARAMSW* params, void*)
{
    boxTexts.push_back(params->lpszText);
    return IDOK;
}

// Expected texts are loaded by id from the same string resources, so a change of wording there
// does not break the comparisons.
std::wstring textOf(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// "name" per layer, "*" before the active ones, joined by "|".
std::wstring describe(const CLayerList& list)
{
    std::wstring text;
    for (int k = 0; k < list.GetCount(); ++k) {
        CString name;
        list.GetAt(k)->GetName(name);
        if (k) text += L"|";
        if (list.GetAt(k)->IsActive()) text += L"*";
        text += name.GetString();
    }
    return text;
}

// A list without a default layer; names marked * are active, a trailing digit after '#' is the object count.
CLayerList* listOf(std::initializer_list<const wchar_t*> names)
{
    // The tag picks the constructor that adds no default layer, so an empty set of names gives a
    // list of no layers. The caller owns the result.
    CLayerList* list = new CLayerList(CLayerList::NoDefaultLayer{});
    for (const wchar_t* entry : names) {
        std::wstring name(entry);
        // The star is taken off before the count is split, so both marks can be combined: "*A#2"
        // gives an active layer A holding 2 objects. The digits after '#' are required, as
        // std::stoi throws without them.
        const bool active = !name.empty() && name[0] == L'*';
        if (active) name.erase(0, 1);
        int count = 0;
        const size_t hash = name.find(L'#');
        if (hash != std::wstring::npos) {
            count = std::stoi(name.substr(hash + 1));
            name.erase(hash);
        }
        // Appending straight to the member bypasses the name rules of AddLayer. That lets a test
        // start from states AddLayer would refuse or alter, such as two layers called A, or no
        // current layer.
        list->m_layers.AddTail(new CLayer(CString(name.c_str()), active, true, ColorRGB16{}, count, true, true));
    }
    return list;
}

// The observer is set globally, so TearDown has to remove it or boxes from later tests would still
// be recorded here.
class LayerNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxTexts.clear();
        SetMessageBoxObserver(RecordBox, nullptr);
    }
    void TearDown() override { SetMessageBoxObserver(nullptr, nullptr); }
};

} // namespace

TEST_F(LayerNames, TheDefaultLayerIsCurrentAndCountingMatchesShapes)
{
    CLayerList list;
    EXPECT_EQ(describe(list), L"*" + textOf(62593));
    LayerRecord* record = list.GetLayerRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->red, 250);
    EXPECT_EQ(record->green, 10);
    EXPECT_EQ(record->deletable, 0);
    EXPECT_EQ(record->selectable, 1);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(textOf(33178), L"NEW LAYER") << "the prefix is upper case so that added names can match it";

    std::unique_ptr<CLayerList> counted(listOf({L"Wood", L"WOOD(1)", L"wood(x)", L"Woods", L"Wood()", L"Wood (1)"}));
    // Matching ignores case: only "wood(x)" is spelled in lower case, yet three names count. It
    // also reaches beyond equal names, because "Wood" alone equals the name asked for.
    EXPECT_EQ(counted->CountNameMatches(CString(L"wood")), 3);
    EXPECT_EQ(counted->CountNameMatches(CString(L"woods")), 1);
}

TEST_F(LayerNames, AddingAndRenamingFollowTheNameRules)
{
    struct Add {
        std::initializer_list<const wchar_t*> stored;
        const wchar_t* name;
        bool active;
        bool added;
        const wchar_t* callerAfter;
        const wchar_t* listAfter;
    };
    // A clash with an ordinary name refuses the layer but hands the caller a free name to try,
    // "Stone(1)". A name equal to the prefix in any case is numbered and added at once, with a
    // trailing space. The third row gets 1 again although "NEW LAYER 1 " is already stored, so
    // numbered names can repeat. The last row trims the spaces at both ends and moves the current
    // mark from A to Clay.
    const Add adds[] = {
        {{L"*stone"}, L"Stone", false, false, L"Stone(1)", L"*stone"},
        {{L"*A", L"NEW LAYER"}, L"New Layer", false, true, L"New Layer 1 ", L"*A|NEW LAYER|New Layer 1 "},
        {{L"*A", L"NEW LAYER", L"NEW LAYER 1 "}, L"NEW LAYER", false, true, L"NEW LAYER 1 ",
         L"*A|NEW LAYER|NEW LAYER 1 |NEW LAYER 1 "},
        {{L"*A"}, L"  Clay ", true, true, L"Clay", L"A|*Clay"},
    };
    for (const Add& c : adds) {
        std::unique_ptr<CLayerList> list(listOf(c.stored));
        // AddLayer writes the name back through this argument, so each row needs its own string.
        CString name(c.name);
        EXPECT_EQ(list->AddLayer(name, c.active, true, ColorRGB16{}, 0, true, true), c.added) << c.name;
        EXPECT_EQ(std::wstring(name.GetString()), c.callerAfter) << c.name;
        EXPECT_EQ(describe(*list), c.listAfter) << c.name;
    }
    // A new layer's id is the count when it was added.
    std::unique_ptr<CLayerList> list(listOf({L"A", L"B"}));
    CString clay(L"Clay");
    ASSERT_TRUE(list->AddLayer(clay, false, true, ColorRGB16{}, 0, true, true));
    EXPECT_EQ(list->GetAt(2)->m_layerId, 2);

    struct Rename {
        const wchar_t* name;
        const wchar_t* result;
        bool message;
    };
    // Every row renames layer 0, stored as A. Unlike AddLayer, RenameLayer settles a clash by
    // storing the altered name straight away; an ordinary clash also shows a message box, while
    // numbering the prefix stays silent.
    const Rename renames[] = {
        {L"Side", L"Side(1)", true},
        {L"NEW LAYER", L"NEW LAYER 1 ", false},
        {L"new layer", L"new layer(1)", true}, // the prefix is tested on the name as given
        {L"A", L"A(1)", true},                 // the layer's own name counts
        {L"Front", L"Front", false},
    };
    for (const Rename& c : renames) {
        std::unique_ptr<CLayerList> renamed(listOf({L"A", L"Side", L"NEW LAYER"}));
        // SetUp runs once for the whole table, so without this the box from the "Side" row would
        // still be there when the next row expects none.
        boxTexts.clear();
        CString name(c.name);
        renamed->RenameLayer(0, name);
        CString stored;
        renamed->GetAt(0)->GetName(stored);
        EXPECT_EQ(std::wstring(stored.GetString()), c.result) << c.name;
        EXPECT_EQ(std::wstring(name.GetString()), c.result) << c.name;
        EXPECT_EQ(boxTexts, c.message ? std::vector<std::wstring>{textOf(62332)} : std::vector<std::wstring>{})
            << c.name;
    }
}

TEST_F(LayerNames, MergingNumbersClashesAndKeepsOneCurrentLayer)
{
    // The initializer_list members are only views. The arrays behind them live as long as the
    // table because it is initialised in place; a Case copied out of this scope would be left
    // pointing at nothing.
    struct Case {
        const char* what;
        std::initializer_list<const wchar_t*> here, source;
        bool replace;
        const wchar_t* after;
    };
    // The first row also shows that a list with no current layer gets one: neither A is marked,
    // yet layer 0 ends up current. In the second row " Base " is trimmed first, and only then
    // clashes and becomes "Base(1)".
    const Case cases[] = {
        {"two of one name into an empty list", {}, {L"A", L"A"}, false, L"*A|A(1)"},
        {"incoming lose their mark", {L"*Base"}, {L"*Top", L" Base "}, false, L"*Base|Top|Base(1)"},
        {"no current layer here: layer 0 becomes current", {L"Base"}, {L"*Top"}, false, L"*Base|Top"},
        {"replacing keeps the incoming mark", {L"*Base", L"Old"}, {L"New", L"*Top"}, true, L"New|*Top"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CLayerList> list(listOf(c.here));
        std::unique_ptr<CLayerList> source(listOf(c.source));
        // The layers move over to the receiving list and the source is left empty, but the source
        // object itself still belongs to the caller.
        EXPECT_EQ(list->Merge(c.replace, source.get()), 0);
        EXPECT_EQ(source->GetCount(), 0) << c.what; // freeing the source afterwards frees nothing twice
        EXPECT_EQ(describe(*list), c.after) << c.what;
    }
}

TEST_F(LayerNames, InsertingAndRemovingKeepLayerZeroAndTheCurrentLayer)
{
    std::unique_ptr<CLayerList> list(listOf({L"A", L"B", L"*C"}));
    struct Insert {
        int index;
        bool result;
        const wchar_t* after;
    };
    // The rows build on each other. Index 4 equals the count at that point and appends; index 6 is
    // past the count of 5, so the layer is still appended but the result is false. Index 0 appends
    // too, which keeps layer 0 in place. The list takes the layer in every row, so a false result
    // does not mean the caller should delete it.
    const Insert inserts[] = {{1, true, L"A|x1|B|*C"}, {4, true, L"A|x1|B|*C|x4"}, {6, false, L"A|x1|B|*C|x4|x6"},
                              {0, true, L"A|x1|B|*C|x4|x6|x0"}};
    for (const Insert& c : inserts) {
        const std::wstring name = L"x" + std::to_wstring(c.index);
        EXPECT_EQ(list->InsertLayer(new CLayer(CString(name.c_str()), false, true, ColorRGB16{}, 0, true, true),
                                    c.index),
                  c.result)
            << c.index;
        EXPECT_EQ(describe(*list), c.after) << c.index;
    }

    // Removal by index refuses layer 0, whereas RemoveLayer further down accepts a pointer to it.
    EXPECT_EQ(list->RemoveLayerAt(0), nullptr);
    EXPECT_EQ(list->RemoveLayerAt(42), nullptr);
    EXPECT_EQ(list->RemoveLayerAt(-1), nullptr);
    EXPECT_EQ(describe(*list), L"A|x1|B|*C|x4|x6|x0") << "bad indexes change nothing";
    // Index 3 is C, the current layer. Removal unlinks the layer and passes ownership to the
    // caller.
    std::unique_ptr<CLayer> removed(list->RemoveLayerAt(3));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(describe(*list), L"*A|x1|B|x4|x6|x0") << "the current layer removed: layer 0 is current";

    list->SetCurrent(1);
    CLayer* x1 = list->GetAt(1);
    // RemoveLayer also just unlinks, so the caller deletes the layer afterwards. x1 was made
    // current above, so its removal sends the mark back to A.
    EXPECT_TRUE(list->RemoveLayer(x1));
    delete x1;
    EXPECT_EQ(describe(*list), L"*A|B|x4|x6|x0");
    // The layer is still alive here, held by the smart pointer, but it is no longer in the list,
    // and that is what makes the result false.
    EXPECT_FALSE(list->RemoveLayer(removed.get()));
    CLayer* first = list->GetAt(0);
    EXPECT_TRUE(list->RemoveLayer(first)); // the first layer too
    delete first;
    EXPECT_EQ(describe(*list), L"*B|x4|x6|x0");

    // Empty layers after the first go; those holding objects stay.
    std::unique_ptr<CLayerList> counted(listOf({L"Base", L"Full#3", L"Empty", L"*Gone", L"Two#2"}));
    // Base has no objects either but stays because it is first. Gone is dropped although it is
    // current, so the mark passes to Base.
    counted->RemoveEmptyLayers();
    EXPECT_EQ(describe(*counted), L"*Base|Full|Two");

    // Records swap, positions and ids stay.
    std::unique_ptr<CLayerList> swapped(listOf({L"P", L"Q"}));
    // An id that differs from the position shows below that the swap moves the record and leaves
    // the id behind.
    swapped->GetAt(1)->m_layerId = 7;
    swapped->SwapLayerRecords(0, 1);
    // An index past the end leaves the order unchanged. Likewise, asking whether a missing layer
    // is displayed answers false.
    swapped->SwapLayerRecords(0, 9);
    EXPECT_EQ(describe(*swapped), L"Q|P");
    EXPECT_EQ(swapped->GetAt(1)->m_layerId, 7);
    EXPECT_FALSE(swapped->IsLayerDisplayed(2));
    swapped->SetLayerDisplay(1, false);
    EXPECT_FALSE(swapped->IsLayerDisplayed(1));
    swapped->SetLayerColor(0, ColorRGB16{4, 5, 6});
    ColorRGB16 colour{};
    swapped->GetLayerColor(0, colour);
    EXPECT_EQ(colour.green, 5);
}

TEST_F(LayerNames, ImportingUpdatesKnownLayersAndListsTheRest)
{
    std::unique_ptr<CLayerList> list(listOf({L"Base", L"*Wood"}));
    // The first two records match Base and Wood despite the change of case and the trailing space;
    // Stone is unknown. Red is 10, 20 and 30 by position, which shows which record reached which
    // layer, and only Stone is visible.
    LoadedLayerRecord records[3] = {};
    const wchar_t* names[] = {L"base", L"wood ", L"Stone"};
    for (int k = 0; k < 3; ++k) {
        std::wcscpy(records[k].name, names[k]);
        records[k].red = static_cast<int16_t>(10 * (k + 1));
        records[k].visible = k == 2 ? 1 : 0;
    }
    PtrArray* loaded = nullptr;
    ASSERT_EQ(ARRPtrCreate(3, 3, &loaded), KRT_OK);
    // The records are on the stack, so the array may hold their addresses but freeing it must not
    // free them.
    for (LoadedLayerRecord& record : records) ASSERT_EQ(ARRPtrAppend(&record, loaded), KRT_OK);
    // Starts at the existing list, so finding just Stone in it afterwards proves that the call
    // replaced the pointer.
    CLayerList* fresh = reinterpret_cast<CLayerList*>(list.get());
    EXPECT_EQ(list->ImportLoadedLayers(loaded, &fresh), 0);
    ARRPtrFree(loaded);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(describe(*list), L"*base|wood ") << "known layers take the loaded names; layer 0 current";
    EXPECT_FALSE(list->IsLayerDisplayed(1));
    EXPECT_EQ(list->GetLayerRecord(1)->red, 20);
    EXPECT_EQ(describe(*fresh), L"Stone");
    EXPECT_EQ(fresh->GetLayerRecord(0)->red, 30);
    // An unknown layer comes back with id -1, not with a count as AddLayer gives. The new list
    // belongs to the caller.
    EXPECT_EQ(fresh->GetAt(0)->m_layerId, -1);
    delete fresh;
}

// ---- The stream ----

using LayerStream = kestrova_test::StreamTest;

TEST_P(LayerStream, RecordsHaveTheirExactBytesAndReadBack)
{
    std::unique_ptr<CLayerList> list(listOf({}));
    // Each pair of neighbouring flags differs, so a swap in the stream would show. The constructor
    // takes selectable before deletable, while the record stores deletable first.
    list->m_layers.AddTail(new CLayer(CString(L"Wood"), true, false, ColorRGB16{0x102, 3, 0x405}, 7, false, true));
    FioHandle out = NewStream();
    ASSERT_EQ(list->Write(out), KRT_OK);
    const Bytes bytes = Contents();
    // A count word, then 284 bytes a layer: 258 of name (129 two-byte characters), 4 active, 4
    // displayed, 6 colour, 4 object count, 4 deletable and 4 selectable. The flags start at offset
    // 258, which is no multiple of 4, so the record has no alignment padding.
    ASSERT_EQ(bytes.size(), 4u + 284u);
    const Bytes want = kestrova_test::Concat({
        kestrova_test::Le32(1),
        Bytes{'W', 0, 'o', 0, 'o', 0, 'd', 0},
        Bytes(250, 0),
        kestrova_test::Le32(1), // active
        kestrova_test::Le32(0), // displayed
        Bytes{0x02, 0x01, 0x03, 0x00, 0x05, 0x04},
        kestrova_test::Le32(7), // object count
        kestrova_test::Le32(1), // deletable
        kestrova_test::Le32(0), // selectable
    });
    EXPECT_EQ(bytes, want);

    CLayerList* read = nullptr;
    ASSERT_EQ(CLayerList::Read(StreamHolding(bytes), &read), KRT_OK);
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CLayerList> owned(read);
    ASSERT_EQ(read->GetCount(), 1);
    CString name;
    // Each flag starts as the opposite of what is expected, so one left unwritten fails the
    // checks.
    bool active = false, displayed = true, selectable = true, deletable = false;
    ColorRGB16 colour{};
    int count = 0;
    read->GetLayerProperties(0, name, active, displayed, colour, count, selectable, deletable);
    EXPECT_EQ(std::wstring(name.GetString()), L"Wood");
    EXPECT_TRUE(active && deletable);
    EXPECT_FALSE(displayed || selectable);
    EXPECT_EQ(colour.red, 0x102);
    EXPECT_EQ(colour.blue, 0x405);
    EXPECT_EQ(count, 7);

    // Any non-zero flag word reads as set.
    Bytes odd = bytes;
    // Past the count word, offset 262 is the low byte of the displayed word (258 of name plus 4 of
    // active). It becomes 128, which is neither 0 nor 1.
    odd[4 + 262] = 0x80;
    CLayerList* oddRead = nullptr;
    ASSERT_EQ(CLayerList::Read(StreamHolding(odd), &oddRead), KRT_OK);
    EXPECT_TRUE(oddRead->IsLayerDisplayed(0));
    delete oddRead;

    // A name rewritten shorter leaves no trace of the longer one in the record.
    CLayer* layer = list->GetAt(0);
    // The comparison covers all 258 name bytes, so a leftover "land" after the terminator would
    // fail it.
    layer->SetName(CString(L"Woodland"));
    layer->SetName(CString(L"Wood"));
    FioHandle again = NewStream();
    ASSERT_EQ(list->Write(again), KRT_OK);
    EXPECT_EQ(Contents(), bytes);

    // An empty list is its count alone and reads back as no list.
    std::unique_ptr<CLayerList> empty(listOf({}));
    FioHandle emptyOut = NewStream();
    ASSERT_EQ(empty->Write(emptyOut), KRT_OK);
    EXPECT_EQ(Contents(), kestrova_test::Le32(0));
    // Starts non-null to show that Read clears it. Since the status is still KRT_OK, a caller has
    // to test the pointer as well.
    CLayerList* none = empty.get();
    EXPECT_EQ(CLayerList::Read(StreamHolding(kestrova_test::Le32(0)), &none), KRT_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_P(LayerStream, CutAndDamagedStreamsFailWithNothingHandedOut)
{
    std::unique_ptr<CLayerList> list(listOf({L"*A", L"B#2"}));
    FioHandle out = NewStream();
    ASSERT_EQ(list->Write(out), KRT_OK);
    const Bytes bytes = Contents();
    // Two layers make 4 + 2 * 284 = 572 bytes. The cuts include 288, where the first layer is
    // complete and the second missing; even then the part already read is not handed out.
    for (size_t length = 0; length < bytes.size(); ++length) {
        CLayerList* read = list.get();
        EXPECT_EQ(CLayerList::Read(StreamHolding(Bytes(bytes.begin(), bytes.begin() + long(length))), &read),
                  KRT_ERR_READ)
            << "cut at " << length;
        EXPECT_EQ(read, nullptr);
    }
    // A count of 3 is one more than the stream holds, so the read fails at the third layer. The
    // other two are -1 and the largest value as signed 32-bit numbers; space reserved up front for
    // the latter would run to hundreds of gigabytes.
    for (const uint32_t count : {0xFFFFFFFFu, 3u, 0x7FFFFFFFu}) {
        Bytes damaged = bytes;
        const Bytes word = kestrova_test::Le32(count);
        std::copy(word.begin(), word.end(), damaged.begin());
        CLayerList* read = list.get();
        EXPECT_EQ(CLayerList::Read(StreamHolding(damaged), &read), KRT_ERR_READ) << count;
        EXPECT_EQ(read, nullptr);
    }
    FioHandle closed = StreamHolding(Bytes{});
    // The failure has to come through at both levels: from the list, which puts its count first,
    // and from a single layer.
    EXPECT_EQ(list->Write(closed), KRT_ERR_WRITE);
    EXPECT_EQ(list->GetAt(0)->Write(closed), KRT_ERR_WRITE);
}

// Runs each stream test once per stream mode, so both have to give the same bytes and the same
// errors.
INSTANTIATE_TEST_SUITE_P(BothModes, LayerStream, ::testing::Values(int(FIO_STDIO), int(FIO_ARCHIVE)),
                         kestrova_test::StreamModeName);
