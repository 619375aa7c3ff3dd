// Layers: the record a layer is set up with, the fixed answers of its
// property query that make every object on a layer pickable, and the
// list's look-ups, name matches and merging.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/MCurve.h"
#include "framework/Layer.h"

TEST(Layer, InitFillsTheRecordAndTheQueryAnswersIt)
{
    CLayer layer;
    EXPECT_EQ(layer.GetRecord(), nullptr);
    const std::wstring longName(140, L'w');
    ASSERT_TRUE(layer.Init(3, CString(longName.c_str()), false, false, ColorRGB16{250, 10, 20}, 12, false, false));
    const LayerRecord* record = layer.GetRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::wstring(record->name), longName.substr(0, 128)); // cut to what the record holds
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(record->displayed, 0);
    EXPECT_EQ(record->objectCount, 12);
    EXPECT_EQ(record->selectable, 0);
    EXPECT_EQ(record->deletable, 0);
    EXPECT_EQ(record->red, 250);
    EXPECT_EQ(record->blue, 20);
    EXPECT_EQ(layer.m_layerId, 3);

    // The query answers what the record holds; a layer without a record answers an unnamed, shown, black,
    // selectable layer.
    CString name(L"stale");
    bool active = true, displayed = true, selectable = true, deletable = true;
    ColorRGB16 colour{9, 9, 9};
    int count = -1;
    layer.GetProperties(name, active, displayed, colour, count, selectable, deletable);
    EXPECT_EQ(std::wstring(name.GetString()), longName.substr(0, 128));
    EXPECT_FALSE(active || displayed || selectable || deletable);
    EXPECT_EQ(colour.red, 250);
    EXPECT_EQ(colour.green, 10);
    EXPECT_EQ(colour.blue, 20);
    EXPECT_EQ(count, 12);
    const CLayer bare;
    active = displayed = selectable = deletable = false;
    bare.GetProperties(name, active, displayed, colour, count, selectable, deletable);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(active && displayed && selectable && deletable);
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0);
    EXPECT_EQ(count, 0);

    // Set up again: a fresh record replaces the old one.
    ASSERT_TRUE(layer.Init(4, CString(L"Wood"), true, true, ColorRGB16{1, 2, 3}, 0, true, true));
    EXPECT_EQ(std::wstring(layer.GetRecord()->name), L"Wood");
    EXPECT_EQ(layer.GetRecord()->active, 1);

    const CLayer made(CString(L"Stone"), true, true, ColorRGB16{}, 5, true, false);
    EXPECT_EQ(made.m_layerId, -1);
    EXPECT_EQ(std::wstring(made.GetRecord()->name), L"Stone");
    EXPECT_EQ(made.GetRecord()->deletable, 0);
}

TEST(Layer, ObjectsOnALayerAreSelectableAsTheLayerIs)
{
    CLayer open(CString(L"Default"), true, true, ColorRGB16{}, 0, true, false);
    CLayer locked(CString(L"Locked"), true, true, ColorRGB16{}, 0, false, false);
    MCurve curve;
    EXPECT_FALSE(curve.IsSelectable());
    curve.SetLayer(&open);
    EXPECT_TRUE(curve.IsSelectable());
    curve.SetLayer(&locked);
    EXPECT_FALSE(curve.IsSelectable()); // the layer's record says its objects cannot be picked
}

namespace {

// A list without a default layer holding layers of the names given; the first name marked * is active.
struct Layers {
    CLayerList list{CLayerList::NoDefaultLayer{}};
    Layers(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names) {
            const bool active = name[0] == L'*';
            list.m_layers.AddTail(
                new CLayer(CString(active ? name + 1 : name), active, true, ColorRGB16{}, 0, true, true));
        }
    }
    // "name" per layer, "*" before the active ones.
    std::wstring describe() const
    {
        std::wstring text;
        for (int k = 0; k < list.GetCount(); ++k) {
            CString name;
            list.GetAt(k)->GetName(name);
            if (!text.empty()) text += L' ';
            text += (list.GetAt(k)->IsActive() ? L"*" : L"") + std::wstring(name.GetString());
        }
        return text;
    }
};

} // namespace

TEST(LayerList, LookupsByPositionPointerAndName)
{
    Layers layers{L"Default", L"Wood", L"*Stone", L"*Glass"};
    CLayerList& list = layers.list;
    CLayer* wood = list.GetAt(1);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.IndexOf(wood), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    const CLayer stranger(CString(L"Wood"), false, true, ColorRGB16{}, 0, true, true);
    EXPECT_EQ(list.IndexOf(&stranger), -1);
    // The first active layer is the current one.
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    list.SetCurrent(3);
    EXPECT_EQ(layers.describe(), L"Default Wood Stone *Glass");
    list.SetCurrent(9); // no such layer: none is current
    EXPECT_EQ(list.GetCurrentIndex(), -1);

    struct Case {
        const wchar_t* name;
        int index;
    };
    const Case cases[] = {{L"wood", 1}, {L"  WOOD\t", 1}, {L"Woods", -1}, {L"", -1}, {L"glass ", 3}};
    for (const Case& c : cases) {
        CLayer* found = &const_cast<CLayer&>(stranger);
        EXPECT_EQ(list.FindByName(CString(c.name), &found), c.index) << c.name;
        EXPECT_EQ(found, c.index >= 0 ? list.GetAt(c.index) : &stranger) << c.name; // untouched when not found
    }
    EXPECT_EQ(list.FindByName(CString(L"Stone"), nullptr), 2);
}

TEST(LayerList, NameMatches)
{
    Layers layers{L"Wood", L"WOOD(1)", L"wood(x)", L"Woods", L"Wood()", L"Wood (1)", L"Stone"};
    EXPECT_EQ(layers.list.CountNameMatches(CString(L"wood")), 3);
    EXPECT_EQ(layers.list.CountNameMatches(CString(L"WOOD")), 3);
    EXPECT_EQ(layers.list.CountNameMatches(CString(L"Glass")), 0);
    EXPECT_TRUE(CLayerList::NamesEqual(CString(L" Wood "), CString(L"wOOD")));
    EXPECT_FALSE(CLayerList::NamesEqual(CString(L"Wood"), CString(L"Wood(1)")));
}

TEST(LayerList, MergeTakesTheLayersOverAndKeepsNamesApart)
{
    struct Case {
        const char* name;
        std::initializer_list<const wchar_t*> target, source;
        bool replace;
        const wchar_t* merged;
    };
    const Case cases[] = {
        {"two A into an empty list", {}, {L"A", L"A"}, false, L"*A A(1)"},
        {"incoming active flags cleared, layer 0 made current",
         {L"Default"},
         {L"*Wood", L"wood "},
         false,
         L"*Default Wood wood(1)"},
        {"a current layer stays current", {L"Default", L"*Stone"}, {L"*Glass"}, false, L"Default *Stone Glass"},
        {"replacing keeps the incoming flags", {L"*Default", L"Wood"}, {L"Wood", L"*Glass"}, true, L"Wood *Glass"},
        {"a name matched is trimmed, one unmatched kept as stored",
         {L"Wood"},
         {L" Wood ", L" Oak "},
         false,
         L"*Wood Wood(1)  Oak "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layers target(c.target);
        Layers source(c.source);
        std::vector<CLayer*> incoming;
        for (int k = 0; k < source.list.GetCount(); ++k) incoming.push_back(source.list.GetAt(k));
        EXPECT_EQ(target.list.Merge(c.replace, &source.list), 0);
        EXPECT_EQ(target.describe(), c.merged);
        // The layers moved: the source is empty and each layer is owned once (ASan checks the frees).
        EXPECT_EQ(source.list.GetCount(), 0);
        for (std::size_t k = 0; k < incoming.size(); ++k) EXPECT_GE(target.list.IndexOf(incoming[k]), 0) << k;
    }
    Layers alone{L"Default"};
    EXPECT_EQ(alone.list.Merge(false, nullptr), 0);
    EXPECT_EQ(alone.list.Merge(true, &alone.list), 0);
    EXPECT_EQ(alone.describe(), L"Default");
}
