// The host on a desktop, driven as a person drives it: real X input from
// xdotool on a private Xvfb screen, into one kestrova-host started as a
// launcher starts it, with the plug-in, shared by the cases below, which run
// in order. Each reads its outcome back from the document (a typed `List`, a
// saved file) or from what shows, and waits for conditions, never for time.
// The whole run is made twice: on a bare screen, where the windows are where
// they put themselves, and under a window manager (openbox), which frames and
// places them.
//
// Places are the windows' own, relative to the insides of their X windows,
// found through their titles: the main window's menu bar, browser, views and
// command line, and the dialogs' controls where their templates put them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <type_traits>

#include "desktop_session.h"
#include "ocr_support.h"

#if defined(KESTROVA_REGISTER_PROGRAM) && defined(KESTROVA_PLUGIN_FILE)

namespace {

using kestrova_test::DesktopSession;
using kestrova_test::Geometry;

// Places in the main window, from the top left of its X window (its menu bar, then its client area): the
// browser's tool bar buttons (Project Setup, Puffed Volume Generation) and the command line.
constexpr int kSetupButtonX = 21, kSetupButtonY = 40;
constexpr int kPuffButtonX = 90, kPuffButtonY = 40;
constexpr int kCommandX = 600, kCommandY = 700;
// The Kestrova pop-up of the menu bar, after File, Edit and View, and its first item, Browser.
constexpr int kMenuX = 120, kMenuY = 10;
constexpr int kBrowserItemX = 130, kBrowserItemY = 32;

class Desktop : public ::testing::Test {
protected:
    static void StartSession(bool windowManager)
    {
        session = new DesktopSession;
        std::string reason;
        started = session->Start(&reason, windowManager);
        if (started) {
            const std::string window = session->FindWindow("^Kestrova$");
            mainWindow = session->GeometryOf(window);
            started = !window.empty() && Ready();
        }
        if (!started) std::fprintf(stderr, "the desktop did not start: %s\n", reason.c_str());
    }
    static void TearDownTestSuite()
    {
        session->Stop();
        // Kept when something failed, with what the host printed and the screen it saw.
        std::error_code ignored;
        if (::testing::UnitTest::GetInstance()->current_test_suite()->Passed())
            std::filesystem::remove_all(session->folder, ignored);
        else
            std::fprintf(stderr, "the desktop session is kept in %s\n", session->folder.c_str());
        delete session;
        session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << (session != nullptr ? session->Errors() : ""); }

    // A click at a place of the main window.
    static void ClickMain(int x, int y) { session->Click(mainWindow.x + x, mainWindow.y + y); }

    // Types the line into the command line, again every two seconds until `answer` follows in the printed text:
    // typing is lost while the main window takes no input (a splash shows, a dialog is closing); true once
    // answered.
    static bool TypeUntilAnswered(const std::string& text, const std::string& answer)
    {
        return DesktopSession::WaitUntil([&] {
            const std::size_t from = session->Output().size();
            ClickMain(kCommandX, kCommandY);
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
    // The X window of the message box the host shows (titled as the main window, over it), waited for.
    static std::string WaitForMessageBox()
    {
        const std::string main = session->FindWindow("^Kestrova$");
        std::string box;
        DesktopSession::WaitUntil([&] {
            std::istringstream found(session->Xdo("search --onlyvisible --name '^Kestrova$'"));
            for (std::string window; std::getline(found, window);)
                if (window != main) box = window;
            return !box.empty();
        });
        return box;
    }
    static bool BoxGone(const std::string& box)
    {
        std::istringstream found(session->Xdo("search --onlyvisible --name '^Kestrova$'"));
        for (std::string window; std::getline(found, window);)
            if (window == box) return false;
        return true;
    }
    // Clicks one of the three buttons along a Yes, No, Cancel box's foot (0, 1 or 2).
    static void ClickBoxButton(const std::string& box, int button)
    {
        const Geometry g = session->GeometryOf(box);
        ClickIn(g, g.width * (1 + 2 * button) / 6, g.height - 23);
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
        ClickMain(kPuffButtonX, kPuffButtonY);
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
            return session->Grab(shot, &screen) && FindCurvePixel(screen, mainWindow.x + 260, mainWindow.y + 30,
                                                                  mainWindow.x + 630, mainWindow.y + 335, &x, &y);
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
    static Geometry mainWindow; // the main window's X window on the screen
    static bool keepPicture;    // the desktop's picture is kept with the build
};

DesktopSession* Desktop::session = nullptr;
bool Desktop::started = false;
Geometry Desktop::mainWindow;
bool Desktop::keepPicture = false;

// The cases, in the order they run on the one host.
struct Cases : Desktop {
    static void TheMenuBarHidesAndShowsTheBrowser()
    {
        for (const char* shown : {"[ ] Browser", "[x] Browser"}) {
            SCOPED_TRACE(shown);
            ClickMain(kMenuX, kMenuY);
            ASSERT_FALSE(session->FindPopupMenu().empty());
            ClickMain(kBrowserItemX, kBrowserItemY);
            const std::size_t from = Line("Menu Kestrova");
            EXPECT_NE(Since(from).find(shown), std::string::npos) << Since(from);
        }
    }

    static void ProjectSetupFromTheBrowserMakesTheWorkspaceTyped()
    {
        ClickMain(kSetupButtonX, kSetupButtonY);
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
        if (keepPicture) {
            const std::filesystem::path artefacts(KESTROVA_TEST_ARTEFACTS);
            std::filesystem::create_directories(artefacts);
            EXPECT_TRUE(session->Grab(artefacts / "desktop.png"));
        }
        ClickIn(sheet, 204, 331); // Generate
        ASSERT_TRUE(WaitGone(" Project Setup "));
        // The workspace's phantom box: 60 x 60 from the origin.
        const std::size_t from = Line("List");
        EXPECT_NE(Since(from).find("(0 0 -60) (60 60 60)"), std::string::npos) << Since(from);
    }

    static void AModalDialogKeepsClicksFromTheBrowser()
    {
        ClickMain(kSetupButtonX, kSetupButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        // The browser's puff button, under the sheet's owner: nothing opens.
        ClickMain(kPuffButtonX, kPuffButtonY);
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
        session->Drag(mainWindow.x + 120, mainWindow.y + 142, mainWindow.x + 120, mainWindow.y + 160);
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
        session->Drag(mainWindow.x + 780, mainWindow.y + 150, mainWindow.x + 860, mainWindow.y + 190);
        Line("Capture Perspective \"" + after.string() + "\"");
        const std::string a = DesktopSession::ReadText(before), b = DesktopSession::ReadText(after);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_NE(a, b) << "the view shows the model as before";
    }

    // The window manager's close asks about the document changed since it was last saved, in a box that says
    // so; Cancel keeps the host.
    static void TheCloseAsksToSaveChangesAndCancelKeepsTheHost()
    {
        Line("Circle 30 30 0 5");
        const std::string main = session->FindWindow("^Kestrova$");
        ASSERT_FALSE(main.empty());
        ASSERT_TRUE(session->AskToClose(main));
        const std::string box = WaitForMessageBox();
        ASSERT_FALSE(box.empty()) << "no question shows";
        const Geometry g = session->GeometryOf(box);
        EXPECT_LT(g.width, 500);
        const std::filesystem::path shown = session->folder / "question.png";
        std::vector<std::string> missing;
        EXPECT_TRUE(DesktopSession::WaitUntil([&] {
            std::map<std::string, std::string> texts;
            std::string error;
            if (!session->Grab(shown, g, nullptr) || !kestrova_test::OcrRead({shown}, &texts, &error)) return false;
            missing = kestrova_test::MissingWords({"save", "changes", "yes", "cancel"},
                                                  kestrova_test::OcrTokens(texts[shown.string()]));
            return missing.empty();
        })) << "the question lacks "
            << ::testing::PrintToString(missing);
        ClickBoxButton(box, 2); // Cancel
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session->WindowShows("^Kestrova$") || BoxGone(box); }));
        const std::size_t from = Line("Echo still here");
        EXPECT_NE(Since(from).find("still here"), std::string::npos);
        EXPECT_TRUE(session->HostRunning());
    }

    // Quit typed after a change asks as the close does; Cancel keeps the host.
    static void QuitTypedAfterAChangeAsks()
    {
        ClickMain(kCommandX, kCommandY);
        session->Type("Quit");
        session->Key("Return");
        const std::string box = WaitForMessageBox();
        ASSERT_FALSE(box.empty()) << "Quit ended the host without a question: " << session->Errors();
        ClickBoxButton(box, 2); // Cancel
        const std::size_t from = Line("Echo kept");
        EXPECT_NE(Since(from).find("kept"), std::string::npos);
        EXPECT_TRUE(session->HostRunning());
    }

    // Ctrl+S chooses Save from the menu, with the keyboard in the command line: the document's file is written.
    static void ControlSSavesThroughTheMenu()
    {
        const std::filesystem::path file = session->folder / "keys.kdoc";
        Line("SaveAs \"" + file.string() + "\"");
        const std::string before = DesktopSession::ReadText(file);
        ASSERT_FALSE(before.empty());
        Line("Circle 10 10 0 2");
        ClickMain(kCommandX, kCommandY);
        session->Key("ctrl+s");
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return DesktopSession::ReadText(file) != before; }))
            << "Ctrl+S did not save";
        EXPECT_GT(DesktopSession::ReadText(file).size(), before.size());
        const std::size_t from = Line("Echo saved");
        EXPECT_NE(Since(from).find("saved"), std::string::npos);
    }

    // With a change, the close asks again; Yes saves to the document's file, and the host ends.
    static void TheCloseAnsweredYesSavesAndEnds()
    {
        const std::filesystem::path file = session->folder / "keys.kdoc";
        const std::string before = DesktopSession::ReadText(file);
        Line("Circle 40 40 0 3");
        const std::string main = session->FindWindow("^Kestrova$");
        ASSERT_TRUE(session->AskToClose(main));
        const std::string box = WaitForMessageBox();
        ASSERT_FALSE(box.empty());
        ClickBoxButton(box, 0); // Yes
        int code = -1;
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session->HostRunning(&code); })) << session->Errors();
        EXPECT_EQ(code, 0) << session->Errors();
        EXPECT_GT(DesktopSession::ReadText(file).size(), before.size()) << "Yes did not save the change";
        // Nothing the host asked of the display was refused.
        EXPECT_EQ(session->Errors().find("refused"), std::string::npos) << session->Errors();
        EXPECT_EQ(session->Errors().find("X Error"), std::string::npos) << session->Errors();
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

    // One host on one screen for them all: each case starts from where the one before left the document. On the
    // bare screen all of them; under the window manager those a person meets first (the disabled owner's clicks,
    // the picking of a border in a view, the tree's drag and the orbit run on the bare screen only).
    static void Run(bool bareScreen)
    {
        keepPicture = bareScreen;
        const std::set<std::string> bareOnly = {
            "AModalDialogKeepsClicksFromTheBrowser", "APuffPicksItsBorderInTheTopViewByMouse",
            "ATreeItemDraggedOntoAnotherMovesAfterIt", "APerspectiveDragOrbitsTheCamera"};
        const std::pair<const char*, void (*)()> steps[] = {
            {"TheMenuBarHidesAndShowsTheBrowser", TheMenuBarHidesAndShowsTheBrowser},
            {"ProjectSetupFromTheBrowserMakesTheWorkspaceTyped", ProjectSetupFromTheBrowserMakesTheWorkspaceTyped},
            {"AModalDialogKeepsClicksFromTheBrowser", AModalDialogKeepsClicksFromTheBrowser},
            {"APuffPicksItsBorderInTheTopViewByMouse", APuffPicksItsBorderInTheTopViewByMouse},
            {"ATreeItemDraggedOntoAnotherMovesAfterIt", ATreeItemDraggedOntoAnotherMovesAfterIt},
            {"APerspectiveDragOrbitsTheCamera", APerspectiveDragOrbitsTheCamera},
            {"TheCloseAsksToSaveChangesAndCancelKeepsTheHost", TheCloseAsksToSaveChangesAndCancelKeepsTheHost},
            {"QuitTypedAfterAChangeAsks", QuitTypedAfterAChangeAsks},
            {"ControlSSavesThroughTheMenu", ControlSSavesThroughTheMenu},
            {"TheCloseAnsweredYesSavesAndEnds", TheCloseAnsweredYesSavesAndEnds},
            {"AHostWhoseDisplayGoesEndsWithAMessage", AHostWhoseDisplayGoesEndsWithAMessage},
        };
        for (const auto& [name, step] : steps) {
            if (!bareScreen && bareOnly.count(name) > 0) continue;
            SCOPED_TRACE(name);
            step();
        }
    }
};

// The screen alone: no window manager, the windows where they put themselves.
class BareScreen : public Desktop {
protected:
    static void SetUpTestSuite() { StartSession(false); }
};

TEST_F(BareScreen, APersonDrivesTheHostWithMouseAndKeyboard) { Cases::Run(true); }

// Under openbox, which frames the windows, places the dialogs over their owners and stacks them.
class UnderAWindowManager : public Desktop {
protected:
    static void SetUpTestSuite() { StartSession(true); }
};

TEST_F(UnderAWindowManager, TheSheetsAreDialogsOfTheMainWindowPlacedOverIt)
{
    const std::string main = session->FindWindow("^Kestrova$");
    ClickMain(kSetupButtonX, kSetupButtonY);
    const std::string sheet = session->FindWindow(" Project Setup ");
    ASSERT_FALSE(sheet.empty()) << session->Errors();
    EXPECT_EQ(session->TransientFor(sheet), main);
    EXPECT_EQ(session->WindowType(sheet), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(session->WindowType(main), "_NET_WM_WINDOW_TYPE_NORMAL");
    // Placed by the window manager over the middle of the main window, not where the sheet put itself.
    const Geometry g = session->GeometryOf(sheet);
    const int middleX = g.x + g.width / 2 - (mainWindow.x + mainWindow.width / 2);
    const int middleY = g.y + g.height / 2 - (mainWindow.y + mainWindow.height / 2);
    EXPECT_LT(std::abs(middleX), 40) << g.x << "," << g.y;
    EXPECT_LT(std::abs(middleY), 40) << g.x << "," << g.y;
    ClickIn(g, 285, 331); // Cancel
    ASSERT_TRUE(WaitGone(" Project Setup "));
}

TEST_F(UnderAWindowManager, APersonDrivesTheHostWithMouseAndKeyboard) { Cases::Run(false); }

} // namespace

#endif
