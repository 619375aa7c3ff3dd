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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_session.h"
#include "ocr_support.h"

#if defined(KESTROVA_REGISTER_PROGRAM) && defined(KESTROVA_PLUGIN_FILE)

namespace {

using kestrova_test::DesktopSession;
using kestrova_test::Geometry;

// Places in the main window, from the top left of its X window (its menu bar, then its client area): the
// browser's tool bar buttons (Project Setup, Create 3D Relief, Puffed Volume Generation, the options) and the
// command line.
constexpr int kSetupButtonX = 21, kReliefButtonX = 60, kPuffButtonX = 90, kOptionsButtonX = 195, kButtonY = 40;
constexpr int kCommandX = 600, kCommandY = 700;
// The menu bar's titles, File, Edit, View and Kestrova, where their pop-ups' left edges are, and the first item
// of Kestrova's, Browser.
constexpr int kFileX = 12, kEditX = 36, kViewX = 62, kMenuX = 120, kMenuY = 10;
constexpr int kPopupLefts[] = {0, 24, 49, 81};
constexpr int kBrowserItemX = 130, kBrowserItemY = 32;
// The Projects tree's rows: Projects, then under it the workspace, its first and its second operation.
constexpr int kTreeX = 120, kProjectsY = 106, kWorkspaceY = 124, kFirstOperationY = 142, kSecondOperationY = 160;
// The browser's tabs, Projects Tree and Vectors Tree.
constexpr int kProjectsTabX = 60, kVectorsTabX = 160, kTabY = 70;
// In the options dialog: its Cancel button. In the puff's sheet, along its foot: Generate and Cancel.
constexpr int kOptionsCancelX = 411, kOptionsCancelY = 303;
constexpr int kGenerateX = 285, kCancelX = 365, kFootAbove = 23;
// In the Project Setup sheet: its length, width and cells per unit, and Generate.
constexpr int kSetupValueX = 126, kLengthY = 81, kWidthY = 114, kResolutionX = 65, kResolutionY = 183;
constexpr int kSetupGenerateX = 204, kSetupGenerateY = 331;
// The progress dialog's Abort, centred below the bar: from the dialog's foot, and the top row of its face (inside
// the default button's frame), which shows the shadow colour while the button is pushed in (raised, it shows the
// light edge).
constexpr int kAbortAbove = 14, kAbortFaceTop = 43, kAbortFaceLeft = 160, kAbortFaceWidth = 60;
constexpr unsigned long kButtonShadow = 0xA0A0A0;
// In the puff's sheet: its height (Maximum).
constexpr int kPuffHeightX = 427, kPuffHeightY = 280;

class Desktop : public ::testing::Test {
protected:
    static void StartSession(bool windowManager)
    {
        session = new DesktopSession;
        std::string reason;
        started = session->Start(&reason, windowManager);
        if (started) {
            mainId = session->FindWindow("^Kestrova$");
            mainWindow = session->GeometryOf(mainId);
            started = !mainId.empty() && Ready();
        }
        if (!started) std::fprintf(stderr, "the desktop did not start: %s\n", reason.c_str());
    }
    static void TearDownTestSuite()
    {
        // Kept when something failed, with what the host printed and the screen it saw.
        session->Finish(::testing::UnitTest::GetInstance()->current_test_suite()->Passed());
        delete session;
        session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << (session != nullptr ? session->Errors() : ""); }

    // A click at a place of the main window.
    static void ClickMain(int x, int y) { session->ClickIn(mainWindow, x, y); }
    static bool TypeUntilAnswered(const std::string& text, const std::string& answer)
    {
        return session->TypeUntilAnswered(mainWindow.x + kCommandX, mainWindow.y + kCommandY, text, answer);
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
    // What `List` prints now.
    static std::string Listed() { return Since(Line("List")); }

    // Replaces the text of the edit at that point of the window: a click, the end, the old text taken back, the
    // new typed. The keys go where the click puts the focus, however soon after it they come.
    static void Retype(const Geometry& window, int x, int y, const std::string& text)
    {
        session->ClickIn(window, x, y);
        session->Xdo("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                     "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        session->Type(text);
    }
    static Geometry WaitForWindow(const std::string& title)
    {
        const Geometry window = session->WaitForWindow(title);
        EXPECT_GT(window.width, 0) << "no window " << title << ": " << session->Errors();
        return window;
    }
    // The X window of the message box the host shows (titled as the main window, over it), waited for.
    static std::string WaitForMessageBox() { return session->WaitForWindowBesides("^Kestrova$", {mainId}); }
    // Clicks one of the three buttons along a Yes, No, Cancel box's foot (0, 1 or 2).
    static void ClickBoxButton(const std::string& box, int button)
    {
        const Geometry g = session->GeometryOf(box);
        session->ClickIn(g, g.width * (1 + 2 * button) / 6, g.height - kFootAbove);
    }
    // Reads the window on the screen by OCR until it holds the words (OCR's tokens); the words still missing.
    static std::vector<std::string> MissingOnScreen(const Geometry& window, const std::string& name,
                                                    const std::set<std::string>& words)
    {
        const std::filesystem::path shown = session->folder / (name + ".png");
        std::vector<std::string> missing;
        session->WaitUntil("the words wanted in " + name + ".png", [&] {
            std::map<std::string, std::string> texts;
            std::string error;
            if (!session->Grab(shown, window, nullptr) || !kestrova_test::OcrRead({shown}, &texts, &error))
                return false;
            missing = kestrova_test::MissingWords(words, kestrova_test::OcrTokens(texts[shown.string()]));
            return missing.empty();
        });
        return missing;
    }
    // The main window's title, once it reads as `wanted`; what it read last otherwise.
    static std::string Title(const std::string& wanted)
    {
        std::string title;
        session->WaitUntil("the main window titled \"" + wanted + "\"", [&] {
            title = session->Xdo("getwindowname " + mainId);
            if (!title.empty() && title.back() == '\n') title.pop_back();
            return title == wanted;
        });
        return title;
    }
    // Which of the menu bar's pop-ups shows once one shows alone at the left edge of a title's (0 File, 1 Edit,
    // 2 View, 3 Kestrova), waiting for `wanted` (-1: none shows); -2 for another or several.
    static int OpenMenu(int wanted)
    {
        int open = -2;
        session->WaitUntil("the menu bar's pop-up " + std::to_string(wanted), [&] {
            std::istringstream found(session->Xdo("search --onlyvisible --class '^#32768$'"));
            std::vector<std::string> popups;
            for (std::string window; std::getline(found, window);)
                if (!window.empty()) popups.push_back(window);
            open = popups.empty() ? -1 : -2;
            if (popups.size() == 1) {
                const int left = session->GeometryOf(popups[0]).x - mainWindow.x;
                for (int i = 0; i < 4; ++i)
                    if (std::abs(left - kPopupLefts[i]) <= 2) open = i;
            }
            return open == wanted;
        });
        return open;
    }
    // A tool bar button of the browser that asks for a picture, then opens a sheet: the file dialog opens with the
    // keyboard in its name, where the picture is typed, and Return in the sheet that follows is its Generate.
    // False when a window did not come or the sheet did not go.
    static bool MadeFromPicture(int buttonX, const std::filesystem::path& picture, const std::string& sheet)
    {
        ClickMain(buttonX, kButtonY);
        if (session->FindWindow("^Open$").empty()) return false;
        session->Type(picture.string());
        session->Key("Return");
        if (session->FindWindow(sheet).empty()) return false;
        session->Key("Return");
        return session->WaitGone(sheet);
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
    // The box of the black (or nearly black) pixels of the screen inside the rectangle: where the project's lattice shows in a view
    // (a square as dark as the curves on it), once the view shows whole. Until the view has drawn again what a
    // window that went left, that area shows white (and black where nothing was drawn yet): nothing is found while
    // a white pixel shows.
    static bool FindDarkBox(const std::vector<unsigned long>& screen, int left, int top, int right, int bottom,
                            Geometry* box)
    {
        int x0 = right, y0 = bottom, x1 = left - 1, y1 = top - 1;
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column) {
                const unsigned long pixel =
                    screen[static_cast<std::size_t>(row) * DesktopSession::kScreenWidth + column] & 0xFFFFFF;
                if (pixel == 0xFFFFFF) return false;
                if ((pixel & 0xF0F0F0) != 0) continue;
                x0 = std::min(x0, column);
                y0 = std::min(y0, row);
                x1 = std::max(x1, column);
                y1 = std::max(y1, row);
            }
        *box = Geometry{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return x1 >= x0;
    }
    // Whether the Projects tree shows its row at `rowY` chosen: the highlight behind its label, where a new
    // operation or workspace shows once it is made (the current one, chosen in the tree).
    static bool TreeRowChosen(int rowY)
    {
        return session->ShowsColour({mainWindow.x + kTreeX - 40, mainWindow.y + rowY - 5, 160, 10},
                                    DesktopSession::kHighlight);
    }
    // Opens the puff's sheet from the browser, names it, picks the border in the Top view by clicking where it
    // shows, and generates it: the tree then lists it at `rowY`.
    static void Puff(const std::string& name, int rowY)
    {
        ClickMain(kPuffButtonX, kButtonY);
        const Geometry sheet = WaitForWindow("Puffing Operation");
        ASSERT_GT(sheet.width, 0);
        Retype(sheet, 143, 130, name);
        // The main window in its frame, with its menu bar, the browser, the views and the first puff's sheet over
        // them, kept with the build once the sheet shows its words.
        if (keepPicture) {
            keepPicture = false;
            const std::vector<std::string> missing = MissingOnScreen(sheet, "puff-sheet", {"boundary", "smoothing"});
            EXPECT_TRUE(missing.empty()) << "the sheet on the screen lacks " << ::testing::PrintToString(missing);
            const std::filesystem::path artefacts(KESTROVA_TEST_ARTEFACTS);
            std::filesystem::create_directories(artefacts);
            EXPECT_TRUE(session->Grab(artefacts / "desktop.png", session->FramedGeometryOf(mainId), nullptr));
        }
        // "Select Borders": the sheet steps aside while the border is picked in a view.
        session->ClickIn(sheet, 436, 186);
        ASSERT_TRUE(session->WaitGone("Puffing Operation"));
        // The Top view, the upper left quarter right of the browser, shows the project (the 60 mm square of its
        // lattice) with the border on it once the area the sheet left has been drawn again: the border's right
        // side, x 56 from y 4 to 26, is clicked half-way along.
        const std::filesystem::path shot = session->folder / "picking.png";
        Geometry project;
        ASSERT_TRUE(session->WaitUntil("the project in the Top view", [&] {
            std::vector<unsigned long> screen;
            return session->Grab(shot, &screen) && FindDarkBox(screen, mainWindow.x + 260, mainWindow.y + 30,
                                                               mainWindow.x + 630, mainWindow.y + 335, &project);
        }));
        session->Click(project.x + project.width * 56 / 60, project.y + project.height - project.height * 15 / 60);
        const Geometry back = WaitForWindow("Puffing Operation");
        ASSERT_GT(back.width, 0);
        session->ClickIn(back, kGenerateX, back.height - kFootAbove);
        ASSERT_TRUE(session->WaitGone("Puffing Operation")) << "the sheet stays after Generate";
        // The puff is made under a modal progress dialog, which shows unless the step is over first: what is typed
        // meanwhile is that dialog's (a space or Return is its Abort). Once the tree lists the puff, the step is
        // over.
        ASSERT_TRUE(session->WaitUntil("the tree to list " + name, [&] { return TreeRowChosen(rowY); }));
        // Typing goes to the command line without a click, wherever the pointer is, at once.
        session->Xdo("mousemove " + std::to_string(DesktopSession::kScreenWidth - 4) + " " +
                     std::to_string(DesktopSession::kScreenHeight - 4));
        const std::size_t from = session->Output().size();
        session->Type("Echo typed after " + name);
        session->Key("Return");
        EXPECT_NE(session->WaitForOutput("typed after " + name + "\n", from), std::string::npos)
            << "typing after the sheet went nowhere";
        // The puff is in the document under the name typed.
        const std::string saved = Saved("puffed.kdoc");
        ASSERT_NE(saved.find(Utf16(name)), std::string::npos) << "no puff named " << name << " in the document";
    }

    // Project Setup from the browser with the values typed, generated, in a new document: returns once the title
    // marks the change, the progress dialog gone (what is typed while it shows is its own: a space is its Abort),
    // and the workspace made (its phantom box listed).
    static void SetUpProject(const std::string& side, const std::string& resolution)
    {
        ClickMain(kSetupButtonX, kButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        Retype(sheet, kSetupValueX, kLengthY, side);
        Retype(sheet, kSetupValueX, kWidthY, side);
        Retype(sheet, kResolutionX, kResolutionY, resolution);
        session->ClickIn(sheet, kSetupGenerateX, kSetupGenerateY);
        ASSERT_TRUE(session->WaitGone(" Project Setup "));
        EXPECT_EQ(Title("*Untitled - Kestrova"), "*Untitled - Kestrova");
        const std::string box = "(0 0 -" + side + ") (" + side + " " + side + " " + side + ")";
        const bool made = Listed().find(box) != std::string::npos;
        if (!made) session->Grab(session->folder / ("setup-" + side + ".png"));
        EXPECT_TRUE(made) << "no workspace " << box << ": setup-" << side << ".png";
    }

    static DesktopSession* session;
    static bool started;
    static std::string mainId;  // the main window's X window
    static Geometry mainWindow; // where it is on the screen
    static bool keepPicture;    // the desktop's picture is to be kept with the build
};

DesktopSession* Desktop::session = nullptr;
bool Desktop::started = false;
std::string Desktop::mainId;
Geometry Desktop::mainWindow;
bool Desktop::keepPicture = false;

// The cases, in the order they run on the one host.
struct Cases : Desktop {
    // Dark pixels in the first row of a pop-up menu: in the check mark's room (its first 16 pixels) and in the
    // label after it; -1 each when the screen could not be read.
    static std::pair<int, int> FirstItemInk(const std::string& popup)
    {
        const Geometry menu = session->GeometryOf(popup);
        const Geometry row{menu.x, menu.y, std::min(menu.width, 80), std::min(menu.height, 20)};
        std::vector<unsigned long> pixels;
        if (row.width <= 16 || !session->Grab(session->folder / "first-item.png", row, &pixels)) return {-1, -1};
        int mark = 0, label = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                const unsigned long p = pixels[static_cast<std::size_t>(y) * row.width + x];
                if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60)
                    ++(x < 16 ? mark : label);
            }
        return {mark, label};
    }

    // The Kestrova menu's Browser hides and shows the browser, and the menu shows it checked while it shows.
    static void TheMenuBarHidesAndShowsTheBrowser()
    {
        for (const char* shown : {"[ ] Browser", "[x] Browser"}) {
            SCOPED_TRACE(shown);
            ClickMain(kMenuX, kMenuY);
            const std::string popup = session->FindPopupMenu();
            ASSERT_FALSE(popup.empty());
            const bool checked = std::string(shown) == "[ ] Browser"; // as it is before this click
            std::pair<int, int> ink;
            session->WaitUntil("the Browser item's check mark as it should be", [&] {
                ink = FirstItemInk(popup);
                return ink.second > 0 && (ink.first > 0) == checked;
            });
            EXPECT_GT(ink.second, 0) << "the menu's first item shows no label";
            EXPECT_EQ(ink.first > 0, checked) << "check mark: " << ink.first << " dark pixels; first-item.png";
            ClickMain(kBrowserItemX, kBrowserItemY);
            const std::size_t from = Line("Menu Kestrova");
            EXPECT_NE(Since(from).find(shown), std::string::npos) << Since(from);
        }
    }

    // With a pop-up of the menu bar open, a click on another title opens that one's, as pointing at it does; Right
    // and Left move to the next and the one before, round the bar; Escape closes; a second click on the title that
    // opened one closes it.
    static void TheMenuBarMovesBetweenItsMenus()
    {
        ClickMain(kFileX, kMenuY);
        EXPECT_EQ(OpenMenu(0), 0);
        ClickMain(kViewX, kMenuY);
        EXPECT_EQ(OpenMenu(2), 2) << "a click on View left File's menu";
        session->Key("Right");
        EXPECT_EQ(OpenMenu(3), 3) << "Right did not move to the Kestrova menu";
        session->Key("Right");
        EXPECT_EQ(OpenMenu(0), 0) << "Right on the last menu did not go round to File's";
        session->Key("Left");
        EXPECT_EQ(OpenMenu(3), 3);
        session->Xdo("mousemove " + std::to_string(mainWindow.x + kEditX) + " " +
                     std::to_string(mainWindow.y + kMenuY));
        EXPECT_EQ(OpenMenu(1), 1) << "pointing at Edit left the menu where it was";
        session->Key("Escape");
        EXPECT_EQ(OpenMenu(-1), -1) << "Escape left a menu open";
        ClickMain(kViewX, kMenuY);
        EXPECT_EQ(OpenMenu(2), 2);
        ClickMain(kViewX, kMenuY);
        EXPECT_EQ(OpenMenu(-1), -1) << "a second click on View left its menu open";
    }

    // Ctrl+S in a new document opens the save dialog with the keyboard in the name: a name typed at once and
    // Return save the document in that file, which the title names from then on, marked while a change is not
    // saved; a new document not yet changed is "Kestrova" alone.
    static void ControlSSavesANewDocumentUnderANameTypedAtOnce()
    {
        EXPECT_EQ(Title("Kestrova"), "Kestrova");
        Line("Line 1 1 0 2 2 0");
        EXPECT_EQ(Title("*Untitled - Kestrova"), "*Untitled - Kestrova");
        ClickMain(kCommandX, kCommandY);
        session->Xdo("key ctrl+s type --delay 2 at-once.kdoc");
        session->Key("Return");
        const std::filesystem::path file = session->folder / "at-once.kdoc";
        EXPECT_TRUE(session->WaitUntil(file.string() + " saved", [&] { return std::filesystem::exists(file); }))
            << "nothing was saved: " << session->Errors();
        EXPECT_EQ(Title("at-once.kdoc - Kestrova"), "at-once.kdoc - Kestrova");
        // Undone, the line is a change not saved; it leaves the document as the cases after it expect it.
        ClickMain(kCommandX, kCommandY);
        session->Key("ctrl+z");
        EXPECT_EQ(Title("*at-once.kdoc - Kestrova"), "*at-once.kdoc - Kestrova");
    }

    static void ProjectSetupFromTheBrowserMakesTheWorkspaceTyped()
    {
        ClickMain(kSetupButtonX, kButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        // Length and width: 60 mm each.
        Retype(sheet, 126, 81, "60");
        Retype(sheet, 126, 114, "60");
        // The sheet shows its controls on the screen: their words read there, once it has painted them.
        const std::vector<std::string> missing = MissingOnScreen(
            sheet, "setup-sheet", {"parameters", "length", "width", "resolution", "generate", "cancel"});
        EXPECT_TRUE(missing.empty()) << "the sheet on the screen lacks " << ::testing::PrintToString(missing);
        session->ClickIn(sheet, 204, 331); // Generate
        ASSERT_TRUE(session->WaitGone(" Project Setup "));
        // Made under a progress dialog that takes what is typed meanwhile (a space is its Abort): made once the tree
        // lists it.
        ASSERT_TRUE(session->WaitUntil("the tree to list the workspace", [] { return TreeRowChosen(kWorkspaceY); }));
        // The workspace's phantom box: 60 x 60 from the origin.
        const std::string listed = Listed();
        EXPECT_NE(listed.find("(0 0 -60) (60 60 60)"), std::string::npos) << listed;
    }

    // The options dialog is modal: a click on the browser behind it opens nothing, and the first click on its
    // Cancel closes it, whatever the window manager did with the click before.
    static void AModalDialogKeepsClicksFromTheBrowser()
    {
        ClickMain(kOptionsButtonX, kButtonY);
        const Geometry dialog = WaitForWindow("^Kestrova Options$");
        ClickMain(kPuffButtonX, kButtonY);
        session->ClickIn(dialog, kOptionsCancelX, kOptionsCancelY);
        ASSERT_TRUE(session->WaitGone("^Kestrova Options$"));
        Line("Echo after the dialog");
        EXPECT_FALSE(session->WindowShows("Puffing Operation"));
    }

    static void APuffPicksItsBorderInTheTopViewByMouse()
    {
        Line("Polyline 44 4 0 56 4 0 56 26 0 44 26 0 44 4 0");
        Line("Zoom extents");
        Puff("Border puff", kFirstOperationY);
        // The border was picked: it is selected now.
        const std::string listed = Listed();
        EXPECT_NE(listed.find("curve (44 4 0) (56 26 0) layer \"Default\" selected"), std::string::npos) << listed;
    }

    static void ATreeItemDraggedOntoAnotherMovesAfterIt()
    {
        Puff("Second puff", kSecondOperationY);
        const std::string before = Saved("before-drag.kdoc");
        ASSERT_NE(before.find(Utf16("Second puff")), std::string::npos);
        ASSERT_LT(before.find(Utf16("Border puff")), before.find(Utf16("Second puff")));
        // In the Projects tree: Projects, the workspace, then the two puffs one under the other; the first dropped
        // on the second goes after it.
        session->Drag(mainWindow.x + kTreeX, mainWindow.y + kFirstOperationY, mainWindow.x + kTreeX,
                      mainWindow.y + kSecondOperationY);
        const std::string after = Saved("after-drag.kdoc");
        EXPECT_GT(after.find(Utf16("Border puff")), after.find(Utf16("Second puff")))
            << "the dragged puff did not move after the other";
    }

    // The operation chosen in the Projects tree, pressed again and dragged, moves as any other does: "Border puff",
    // chosen as the drag before left it, dropped on the workspace goes first under it, and dropped, chosen still, on
    // "Second puff" goes back after it.
    static void TheChosenOperationDraggedByMouseMoves()
    {
        ASSERT_TRUE(
            session->WaitUntil("the puff dragged last chosen", [] { return TreeRowChosen(kSecondOperationY); }));
        session->Drag(mainWindow.x + kTreeX, mainWindow.y + kSecondOperationY, mainWindow.x + kTreeX,
                      mainWindow.y + kWorkspaceY);
        const std::string first = Saved("chosen-first.kdoc");
        EXPECT_LT(first.find(Utf16("Border puff")), first.find(Utf16("Second puff")))
            << "the chosen puff did not move first under the workspace";
        ASSERT_TRUE(session->WaitUntil("the moved puff chosen", [] { return TreeRowChosen(kFirstOperationY); }));
        session->Drag(mainWindow.x + kTreeX, mainWindow.y + kFirstOperationY, mainWindow.x + kTreeX,
                      mainWindow.y + kSecondOperationY);
        const std::string back = Saved("chosen-back.kdoc");
        EXPECT_GT(back.find(Utf16("Border puff")), back.find(Utf16("Second puff")))
            << "the chosen puff did not move after the other";
    }

    // A double click on an operation in the Projects tree opens its sheet, holding its name. (The workspace is
    // chosen first: a click on the operation chosen already edits its name once the double-click time has passed.)
    static void ADoubleClickOnAnOperationOpensItsSheet()
    {
        ClickMain(kTreeX, kWorkspaceY);
        session->Xdo("mousemove " + std::to_string(mainWindow.x + kTreeX) + " " +
                     std::to_string(mainWindow.y + kFirstOperationY) + " click --repeat 2 --delay 80 1");
        const Geometry sheet = WaitForWindow("Puffing Operation");
        if (sheet.width == 0) return;
        const std::vector<std::string> missing = MissingOnScreen(sheet, "edited-puff", {"second", "puff"});
        EXPECT_TRUE(missing.empty()) << "the sheet lacks " << ::testing::PrintToString(missing);
        session->ClickIn(sheet, kCancelX, sheet.height - kFootAbove);
        ASSERT_TRUE(session->WaitGone("Puffing Operation"));
    }

    // Pixels of the screen area not white: text or drawing there; -1 when the screen could not be read.
    static int Ink(const Geometry& area, const std::string& name, unsigned long colour = 0, unsigned long mask = 0)
    {
        std::vector<unsigned long> pixels;
        if (!session->Grab(session->folder / (name + ".png"), area, &pixels)) return -1;
        int ink = 0;
        for (unsigned long p : pixels) {
            p &= 0xFFFFFF;
            ink += mask != 0 ? ((p & mask) == colour) : (p != 0xFFFFFF);
        }
        return ink;
    }
    // The document saved now: how often the operation named `name` is stored in it.
    static long Stored(const std::string& file, const std::string& name)
    {
        const std::string saved = Saved(file), wide = Utf16(name);
        long count = 0;
        for (std::size_t at = saved.find(wide); at != std::string::npos; at = saved.find(wide, at + 1)) ++count;
        return count;
    }

    // Ctrl+X on an operation of the Projects tree, Paste from its project's menu, then Ctrl+Z: the paste is what
    // Ctrl+Z takes back, the cut stays. The tree lists each operation once, as the document saved then stores them,
    // with no row under the one puff left, and the Top view draws the project: a dark square behind its lattice,
    // where only the curves' lines would be dark without it.
    static void ACutPastedFromTheProjectMenuIsUndoneByControlZ()
    {
        // The tree as the drag left it: the workspace, "Second puff", "Border puff". The workspace is chosen first:
        // a click on the operation chosen already would edit its name were the key after it slow to come.
        ClickMain(kTreeX, kWorkspaceY);
        ClickMain(kTreeX, kFirstOperationY);
        session->Key("ctrl+x");
        EXPECT_EQ(Stored("cut.kdoc", "Second puff"), 0);
        session->Click(mainWindow.x + kTreeX, mainWindow.y + kWorkspaceY, 3);
        const std::string popup = session->FindPopupMenu();
        ASSERT_FALSE(popup.empty()) << "the project has no menu";
        // Paste, the fifth of the project menu's six items.
        const Geometry menu = session->GeometryOf(popup);
        session->ClickIn(menu, 30, menu.height * 9 / 12);
        ASSERT_EQ(OpenMenu(-1), -1);
        EXPECT_EQ(Stored("pasted.kdoc", "Second puff"), 1) << "Paste brings it back once";
        session->Key("ctrl+z");
        EXPECT_EQ(Stored("undone.kdoc", "Second puff"), 0) << "Ctrl+Z took the paste back, not the cut";
        EXPECT_EQ(Stored("undone.kdoc", "Border puff"), 1);
        // The tree: a label on the puff's row, none on the row under it.
        const Geometry row{mainWindow.x + kTreeX - 30, mainWindow.y + kFirstOperationY - 6, 120, 12};
        const Geometry under{row.x, mainWindow.y + kSecondOperationY - 6, row.width, row.height};
        EXPECT_GT(Ink(row, "tree-row"), 20) << "tree-row.png";
        EXPECT_EQ(Ink(under, "tree-under"), 0) << "an operation listed twice: tree-under.png";
        // The Top view, the upper left quarter right of the browser, draws the project.
        const Geometry top{mainWindow.x + 260, mainWindow.y + 30, 370, 305};
        int dark = 0;
        session->WaitUntil("the project drawn in the Top view",
                           [&] { return (dark = Ink(top, "top-view", 0x000000, 0xF0F0F0)) > 10000; });
        EXPECT_GT(dark, 10000) << "no project drawn: top-view.png";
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

    // With nothing typed on the command line, where the keyboard is, Ctrl+Z and Delete are the Edit menu's: a line
    // drawn by typing goes with Ctrl+Z, a selected circle with Delete. With text typed, Delete edits the text.
    static void ControlZAndDeleteActOnTheDocumentWithNothingTyped()
    {
        const std::string line = "(80 80 0) (90 90 0)", circle = "(68 68 0) (72 72 0)";
        Line("Line 80 80 0 90 90 0");
        ASSERT_NE(Listed().find(line), std::string::npos);
        ClickMain(kCommandX, kCommandY);
        session->Key("ctrl+z");
        EXPECT_EQ(Listed().find(line), std::string::npos) << "Ctrl+Z left the line drawn";

        Line("Circle 70 70 0 2");
        const std::string listed = Listed();
        const std::size_t at = listed.find(circle);
        ASSERT_NE(at, std::string::npos) << listed;
        const std::size_t lineStart = listed.rfind('\n', at) + 1;
        Line("SelNone");
        Line("Sel " + listed.substr(lineStart, listed.find(' ', lineStart) - lineStart));
        ClickMain(kCommandX, kCommandY);
        session->Type("Echo keptx");
        const std::size_t from = session->Output().size();
        session->Key("Left Delete Return");
        EXPECT_NE(session->WaitForOutput("kept\n", from), std::string::npos) << Since(from);
        EXPECT_NE(Listed().find(circle + " layer \"Default\" selected"), std::string::npos)
            << "Delete with text typed deleted the circle";
        ClickMain(kCommandX, kCommandY);
        session->Key("Delete");
        EXPECT_EQ(Listed().find(circle), std::string::npos) << "Delete left the selected circle";
    }

    // Ctrl+Z and Ctrl+Y undo and redo in the document with the keyboard in the Projects tree after a right click
    // and Escape: on the workspace, whose menu Escape closes, and on Projects (which has no menu). Two lines drawn,
    // each Ctrl+Z takes one back and Ctrl+Y draws the first again: a key lost leaves the second, or neither. (No
    // two right clicks in turn fall on the same row: they would be a double click, which opens the sheet.)
    static void ControlZAndYUndoAndRedoFromTheTreeAfterItsMenus()
    {
        const std::string first = "(81 81 0) (91 91 0)", second = "(82 82 0) (92 92 0)";
        Line("Line 81 81 0 91 91 0");
        Line("Line 82 82 0 92 92 0");
        for (const auto& [row, key] :
             {std::pair{kWorkspaceY, "ctrl+z"}, {kProjectsY, "ctrl+z"}, {kWorkspaceY, "ctrl+y"}}) {
            session->Click(mainWindow.x + kTreeX, mainWindow.y + row, 3);
            if (row == kWorkspaceY) {
                ASSERT_FALSE(session->FindPopupMenu().empty()) << "the workspace has no menu";
            }
            session->Key("Escape");
            ASSERT_EQ(OpenMenu(-1), -1);
            session->Key(key);
        }
        const std::string listed = Listed();
        EXPECT_NE(listed.find(first), std::string::npos) << listed;
        EXPECT_EQ(listed.find(second), std::string::npos) << listed;
    }

    // Writes a picture of a black ring on white, 64 x 32 pixels at 72 to the inch, as a 24-bit BMP: a picture that
    // stores its resolution, so that the tracing's sheet comes with its size filled in.
    static void WriteRingPicture(const std::filesystem::path& file)
    {
        const int width = 64, height = 32, rowBytes = width * 3;
        std::string pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int d2 = (x - 32) * (x - 32) + (y - 16) * (y - 16);
                pixels.append(3, d2 > 64 && d2 < 144 ? '\0' : '\xFF');
            }
        std::string header;
        const auto put = [&header](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        header += "BM";
        put(54 + rowBytes * height, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(rowBytes * height, 4);
        put(2835, 4); // pixels a metre: 72 to the inch
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        std::ofstream(file, std::ios::binary) << header << pixels;
    }

    // A tracing made on the Vectors tab is renamed by keys: a click on its label, chosen as it was made, opens the
    // edit of its name once the double-click time has passed; the name typed there and Return name it, as the
    // document saved then stores it.
    static void ATracingIsRenamedByKeys()
    {
        const std::filesystem::path picture = session->folder / "ring.bmp";
        WriteRingPicture(picture);
        ClickMain(kVectorsTabX, kTabY);
        // The Vectors tab's tool bar: its first button makes a tracing of a picture.
        ASSERT_TRUE(MadeFromPicture(kSetupButtonX, picture, "Vector Operation$")) << session->Errors();
        // Made under a progress dialog that takes what is typed meanwhile: made once the tree lists it, chosen.
        ASSERT_TRUE(
            session->WaitUntil("the Vectors tree to list the tracing", [] { return TreeRowChosen(kWorkspaceY); }));
        const std::string traced = Saved("traced.kdoc");
        ASSERT_NE(traced.find(Utf16("Raster To Vector Operation")), std::string::npos) << "no tracing was made";
        ClickMain(kTreeX, kWorkspaceY);
        // The edit, once it opens over the label, frames it in black, where the row showed no black before.
        const Geometry row{mainWindow.x + kTreeX - 40, mainWindow.y + kWorkspaceY - 9, 160, 18};
        ASSERT_TRUE(session->WaitUntil("the edit of the tracing's name",
                                       [&] { return Ink(row, "tracing-row", 0x000000, 0xF0F0F0) > 100; }));
        session->Type("Cat outline");
        session->Key("Return");
        const std::string renamed = Saved("renamed.kdoc");
        EXPECT_NE(renamed.find(Utf16("Cat outline")), std::string::npos) << "the tracing was not renamed";
        EXPECT_EQ(renamed.find(Utf16("Raster To Vector Operation")), std::string::npos);
        // The Projects tab again, with its tool bar, for the cases after.
        ClickMain(kProjectsTabX, kTabY);
    }

    // Right after the tracing, the puff's "Select Borders": while the pick waits, the Top view still shows the
    // project (the workspace chosen in the Projects tree), and Escape with the pointer over the views ends the pick
    // and brings the sheet back.
    static void APickAfterATracingShowsTheViewsAndEscapeBringsTheSheetBack()
    {
        const Geometry top{mainWindow.x + 260, mainWindow.y + 30, 370, 305};
        const auto projectDrawn = [&](const std::string& name) {
            int dark = 0;
            session->WaitUntil("the project drawn in the Top view: " + name + ".png",
                               [&] { return (dark = Ink(top, name, 0x000000, 0xF0F0F0)) > 10000; });
            return dark;
        };
        // The root first: a click on the workspace chosen already would edit its name.
        ClickMain(kTreeX, kProjectsY);
        ClickMain(kTreeX, kWorkspaceY);
        ASSERT_GT(projectDrawn("before-pick"), 10000) << "no project drawn before the pick";
        ClickMain(kPuffButtonX, kButtonY);
        const Geometry sheet = WaitForWindow("Puffing Operation");
        ASSERT_GT(sheet.width, 0);
        session->ClickIn(sheet, 436, 186);
        ASSERT_TRUE(session->WaitGone("Puffing Operation"));
        EXPECT_GT(projectDrawn("picking"), 10000) << "the views went blank while the pick waits";
        session->Xdo("mousemove " + std::to_string(top.x + top.width / 2) + " " +
                     std::to_string(top.y + top.height / 2));
        session->Key("Escape");
        const Geometry back = WaitForWindow("Puffing Operation");
        ASSERT_GT(back.width, 0) << "Escape over the views left the pick waiting";
        session->ClickIn(back, kCancelX, back.height - kFootAbove);
        ASSERT_TRUE(session->WaitGone("Puffing Operation"));
    }

    // The title's mark follows the plug-in's changes as it follows the host's: in a new document ("Kestrova"),
    // Project Setup marks it ("*Untitled - Kestrova"); Ctrl+S with a name typed takes the mark away; a relief from
    // a picture typed in the file dialog, generated with Return in its sheet, marks it again; saved again, then
    // the Delete key on the relief in the Projects tree (a cut) marks it once more.
    static void TheTitlesMarkFollowsThePlugInsChanges()
    {
        Line("New");
        EXPECT_EQ(Title("Kestrova"), "Kestrova");
        SetUpProject("60", "2");
        ClickMain(kCommandX, kCommandY);
        session->Xdo("key ctrl+s type --delay 2 marks.kdoc");
        session->Key("Return");
        EXPECT_EQ(Title("marks.kdoc - Kestrova"), "marks.kdoc - Kestrova");

        const std::filesystem::path picture = session->folder / "emblem.jpg";
        std::filesystem::copy_file(KESTROVA_TEST_DATA "/../../samples/emblem.jpg", picture,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(MadeFromPicture(kReliefButtonX, picture, " Create 3D Relief")) << session->Errors();
        EXPECT_EQ(Title("*marks.kdoc - Kestrova"), "*marks.kdoc - Kestrova");
        ClickMain(kCommandX, kCommandY);
        session->Key("ctrl+s");
        EXPECT_EQ(Title("marks.kdoc - Kestrova"), "marks.kdoc - Kestrova");
        ASSERT_NE(DesktopSession::ReadText(session->folder / "marks.kdoc").find(Utf16("Relief Operation")),
                  std::string::npos)
            << "no relief was made";

        // The workspace first: a click on the relief, chosen already, would edit its name were the key slow to come.
        ClickMain(kTreeX, kWorkspaceY);
        ClickMain(kTreeX, kFirstOperationY);
        session->Key("Delete");
        EXPECT_EQ(Title("*marks.kdoc - Kestrova"), "*marks.kdoc - Kestrova");
        EXPECT_EQ(Saved("cut.kdoc").find(Utf16("Relief Operation")), std::string::npos) << "the relief was not cut";
    }

    // Presses Abort on the progress dialog that shows, holds it, and lets go once the dialog is known to have
    // taken the press: a dialog whose Abort is held can no longer end by itself, so the moment of the click is the
    // test's, whatever the machine's speed. True once the dialog went after the release.
    static bool AbortTheProgress()
    {
        const std::string progress = session->FindWindow("^Processing...$");
        EXPECT_FALSE(progress.empty()) << "no progress dialog showed";
        if (progress.empty()) return false;
        const Geometry dialog = session->GeometryOf(progress);
        const Geometry abortTop{dialog.x + kAbortFaceLeft, dialog.y + kAbortFaceTop, kAbortFaceWidth, 1};
        EXPECT_FALSE(session->ShowsColour(abortTop, kButtonShadow)) << "Abort shows pushed in before the press";
        session->Xdo("mousemove " + std::to_string(dialog.x + dialog.width / 2) + " " +
                     std::to_string(dialog.y + dialog.height - kAbortAbove) + " mousedown 1");
        // The press is taken: Abort shows pushed in.
        const bool pushed = session->WaitUntil("Abort pushed in", [&] {
            return session->ShowsColour(abortTop, kButtonShadow);
        });
        session->Xdo("mouseup 1");
        EXPECT_TRUE(pushed) << "the dialog did not take the press on Abort";
        return session->WaitUntilHidden(progress, "^Processing...$");
    }

    // Abort on an operation's progress dialog takes the whole change back, at the moment it is clicked: on a
    // project whose steps take a while (150 x 150 mm at 10 cells a millimetre), a new puff aborted is not made, and
    // an Edit of a puff with another height, aborted, leaves the document as it was before the Edit (the same Edit
    // not aborted changes it).
    static void AbortOnAnOperationsProgressTakesTheChangeBack()
    {
        Line("New");
        EXPECT_EQ(Title("Kestrova"), "Kestrova");
        SetUpProject("150", "10");
        // The border, selected before the sheet opens, is the puffs'.
        Line("Circle 75 75 0 40");
        const std::string listed = Listed();
        const std::size_t at = listed.find("curve (35 35 0) (115 115 0)");
        ASSERT_NE(at, std::string::npos) << listed;
        const std::size_t lineStart = listed.rfind('\n', at) + 1;
        const std::string select = "Sel " + listed.substr(lineStart, listed.find(' ', lineStart) - lineStart);
        const auto generate = [&](const std::string& name) {
            Line("SelNone");
            Line(select);
            ClickMain(kPuffButtonX, kButtonY);
            const Geometry sheet = WaitForWindow("Puffing Operation");
            Retype(sheet, 143, 130, name);
            session->ClickIn(sheet, kGenerateX, sheet.height - kFootAbove);
        };
        generate("Aborted puff");
        ASSERT_TRUE(AbortTheProgress()) << "the progress dialog stays after Abort";
        EXPECT_EQ(Saved("aborted.kdoc").find(Utf16("Aborted puff")), std::string::npos) << "the puff was made";

        generate("Kept puff");
        ASSERT_TRUE(session->WaitUntil("the tree to list Kept puff", [] { return TreeRowChosen(kFirstOperationY); }));
        const std::string made = Saved("kept.kdoc");
        ASSERT_NE(made.find(Utf16("Kept puff")), std::string::npos) << "no puff made";
        const auto edit = [&] {
            ClickMain(kTreeX, kWorkspaceY);
            session->Xdo("mousemove " + std::to_string(mainWindow.x + kTreeX) + " " +
                         std::to_string(mainWindow.y + kFirstOperationY) + " click --repeat 2 --delay 80 1");
            const Geometry sheet = WaitForWindow("Puffing Operation");
            // Typed over the height chosen whole: the sheet reads the field at each change, and refuses it empty.
            session->ClickIn(sheet, kPuffHeightX, kPuffHeightY);
            session->Xdo("key End shift+Home");
            session->Type("9");
            session->ClickIn(sheet, kGenerateX, sheet.height - kFootAbove);
        };
        edit();
        ASSERT_TRUE(AbortTheProgress()) << "the progress dialog stays after Abort";
        EXPECT_EQ(Saved("edit-aborted.kdoc"), made) << "the aborted Edit changed the document";
        edit();
        const std::string progress = session->FindWindow("^Processing...$");
        ASSERT_FALSE(progress.empty());
        ASSERT_TRUE(session->WaitUntilHidden(progress, "^Processing...$"));
        EXPECT_NE(Saved("edited.kdoc"), made) << "the Edit changes nothing: the case shows nothing";
        // The document is left new and small for the cases after.
        Line("New");
    }

    // The window manager's close asks about the document changed since it was last saved, in a box that says
    // so; Cancel keeps the host.
    static void TheCloseAsksToSaveChangesAndCancelKeepsTheHost()
    {
        Line("Circle 30 30 0 5");
        ASSERT_TRUE(session->AskToClose(mainId));
        const std::string box = WaitForMessageBox();
        ASSERT_FALSE(box.empty()) << "no question shows";
        const Geometry g = session->GeometryOf(box);
        EXPECT_LT(g.width, 500);
        const std::vector<std::string> missing = MissingOnScreen(g, "question", {"save", "changes", "yes", "cancel"});
        EXPECT_TRUE(missing.empty()) << "the question lacks " << ::testing::PrintToString(missing);
        ClickBoxButton(box, 2); // Cancel
        ASSERT_TRUE(session->WaitUntilHidden(box, "^Kestrova$"));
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
        ASSERT_TRUE(session->WaitUntilHidden(box, "^Kestrova$"));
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
        ASSERT_TRUE(session->WaitUntil(file.string() + " saved again", [&] {
            return DesktopSession::ReadText(file) != before;
        })) << "Ctrl+S did not save";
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
        ASSERT_TRUE(session->AskToClose(mainId));
        const std::string box = WaitForMessageBox();
        ASSERT_FALSE(box.empty());
        ClickBoxButton(box, 0); // Yes
        int code = -1;
        const bool ended = session->WaitUntil("the host to end", [&] { return !session->HostRunning(&code); });
        if (!ended) session->Grab(session->folder / "yes-stays.png");
        ASSERT_TRUE(ended) << "the host runs on after Yes: yes-stays.png; " << session->Errors();
        EXPECT_EQ(code, 0) << session->Errors();
        EXPECT_GT(DesktopSession::ReadText(file).size(), before.size()) << "Yes did not save the change";
        // Nothing the host asked of the display was refused.
        EXPECT_EQ(session->Errors().find("refused"), std::string::npos) << session->Errors();
        EXPECT_EQ(session->Errors().find("X Error"), std::string::npos) << session->Errors();
    }

    // A script given beside the windows runs before they show, and what it changed is not taken for what was
    // saved: the title is marked, and the close asks (No ends the host without saving).
    static void AScriptRunBeforeTheWindowsLeavesItsChangesUnsaved()
    {
        const std::filesystem::path script = session->folder / "first.script";
        std::ofstream(script) << "Circle 10 10 0 5\n";
        const std::string window = session->StartBareHost({"--script", script.string()}, "^\\*Untitled - Kestrova$");
        ASSERT_FALSE(window.empty()) << "no window titled \"*Untitled - Kestrova\" "
                                     << DesktopSession::ReadText(session->folder / "bare.err");
        ASSERT_TRUE(session->AskToClose(window));
        const std::string box = session->WaitForWindowBesides("^Kestrova$", {});
        ASSERT_FALSE(box.empty()) << "the close asked nothing";
        ClickBoxButton(box, 1); // No
        int code = -1;
        ASSERT_TRUE(session->WaitUntil("the second host to end", [&] { return !session->BareHostRunning(&code); }));
        EXPECT_EQ(code, 0) << DesktopSession::ReadText(session->folder / "bare.err");
    }

    // A host whose display goes away ends, saying so, rather than hang.
    static void AHostWhoseDisplayGoesEndsWithAMessage()
    {
        ASSERT_FALSE(session->StartBareHost().empty()) << DesktopSession::ReadText(session->folder / "bare.err");
        session->EndScreen();
        int code = -1;
        ASSERT_TRUE(session->WaitUntil("the second host to end", [&] { return !session->BareHostRunning(&code); }));
        EXPECT_EQ(code, 1);
        EXPECT_NE(DesktopSession::ReadText(session->folder / "bare.err").find("connection to the X display was lost"),
                  std::string::npos);
    }

    // One host on one screen for them all: each case starts from where the one before left the document.
    static void Run(bool keepThePicture)
    {
        keepPicture = keepThePicture;
        kestrova_test::RunInTurn({
            {"ControlSSavesANewDocumentUnderANameTypedAtOnce", ControlSSavesANewDocumentUnderANameTypedAtOnce},
            {"TheMenuBarHidesAndShowsTheBrowser", TheMenuBarHidesAndShowsTheBrowser},
            {"TheMenuBarMovesBetweenItsMenus", TheMenuBarMovesBetweenItsMenus},
            {"ProjectSetupFromTheBrowserMakesTheWorkspaceTyped", ProjectSetupFromTheBrowserMakesTheWorkspaceTyped},
            {"AModalDialogKeepsClicksFromTheBrowser", AModalDialogKeepsClicksFromTheBrowser},
            {"APuffPicksItsBorderInTheTopViewByMouse", APuffPicksItsBorderInTheTopViewByMouse},
            {"ATreeItemDraggedOntoAnotherMovesAfterIt", ATreeItemDraggedOntoAnotherMovesAfterIt},
            {"TheChosenOperationDraggedByMouseMoves", TheChosenOperationDraggedByMouseMoves},
            {"ADoubleClickOnAnOperationOpensItsSheet", ADoubleClickOnAnOperationOpensItsSheet},
            {"ACutPastedFromTheProjectMenuIsUndoneByControlZ", ACutPastedFromTheProjectMenuIsUndoneByControlZ},
            {"APerspectiveDragOrbitsTheCamera", APerspectiveDragOrbitsTheCamera},
            {"ControlZAndDeleteActOnTheDocumentWithNothingTyped", ControlZAndDeleteActOnTheDocumentWithNothingTyped},
            {"ControlZAndYUndoAndRedoFromTheTreeAfterItsMenus", ControlZAndYUndoAndRedoFromTheTreeAfterItsMenus},
            {"ATracingIsRenamedByKeys", ATracingIsRenamedByKeys},
            {"APickAfterATracingShowsTheViewsAndEscapeBringsTheSheetBack",
             APickAfterATracingShowsTheViewsAndEscapeBringsTheSheetBack},
            {"TheTitlesMarkFollowsThePlugInsChanges", TheTitlesMarkFollowsThePlugInsChanges},
            {"AbortOnAnOperationsProgressTakesTheChangeBack", AbortOnAnOperationsProgressTakesTheChangeBack},
            {"TheCloseAsksToSaveChangesAndCancelKeepsTheHost", TheCloseAsksToSaveChangesAndCancelKeepsTheHost},
            {"QuitTypedAfterAChangeAsks", QuitTypedAfterAChangeAsks},
            {"ControlSSavesThroughTheMenu", ControlSSavesThroughTheMenu},
            {"TheCloseAnsweredYesSavesAndEnds", TheCloseAnsweredYesSavesAndEnds},
            {"AScriptRunBeforeTheWindowsLeavesItsChangesUnsaved", AScriptRunBeforeTheWindowsLeavesItsChangesUnsaved},
            {"AHostWhoseDisplayGoesEndsWithAMessage", AHostWhoseDisplayGoesEndsWithAMessage},
        });
    }
};

// The screen alone: no window manager, the windows where they put themselves.
class BareScreen : public Desktop {
protected:
    static void SetUpTestSuite() { StartSession(false); }
};

TEST_F(BareScreen, APersonDrivesTheHostWithMouseAndKeyboard) { Cases::Run(false); }

// Under openbox, which frames the windows, places the dialogs over their owners and stacks them.
class UnderAWindowManager : public Desktop {
protected:
    static void SetUpTestSuite() { StartSession(true); }
};

TEST_F(UnderAWindowManager, TheSheetsAreDialogsOfTheMainWindowPlacedOverIt)
{
    ClickMain(kSetupButtonX, kButtonY);
    const std::string sheet = session->FindWindow(" Project Setup ");
    ASSERT_FALSE(sheet.empty()) << session->Errors();
    EXPECT_EQ(session->TransientFor(sheet), mainId);
    EXPECT_EQ(session->WindowType(sheet), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(session->WindowType(mainId), "_NET_WM_WINDOW_TYPE_NORMAL");
    // Placed by the window manager over the middle of the main window, not where the sheet put itself.
    const Geometry g = session->GeometryOf(sheet);
    const int middleX = g.x + g.width / 2 - (mainWindow.x + mainWindow.width / 2);
    const int middleY = g.y + g.height / 2 - (mainWindow.y + mainWindow.height / 2);
    EXPECT_LT(std::abs(middleX), 40) << g.x << "," << g.y;
    EXPECT_LT(std::abs(middleY), 40) << g.x << "," << g.y;
    session->ClickIn(g, 285, 331); // Cancel
    ASSERT_TRUE(session->WaitGone(" Project Setup "));
}

// The picture of the desktop kept with the build (the README's) is this one's, framed as most desktops frame.
TEST_F(UnderAWindowManager, APersonDrivesTheHostWithMouseAndKeyboard) { Cases::Run(true); }

} // namespace

#endif
