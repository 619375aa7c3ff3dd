// The plug-in environment's draw callbacks on the host's views: one per view, made at load and after New and
// Open, lazily for views opened later (from any callback's drawing), dropped when their view closes, and never
// a second one for a view. Also the application services' answers and the environment's kept values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/CallbackManager.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "platform/opennurbs/ON_Plane.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoView.h"

namespace {

constexpr const wchar_t* kViewNames[] = {L"Top", L"Front", L"Right", L"Perspective"};

// The plug-in's callbacks registered on the view.
std::vector<MDBaseViewInterface*> OnView(const CRhinoView& view)
{
    ON_SimpleArray<CRhinoDrawCallback*> callbacks;
    view.GetDrawCallbacks(callbacks);
    std::vector<MDBaseViewInterface*> ours;
    for (int i = 0; i < callbacks.Count(); ++i)
        if (auto* callback = dynamic_cast<MDBaseViewInterface*>(callbacks[i])) ours.push_back(callback);
    return ours;
}

class ViewCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        RhinoApp().FileNew();
        ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48));
        for (const wchar_t* name : kViewNames) RhinoApp().FindView(name)->Viewport().SetDisplayMode(ON::wireframe_display);
        env().RemoveViewCallbacks();
    }
    void TearDown() override { env().RemoveViewCallbacks(); }

    static CPlugInEnvironment& env() { return *CPlugInEnvironment::GetInstance(); }
    static CRhinoView& View(const wchar_t* name) { return *RhinoApp().FindView(name); }

    // Every open view has exactly one callback of ours, bound to it and held by the manager; the manager holds
    // no other.
    void ExpectOnePerView()
    {
        const std::vector<CRhinoView*> views = CRhinoView::OpenViews();
        for (CRhinoView* view : views) {
            SCOPED_TRACE(std::string(view->Name(), view->Name() + std::wcslen(view->Name())).c_str());
            const std::vector<MDBaseViewInterface*> ours = OnView(*view);
            ASSERT_EQ(ours.size(), 1u);
            EXPECT_EQ(ours[0]->GetView(), view);
            EXPECT_EQ(env().Callbacks().FindByView(view), ours[0]);
        }
        EXPECT_EQ(env().Callbacks().Count(), static_cast<int>(views.size()));
    }
};

// Drawing passes need the X display that scripts/test gives the tests.
#define REQUIRE_DISPLAY()                                                                                              \
    if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a"

TEST_F(ViewCallbacks, OnePerViewHoweverOftenTheyAreMade)
{
    // Load, then New or Open: each removes every callback and makes them again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        env().RemoveViewCallbacks();
        for (const wchar_t* name : kViewNames) EXPECT_TRUE(OnView(View(name)).empty());
        EXPECT_TRUE(env().InitViewCallbacks());
        EXPECT_TRUE(env().InitViewCallbacks()); // a second call makes no second callback
        ExpectOnePerView();
        EXPECT_EQ(env().Callbacks().Count(), 4);
    }
    // The per-view form is bound to the process's singletons.
    auto* callback = static_cast<MDBaseViewInterface*>(env().Callbacks().At(0));
    EXPECT_EQ(callback->m_document, CKdrDoc::GetInstance());
    EXPECT_EQ(callback->m_viewState, CViewState::GetInstance());
    EXPECT_EQ(callback->m_appServices, CAppServices::GetInstance());
}

TEST_F(ViewCallbacks, RemovedOrClosedViewsAndForeignCallbacks)
{
    ASSERT_TRUE(env().InitViewCallbacks());
    CCallbackManager& manager = env().Callbacks();

    // Removed: off its view and out of the list; the next scan gives the view a new one.
    CTarnwickDrawCallback* front = manager.FindByView(&View(L"Front"));
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(manager.Remove(front));
    EXPECT_TRUE(OnView(View(L"Front")).empty());
    EXPECT_EQ(manager.FindByView(&View(L"Front")), nullptr);
    EXPECT_EQ(manager.Count(), 3);
    env().UpdateViewCallbacks();
    ExpectOnePerView();

    // Foreign: one the manager does not hold stays registered and alive; a second one for a view that has a
    // callback is refused and stays the caller's.
    MDBaseViewInterface foreign;
    foreign.SetView(&View(L"Right"));
    EXPECT_FALSE(manager.Remove(&foreign));
    EXPECT_FALSE(manager.Add(&foreign));
    ASSERT_TRUE(View(L"Right").AddDrawCallback(&foreign));
    EXPECT_FALSE(manager.Remove(&foreign));
    EXPECT_EQ(OnView(View(L"Right")).size(), 2u);
    EXPECT_TRUE(View(L"Right").RemoveDrawCallback(&foreign));
    // Nor is a callback without a view taken.
    MDBaseViewInterface unbound;
    EXPECT_FALSE(manager.Add(&unbound));
    EXPECT_EQ(manager.FindByView(nullptr), nullptr);

    // Closed: its callback goes at the next scan without touching the view, and the view opened again in its
    // place (a new serial number) gets a callback of its own.
    CRhinoView* top = &View(L"Top");
    const unsigned int topSerial = top->RuntimeSerialNumber();
    RhinoApp().CloseView(top);
    EXPECT_EQ(manager.FindByView(top), manager.At(0)) << "still held until the next scan";
    env().UpdateViewCallbacks();
    EXPECT_EQ(manager.Count(), 3);
    EXPECT_EQ(manager.FindByView(top), nullptr);
    ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48));
    EXPECT_NE(View(L"Top").RuntimeSerialNumber(), topSerial);
    env().UpdateViewCallbacks();
    ExpectOnePerView();

    // Closed and then everything removed: nothing of the closed view is touched (ASan watches this).
    RhinoApp().CloseView(&View(L"Right"));
    env().RemoveViewCallbacks();
    EXPECT_EQ(manager.Count(), 0);
    for (CRhinoView* view : CRhinoView::OpenViews()) EXPECT_TRUE(OnView(*view).empty());
    ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48));
}

TEST_F(ViewCallbacks, RemovingThoseOfTheOpenViews)
{
    ASSERT_TRUE(env().InitViewCallbacks());
    EXPECT_TRUE(env().RemoveOpenViewCallbacks());
    EXPECT_EQ(env().Callbacks().Count(), 0);
    for (const wchar_t* name : kViewNames) EXPECT_TRUE(OnView(View(name)).empty());
    EXPECT_TRUE(env().RemoveOpenViewCallbacks()) << "nothing left to remove is no failure";
}

TEST_F(ViewCallbacks, AViewOpenedLaterGetsItsCallbackFromAnotherViewsRedraw)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(env().InitViewCallbacks());
    CCallbackManager& manager = env().Callbacks();
    ASSERT_TRUE(manager.Remove(manager.FindByView(&View(L"Perspective"))));
    RhinoApp().CloseView(&View(L"Front"));
    ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48)); // Front again, as a new view
    EXPECT_TRUE(OnView(View(L"Front")).empty());

    View(L"Top").Redraw();
    EXPECT_GT(View(L"Top").RedrawCount(), 0u);
    ExpectOnePerView();
    // The callbacks made during that redraw act from the next one, which makes no more.
    View(L"Front").Redraw();
    View(L"Perspective").Redraw();
    ExpectOnePerView();
}

TEST(AppServices, TheDocumentAndDimensionSettingsLeftAsTheyAre)
{
    CAppServices* services = CAppServices::GetInstance();
    EXPECT_EQ(services, CAppServices::GetInstance());
    EXPECT_EQ(services->GetDoc(), CKdrDoc::GetInstance());
    EXPECT_EQ(services->GetDimensionTextAlignment(), -1);
    EXPECT_FALSE(services->GetDimensionOptionA());
    EXPECT_FALSE(services->GetDimensionOptionB());
    EXPECT_FALSE(services->GetDimensionOptionC());
    CString style(L"Bold 12");
    services->GetDimensionTextStyle(style);
    EXPECT_STREQ(style.GetString(), L"Bold 12");
    ON_Plane plane;
    plane.origin = ON_3dPoint(1, 2, 3);
    services->GetDimensionPlane(plane);
    EXPECT_EQ(plane.origin.x, 1.0);
    EXPECT_EQ(plane.origin.z, 3.0);
    services->SetUnitSystem(1);
    services->UpdateUnitDisplay();
    EXPECT_EQ(services->GetDoc(), CKdrDoc::GetInstance());
}

TEST(PlugInEnvironmentValues, SetAndClearedAsAsked)
{
    CPlugInEnvironment::Release();
    const char* tmp = std::getenv("TMPDIR");
    const std::string previous = tmp != nullptr ? tmp : "";
    setenv("TMPDIR", "/var/kestrova-scratch", 1);
    CPlugInEnvironment& env = *CPlugInEnvironment::GetInstance();
    if (tmp != nullptr)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_STREQ(env.GetTempFolder(), L"/var/kestrova-scratch/");

    double first[3], second[3];
    int index = 7, count = 7;
    EXPECT_FALSE(env.GetPoints(first, second));
    env.GetIndexAndCount(index, count);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(env.GetFlag());

    const double a[3] = {1, 2, 3}, b[3] = {-4, 5.5, 6};
    env.SetPoints(true, a, b);
    EXPECT_TRUE(env.GetPoints(first, second));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(first[k], a[k]);
        EXPECT_EQ(second[k], b[k]);
    }
    env.SetPoints(false, a, b);
    EXPECT_FALSE(env.GetPoints(first, second));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(first[k], 0.0);
        EXPECT_EQ(second[k], 0.0);
    }
    env.SetPoints(true); // set without values: zeros, never a read through null
    EXPECT_TRUE(env.GetPoints(first, second));
    EXPECT_EQ(first[0], 0.0);

    env.SetIndexAndCount(4, 9);
    env.GetIndexAndCount(index, count);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(count, 9);
    env.SetIndexAndCount();
    env.GetIndexAndCount(index, count);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(count, 0);
    env.SetFlag(true);
    EXPECT_TRUE(env.GetFlag());
    CPlugInEnvironment::Release();
}

} // namespace
