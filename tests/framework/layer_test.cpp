// Layers: the record a layer is set up with, and the fixed answers of its
// property query that make every object on a layer pickable.

#include <gtest/gtest.h>

#include <string>

#include "database/MCurve.h"
#include "framework/Layer.h"

TEST(Layer, InitFillsTheRecordAndTheQueryAnswersFixedValues)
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

    // Whatever the record holds, the query answers the defaults.
    CString name(L"stale");
    bool active = false, displayed = false, selectable = false, deletable = false;
    ColorRGB16 colour{9, 9, 9};
    int count = -1;
    layer.GetProperties(name, active, displayed, colour, count, selectable, deletable);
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

TEST(Layer, ObjectsOnALayerAreSelectable)
{
    CLayer layer(CString(L"Default"), true, true, ColorRGB16{}, 0, false, false);
    MCurve curve;
    EXPECT_FALSE(curve.IsSelectable());
    curve.SetLayer(&layer);
    EXPECT_TRUE(curve.IsSelectable()); // the layer's query answers selectable whatever its record says
}
