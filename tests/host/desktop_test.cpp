// The host on a desktop, driven as a person drives it: real X input from
// xdotool on a private Xvfb screen, into one kestrova-host --interactive with
// the plug-in, shared by the cases below, which run in order. Each reads its
// outcome back from the document (a typed `List`, a saved file) or from what
// shows, and waits for conditions, never for time.
//
// Places on the screen are the windows' own: the main frame at (0, 0) and the
// dialogs where their templates put them (there is no window manager to move
// them), found through their X windows' titles and geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <string>

#include "desktop_session.h"
#include "ocr_support.h"

#if defined(KESTROVA_REGISTER_PROGRAM) && defined(KESTROVA_PLUGIN_FILE)

namespace {

using kestrova_test::DesktopSession;
using kestrova_test::Geometry;

// The browser's tool bar buttons (Project Setup, Puffed Volume Generation) and the command line, on the screen.
constexpr int kSetupButtonX = 21, kSetupButtonY = 40;
constexpr int kPuffButtonX = 90, kPuffButtonY = 40;
constexpr int kCommandX = 600, kCommandY = 700;
// The Kestrova pop-up of the menu bar, and its first item, Browser.
constexpr int kMenuX = 30, kMenuY = 13;
constexpr int kBrowserItemX = 40, kBrowserItemY = 34;

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = new DesktopSession;
        std::string reason;
        started = session->Start(&reason) && Ready();
        if (!started) std::fprintf(stderr, "the desktop did not start: %s\n", reason.c_str());
    }
    static void TearDownTestSuite()
    {
        session->Stop();
        // Kept when something failed, with what the host printed and the screen it saw.
        std::error_code ignored;
        if (::testing::UnitTest::GetInstance()->Passed())
            std::filesystem::remove_all(session->folder, ignored);
        else
            std::fprintf(stderr, "the desktop session is kept in %s\n", session->folder.c_str());
        delete session;
        session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << session->Errors(); }

    // Types the line into the command line, again every two seconds until `answer` follows in the printed text:
    // typing is lost while the main window takes no input (a splash shows, a dialog is closing); true once
    // answered.
    static bool TypeUntilAnswered(const std::string& text, const std::string& answer)
    {
        return DesktopSession::WaitUntil([&] {
            const std::size_t from = session->Output().size();
            session->Click(kCommandX, kCommandY);
            session->Type(text);
            session->Key("Return");
            for (int look = 0; look < 100; ++look) {
                if (session->Output().find(answer, from) != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        });
    }
    // The plug-in has started (its splash gone, its browser shown): `Menu Kestrova` lists Browser checked.
    static bool Ready() { return TypeUntilAnswered("Menu Kestrova", "[x] Browser"); }

    // Types a line into the command line, once the command line takes typing again, and waits until `Echo` typed
    // after it has run: the line ran. What the line printed follows the returned place in the output.
    static std::size_t Line(const std::string& text)
    {
        static int markers = 0;
        const std::string ready = "ready-" + std::to_string(++markers);
        EXPECT_TRUE(TypeUntilAnswered("Echo " + ready, ready + "\n")) << session->Errors();
        const std::size_t from = session->Output().size();
        const std::string marker = "done-" + std::to_string(markers);
        session->Type(text);
        session->Key("Return");
        session->Type("Echo " + marker);
        session->Key("Return");
        const std::size_t end = session->WaitForOutput(marker + "\n", from);
        EXPECT_NE(end, std::string::npos) << "the line \"" << text << "\" did not run: " << session->Errors();
        return from;
    }
    // The printed text from `from` on.
    static std::string Since(std::size_t from) { return session->Output().substr(from); }

    // Clicks a point of a window given relative to its X window.
    static void ClickIn(const Geometry& window, int x, int y) { session->Click(window.x + x, window.y + y); }
    // Replaces the text of the edit at that point of the window: a click, the end, the old text taken back, the
    // new typed. The keys go where the click puts the focus, however soon after it they come.
    static void Retype(const Geometry& window, int x, int y, const std::string& text)
    {
        ClickIn(window, x, y);
        session->Xdo("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                     "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        session->Type(text);
    }
    static Geometry WaitForWindow(const std::string& title)
    {
        const std::string window = session->FindWindow(title);
        EXPECT_FALSE(window.empty()) << "no window " << title << ": " << session->Errors();
        return window.empty() ? Geometry{} : session->GeometryOf(window);
    }
    static bool WaitGone(const std::string& title)
    {
        return DesktopSession::WaitUntil([&] { return !session->WindowShows(title); });
    }
    // Saves the document to a file of the session and reads it back.
    static std::string Saved(const std::string& name)
    {
        const std::filesystem::path file = session->folder / name;
        Line("SaveAs \"" + file.string() + "\"");
        return DesktopSession::ReadText(file);
    }
    static std::string Utf16(const std::string& text)
    {
        std::string wide;
        for (char c : text) wide += std::string{c, '\0'};
        return wide;
    }
    // The first pixel of the screen inside the rectangle drawn in a curve's colour, black, or the yellow of a
    // selected one: where a curve shows in a view.
    static bool FindCurvePixel(const std::vector<unsigned long>& screen, int left, int top, int right, int bottom,
                               int* x, int* y)
    {
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column) {
                const unsigned long pixel =
                    screen[static_cast<std::size_t>(row) * DesktopSession::kScreenWidth + column] & 0xFFFFFF;
                if (pixel == 0x000000 || pixel == 0xFFFF00) {
                    *x = column;
                    *y = row;
                    return true;
                }
            }
        return false;
    }
    // Opens the puff's sheet from the browser, names it, picks the border in the Top view by clicking where it
    // shows, and generates it.
    static void Puff(const std::string& name)
    {
        session->Click(kPuffButtonX, kPuffButtonY);
        const Geometry sheet = WaitForWindow("Puffing Operation");
        Retype(sheet, 143, 130, name);
        // "Select Borders": the sheet steps aside while the border is picked in a view.
        ClickIn(sheet, 436, 186);
        ASSERT_TRUE(WaitGone("Puffing Operation"));
        // The Top view, the upper left quarter right of the browser, shows the border once the area the sheet
        // left has been drawn again.
        const std::filesystem::path shot = session->folder / "picking.png";
        int x = 0, y = 0;
        ASSERT_TRUE(DesktopSession::WaitUntil([&] {
            std::vector<unsigned long> screen;
            return session->Grab(shot, &screen) && FindCurvePixel(screen, 260, 30, 630, 335, &x, &y);
        })) << "the border does not show in the Top view";
        session->Click(x, y);
        // Generate, the first of the buttons along the sheet's foot.
        const Geometry back = WaitForWindow("Puffing Operation");
        ClickIn(back, 285, back.height - 23);
        const bool gone = WaitGone("Puffing Operation");
        if (!gone) session->Grab(session->folder / "puff-stays.png");
        ASSERT_TRUE(gone) << "the sheet stays after Generate: puff-stays.png";
        // The puff is in the document under the name typed.
        const std::string saved = Saved("puffed.kdoc");
        ASSERT_NE(saved.find(Utf16(name)), std::string::npos) << "no puff named " << name << " in the document";
    }

    static DesktopSession* session;
    static bool started;
};

DesktopSession* Desktop::session = nullptr;
bool Desktop::started = false;

// The cases, in the order they run on the one host.
struct Cases : Desktop {
    static void TheMenuBarHidesAndShowsTheBrowser()
    {
        for (const char* shown : {"[ ] Browser", "[x] Browser"}) {
            SCOPED_TRACE(shown);
            session->Click(kMenuX, kMenuY);
            ASSERT_FALSE(session->FindPopupMenu().empty());
            session->Click(kBrowserItemX, kBrowserItemY);
            const std::size_t from = Line("Menu Kestrova");
            EXPECT_NE(Since(from).find(shown), std::string::npos) << Since(from);
        }
    }

    static void ProjectSetupFromTheBrowserMakesTheWorkspaceTyped()
    {
        session->Click(kSetupButtonX, kSetupButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        // Length and width: 60 mm each.
        Retype(sheet, 126, 81, "60");
        Retype(sheet, 126, 114, "60");
        // The sheet shows its controls on the screen: their words read there, once it has painted them.
        const std::filesystem::path shown = session->folder / "setup-sheet.png";
        const std::set<std::string> words = {"parameters", "length", "width", "resolution", "generate", "cancel"};
        std::vector<std::string> missing;
        EXPECT_TRUE(DesktopSession::WaitUntil([&] {
            std::map<std::string, std::string> texts;
            std::string error;
            if (!session->Grab(shown, sheet, nullptr) || !kestrova_test::OcrRead({shown}, &texts, &error)) return false;
            missing = kestrova_test::MissingWords(words, kestrova_test::OcrTokens(texts[shown.string()]));
            return missing.empty();
        })) << "the sheet on the screen lacks "
            << ::testing::PrintToString(missing);
        // The whole desktop with the sheet over the main window and its browser, kept with the build.
        const std::filesystem::path artefacts(KESTROVA_TEST_ARTEFACTS);
        std::filesystem::create_directories(artefacts);
        EXPECT_TRUE(session->Grab(artefacts / "desktop.png"));
        ClickIn(sheet, 204, 331); // Generate
        ASSERT_TRUE(WaitGone(" Project Setup "));
        // The workspace's phantom box: 60 x 60 from the origin.
        const std::size_t from = Line("List");
        EXPECT_NE(Since(from).find("(0 0 -60) (60 60 60)"), std::string::npos) << Since(from);
    }

    static void AModalDialogKeepsClicksFromTheBrowser()
    {
        session->Click(kSetupButtonX, kSetupButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        // The browser's puff button, under the sheet's owner: nothing opens.
        session->Click(kPuffButtonX, kPuffButtonY);
        ClickIn(sheet, 285, 331); // Cancel: the clicks before it have been taken by then
        ASSERT_TRUE(WaitGone(" Project Setup "));
        Line("Echo after the sheet");
        EXPECT_FALSE(session->WindowShows("Puffing Operation"));
        const std::size_t from = Line("List");
        EXPECT_NE(Since(from).find("1 objects"), std::string::npos) << Since(from);
    }

    static void APuffPicksItsBorderInTheTopViewByMouse()
    {
        Line("Polyline 44 4 0 56 4 0 56 26 0 44 26 0 44 4 0");
        Line("Zoom extents");
        Puff("Border puff");
        // The border was picked: it is selected now.
        const std::size_t from = Line("List");
        EXPECT_NE(Since(from).find("curve (44 4 0) (56 26 0) layer \"Default\" selected"), std::string::npos)
            << Since(from);
    }

    static void ATreeItemDraggedOntoAnotherMovesAfterIt()
    {
        Puff("Second puff");
        const std::string before = Saved("before-drag.kdoc");
        ASSERT_NE(before.find(Utf16("Second puff")), std::string::npos);
        ASSERT_LT(before.find(Utf16("Border puff")), before.find(Utf16("Second puff")));
        // In the Projects tree: Projects, the workspace, then the two puffs one under the other; the first dropped
        // on the second goes after it.
        session->Drag(120, 142, 120, 160);
        const std::string after = Saved("after-drag.kdoc");
        EXPECT_GT(after.find(Utf16("Border puff")), after.find(Utf16("Second puff")))
            << "the dragged puff did not move after the other";
    }

    static void APerspectiveDragOrbitsTheCamera()
    {
        const std::filesystem::path before = session->folder / "orbit-before.png",
                                    after = session->folder / "orbit-after.png";
        Line("Capture Perspective \"" + before.string() + "\"");
        // Across the Perspective view, the upper right quarter.
        session->Drag(780, 150, 860, 190);
        Line("Capture Perspective \"" + after.string() + "\"");
        const std::string a = DesktopSession::ReadText(before), b = DesktopSession::ReadText(after);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_NE(a, b) << "the view shows the model as before";
    }

    // The window manager's close asks about the document changed since it was last saved; No ends the host.
    static void TheWindowManagersCloseAsksToSaveChangesThenEnds()
    {
        Line("Circle 30 30 0 5");
        const std::string main = session->FindWindow("^Kestrova$");
        ASSERT_FALSE(main.empty());
        ASSERT_TRUE(session->AskToClose(main));
        // The box: a second window of the host's title, over the main one.
        std::string box;
        ASSERT_TRUE(DesktopSession::WaitUntil([&] {
            std::istringstream found(session->Xdo("search --onlyvisible --name '^Kestrova$'"));
            for (std::string window; std::getline(found, window);)
                if (window != main) box = window;
            return !box.empty();
        }));
        const Geometry g = session->GeometryOf(box);
        EXPECT_LT(g.width, 500);
        // "No", the middle of its three buttons along the foot.
        ClickIn(g, g.width / 2, g.height - 23);
        int code = -1;
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session->HostRunning(&code); })) << session->Errors();
        EXPECT_EQ(code, 0) << session->Errors();
    }

    // A host whose display goes away ends, saying so, rather than hang.
    static void AHostWhoseDisplayGoesEndsWithAMessage()
    {
        ASSERT_TRUE(session->StartBareHost()) << DesktopSession::ReadText(session->folder / "bare.err");
        session->EndScreen();
        int code = -1;
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session->BareHostRunning(&code); }));
        EXPECT_EQ(code, 1);
        EXPECT_NE(DesktopSession::ReadText(session->folder / "bare.err").find("connection to the X display was lost"),
                  std::string::npos);
    }
};

// One host on one screen for them all: each case starts from where the one before left the document.
TEST_F(Desktop, APersonDrivesTheHostWithMouseAndKeyboard)
{
    {
        SCOPED_TRACE("TheMenuBarHidesAndShowsTheBrowser");
        Cases::TheMenuBarHidesAndShowsTheBrowser();
    }
    {
        SCOPED_TRACE("ProjectSetupFromTheBrowserMakesTheWorkspaceTyped");
        Cases::ProjectSetupFromTheBrowserMakesTheWorkspaceTyped();
    }
    {
        SCOPED_TRACE("AModalDialogKeepsClicksFromTheBrowser");
        Cases::AModalDialogKeepsClicksFromTheBrowser();
    }
    {
        SCOPED_TRACE("APuffPicksItsBorderInTheTopViewByMouse");
        Cases::APuffPicksItsBorderInTheTopViewByMouse();
    }
    {
        SCOPED_TRACE("ATreeItemDraggedOntoAnotherMovesAfterIt");
        Cases::ATreeItemDraggedOntoAnotherMovesAfterIt();
    }
    {
        SCOPED_TRACE("APerspectiveDragOrbitsTheCamera");
        Cases::APerspectiveDragOrbitsTheCamera();
    }
    {
        SCOPED_TRACE("TheWindowManagersCloseAsksToSaveChangesThenEnds");
        Cases::TheWindowManagersCloseAsksToSaveChangesThenEnds();
    }
    {
        SCOPED_TRACE("AHostWhoseDisplayGoesEndsWithAMessage");
        Cases::AHostWhoseDisplayGoesEndsWithAMessage();
    }
}

} // namespace

#endif
