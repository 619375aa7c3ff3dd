// The controls of the host's desktop as a person uses them, with real X input
// from xdotool on a private Xvfb screen, into one kestrova-host started as a
// launcher starts it, with the plug-in, shared by the cases below, which run
// in order, once on a bare screen and once under a window manager: the file
// dialog's double clicks and Up, the relief sheet's nested tabs picked by a
// click and by the keys, its name edit's selection by Shift, by Ctrl+A and by
// a double click, with undo, and the command line's editing keys and its copy
// and paste with other programs through the display's clipboard. Outcomes are
// read back from what shows (OCR of the window on the screen) or from what the
// host prints, waiting for conditions, never for time.
//
// Places are the windows' own, found through their X windows' titles and
// geometry wherever they stand (where they put themselves, or where the
// window manager placed them): points inside them are their client areas'.

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop_session.h"
#include "ocr_support.h"

#if defined(KESTROVA_REGISTER_PROGRAM) && defined(KESTROVA_PLUGIN_FILE)

namespace {

using kestrova_test::DesktopSession;
using kestrova_test::Geometry;

// The browser's tool bar buttons (Project Setup, Create 3D Relief) and the command line, in the main window.
constexpr int kSetupButtonX = 21, kReliefButtonX = 60, kButtonY = 40;
constexpr int kCommandX = 600, kCommandY = 700;
// The Projects tree's row of the workspace, under "Projects".
constexpr int kWorkspaceRowX = 120, kWorkspaceRowY = 124;

// In the open dialog: its list's first two entries (16 pixels each) and Up, beside the folder's path.
constexpr int kEntryX = 60, kFirstEntryY = 54;
constexpr int kUpX = 499, kUpY = 26;

// In the relief sheet: the name edit, and the nested sheet's two tabs under the pictures.
constexpr int kNameX = 200, kNameY = 86;
constexpr int kImageTabX = 49, kParameterTabX = 128, kTabY = 419;

// Another program on the screen's clipboard: it reads the CLIPBOARD selection, or owns it with a text it gives
// to whoever asks, from a thread of its own, until it goes.
class ClipboardPeer {
public:
    explicit ClipboardPeer(const DesktopSession& session)
        : m_session(session), m_display(XOpenDisplay(session.DisplayName().c_str()))
    {
        if (m_display == nullptr) return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_property = XInternAtom(m_display, "PEER_CLIPBOARD", False);
    }
    ~ClipboardPeer()
    {
        m_stop = true;
        if (m_server.joinable()) m_server.join();
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    ClipboardPeer(const ClipboardPeer&) = delete;
    ClipboardPeer& operator=(const ClipboardPeer&) = delete;

    // The selection's text as its owner gives it as UTF-8; empty when none came within the ceiling.
    std::string Read()
    {
        if (m_display == nullptr) return "";
        XConvertSelection(m_display, m_clipboard, m_utf8, m_property, m_window, CurrentTime);
        XFlush(m_display);
        std::string text;
        m_session.WaitUntil("the clipboard's owner to answer", [&] {
            XEvent event;
            if (!XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event)) return false;
            if (event.xselection.property == None) return true;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_window, m_property, 0, 4096, True, AnyPropertyType, &type, &format,
                                   &items, &after, &data) == Success &&
                data != nullptr && format == 8)
                text.assign(reinterpret_cast<const char*>(data), items);
            if (data != nullptr) XFree(data);
            return true;
        });
        return text;
    }
    // Owns the selection with the text (UTF-8) and answers requests for it until the peer goes.
    bool Own(const std::string& text)
    {
        if (m_display == nullptr) return false;
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        if (XGetSelectionOwner(m_display, m_clipboard) != m_window) return false;
        XFlush(m_display);
        m_server = std::thread([this, text] {
            while (!m_stop) {
                while (XPending(m_display) > 0) {
                    XEvent event;
                    XNextEvent(m_display, &event);
                    if (event.type == SelectionRequest) Answer(event.xselectionrequest, text);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        return true;
    }

private:
    void Answer(const XSelectionRequestEvent& request, const std::string& text)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        if (request.target == m_utf8) {
            XChangeProperty(m_display, request.requestor, request.property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            reply.property = request.property;
        } else if (request.target == m_targets) {
            const Atom offered[] = {m_targets, m_utf8};
            XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.property = request.property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    const DesktopSession& m_session;
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_property = 0;
    std::thread m_server;
    std::atomic<bool> m_stop{false};
};

class DesktopControls : public ::testing::Test {
protected:
    static void StartSession(bool windowManager)
    {
        session = new DesktopSession;
        std::string reason;
        started = session->Start(&reason, windowManager);
        if (started) {
            mainWindow = session->WaitForWindow("^Kestrova$");
            // The pictures' folder, in the folder the host started in (the open dialog's first): a folder inside
            // it holds the only picture.
            std::filesystem::create_directories(session->folder / "album" / "inner");
            std::filesystem::copy_file(KESTROVA_TEST_DATA "/../../samples/emblem.jpg",
                                       session->folder / "album" / "inner" / "emblem.jpg");
            started = TypeUntilAnswered("Menu Kestrova", "[x] Browser");
        }
        if (!started) std::fprintf(stderr, "the desktop did not start: %s\n", reason.c_str());
    }
    static void TearDownTestSuite()
    {
        session->Finish(::testing::UnitTest::GetInstance()->current_test_suite()->Passed());
        delete session;
        session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << session->Errors(); }

    static bool TypeUntilAnswered(const std::string& text, const std::string& answer)
    {
        return session->TypeUntilAnswered(mainWindow.x + kCommandX, mainWindow.y + kCommandY, text, answer);
    }
    static Geometry WaitForWindow(const std::string& title)
    {
        const Geometry window = session->WaitForWindow(title);
        EXPECT_GT(window.width, 0) << "no window " << title << ": " << session->Errors();
        return window;
    }
    static bool WaitGone(const std::string& title) { return session->WaitGone(title); }
    static void ClickIn(const Geometry& window, int x, int y) { session->ClickIn(window, x, y); }
    static void DoubleClickIn(const Geometry& window, int x, int y)
    {
        session->Xdo("mousemove " + std::to_string(window.x + x) + " " + std::to_string(window.y + y) +
                     " click --repeat 2 --delay 80 1");
    }
    // Waits until the window on the screen reads as `wanted` says (given the folded OCR stream); true once it
    // does. What it read last goes to `read`.
    static bool WaitUntilReads(const Geometry& window, const std::string& name,
                               const std::function<bool(const std::string&)>& wanted, std::string* read)
    {
        const std::filesystem::path shot = session->folder / (name + ".png");
        return session->WaitUntil("the words wanted in " + name + ".png", [&] {
            std::map<std::string, std::string> texts;
            std::string error;
            if (!session->Grab(shot, window, nullptr) || !kestrova_test::OcrRead({shot}, &texts, &error)) return false;
            *read = texts[shot.string()];
            return wanted(kestrova_test::FoldedOcrStream(*read));
        });
    }
    static bool Has(const std::string& stream, const std::string& words)
    {
        return kestrova_test::ReadInOrder(stream, kestrova_test::FoldedWords(words));
    }

    static DesktopSession* session;
    static bool started;
    static Geometry mainWindow; // the main window's X window on the screen
};

DesktopSession* DesktopControls::session = nullptr;
bool DesktopControls::started = false;
Geometry DesktopControls::mainWindow;

struct Cases : DesktopControls {
    // A workspace first: the relief sheet opens only on one.
    static void AWorkspaceIsSetUp()
    {
        ClickIn(mainWindow, kSetupButtonX, kButtonY);
        const Geometry sheet = WaitForWindow(" Project Setup ");
        ClickIn(sheet, 204, 331); // Generate
        ASSERT_TRUE(WaitGone(" Project Setup "));
        // Made under a progress dialog that takes what is typed meanwhile (a space is its Abort): made once the
        // Projects tree lists it, chosen.
        ASSERT_TRUE(session->WaitUntil("the tree to list the workspace", [] {
            return session->ShowsColour({mainWindow.x + kWorkspaceRowX - 40, mainWindow.y + kWorkspaceRowY - 5, 160, 10},
                                        DesktopSession::kHighlight);
        }));
    }

    // The open dialog starts in the host's folder: a double click on "album" opens it, one on "inner" too; Up goes
    // back to "album"; "inner" again, and a double click on its picture chooses it, as Open does: the relief
    // sheet opens on it.
    static void TheFileDialogOpensFoldersAndChoosesAPictureByDoubleClick()
    {
        // Pressed once: the setup before has ended (the command line answered), so the main window takes the click.
        // (A press repeated until the dialog shows may land on the dialog that came meanwhile, on its controls.)
        ClickIn(mainWindow, kReliefButtonX, kButtonY);
        const Geometry dialog = WaitForWindow("^Open$");
        ASSERT_GT(dialog.width, 0);
        std::string read;
        const auto listsThePicture = [](const std::string& stream) { return Has(stream, "emblem jpg"); };
        const auto listsTheFolder = [](const std::string& stream) {
            return Has(stream, "inner") && !Has(stream, "emblem");
        };
        DoubleClickIn(dialog, kEntryX, kFirstEntryY); // album
        EXPECT_TRUE(WaitUntilReads(dialog, "album", listsTheFolder, &read)) << read;
        DoubleClickIn(dialog, kEntryX, kFirstEntryY); // inner
        EXPECT_TRUE(WaitUntilReads(dialog, "inner", listsThePicture, &read)) << read;
        ClickIn(dialog, kUpX, kUpY);
        EXPECT_TRUE(WaitUntilReads(dialog, "up", listsTheFolder, &read)) << read;
        DoubleClickIn(dialog, kEntryX, kFirstEntryY); // inner again
        EXPECT_TRUE(WaitUntilReads(dialog, "inner-again", listsThePicture, &read)) << read;
        DoubleClickIn(dialog, kEntryX, kFirstEntryY); // emblem.jpg
        ASSERT_TRUE(WaitGone("^Open$"));
        WaitForWindow(" Create 3D Relief");
    }

    // The nested sheet under the pictures: a click on "Parameter Edits" shows its page; with the keyboard on the
    // tabs, Ctrl+Tab goes back to "Image Edits" and the right arrow forward again.
    static void TheReliefSheetsNestedTabsChangeByClickAndKeys()
    {
        const Geometry sheet = WaitForWindow(" Create 3D Relief");
        std::string read;
        const auto parameters = [](const std::string& stream) {
            return Has(stream, "Relief Height") && Has(stream, "Insertion Point") && !Has(stream, "Gray Scale Value");
        };
        const auto image = [](const std::string& stream) {
            return Has(stream, "Gray Scale Value") && !Has(stream, "Relief Height");
        };
        ClickIn(sheet, kParameterTabX, kTabY);
        EXPECT_TRUE(WaitUntilReads(sheet, "parameter-edits", parameters, &read)) << read;
        session->Key("ctrl+Tab");
        EXPECT_TRUE(WaitUntilReads(sheet, "image-edits", image, &read)) << read;
        session->Key("Right");
        EXPECT_TRUE(WaitUntilReads(sheet, "parameter-edits-again", parameters, &read)) << read;
        ClickIn(sheet, kImageTabX, kTabY);
        EXPECT_TRUE(WaitUntilReads(sheet, "image-edits-again", image, &read)) << read;
    }

    // The name edit, "Relief Operation": End, Shift+Home and a word put the word in its place; Ctrl+A and a word
    // too; Ctrl+Z brings the word before back; a double click on a word and typing replace that word.
    static void TheNameEditSelectsByShiftCtrlAAndDoubleClick()
    {
        const Geometry sheet = WaitForWindow(" Create 3D Relief");
        std::string read;
        ClickIn(sheet, kNameX, kNameY);
        session->Key("End shift+Home");
        session->Type("Sculpted");
        EXPECT_TRUE(WaitUntilReads(
            sheet, "name-shift-home",
            [](const std::string& stream) { return Has(stream, "Sculpted") && !Has(stream, "Relief"); }, &read))
            << read;
        session->Key("ctrl+a");
        session->Type("Carved");
        EXPECT_TRUE(WaitUntilReads(
            sheet, "name-ctrl-a",
            [](const std::string& stream) { return Has(stream, "Carved") && !Has(stream, "Sculpted"); }, &read))
            << read;
        // The text undone comes back selected; End shows it plain, as OCR reads it.
        session->Key("ctrl+z End");
        EXPECT_TRUE(WaitUntilReads(
            sheet, "name-undo",
            [](const std::string& stream) { return Has(stream, "Sculpted") && !Has(stream, "Carved"); }, &read))
            << read;
        session->Key("End");
        session->Type(" panel");
        DoubleClickIn(sheet, kNameX - 60, kNameY); // on "Sculpted"
        session->Type("Deep");
        EXPECT_TRUE(WaitUntilReads(
            sheet, "name-double-click",
            [](const std::string& stream) { return Has(stream, "Deep panel") && !Has(stream, "Sculpted"); }, &read))
            << read;
        ClickIn(sheet, sheet.width - 130, sheet.height - 23); // Cancel
        ASSERT_TRUE(WaitGone(" Create 3D Relief"));
    }

    // The command line: Shift with the arrows selects what the next typing replaces; Ctrl+Z undoes typing and
    // types no "z".
    static void TheCommandLineEditsWithTheSameKeys()
    {
        ASSERT_TRUE(TypeUntilAnswered("Echo ready", "ready\n"));
        const std::size_t from = session->Output().size();
        session->Type("Echo first");
        session->Key("ctrl+z");
        session->Type("Echo secxx");
        session->Key("shift+Left shift+Left");
        session->Type("ond");
        session->Key("Return");
        ASSERT_NE(session->WaitForOutput("second\n", from), std::string::npos) << session->Output().substr(from);
        const std::string printed = session->Output().substr(from);
        EXPECT_EQ(printed.find("first"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("z"), std::string::npos) << printed;
    }

    // Text copied in the command line is the display's clipboard: another program reads it. Text another
    // program copied is what Ctrl+V pastes.
    static void TheCommandLineCopiesToAndPastesFromOtherPrograms()
    {
        ASSERT_TRUE(TypeUntilAnswered("Echo ready", "ready\n"));
        session->Type("Echo copied out");
        session->Key("ctrl+a ctrl+c");
        ClipboardPeer reader(*session);
        std::string copied;
        EXPECT_TRUE(session->WaitUntil("\"Echo copied out\" in the clipboard",
                                       [&] { return (copied = reader.Read()) == "Echo copied out"; }))
            << copied;
        session->Key("Escape");
        ClipboardPeer other(*session);
        ASSERT_TRUE(other.Own("Echo pasted in"));
        const std::size_t from = session->Output().size();
        session->Key("ctrl+v Return");
        EXPECT_NE(session->WaitForOutput("pasted in\n", from), std::string::npos) << session->Output().substr(from);
    }

    // All of them in turn, on the one host.
    static void Run()
    {
        kestrova_test::RunInTurn({
            {"AWorkspaceIsSetUp", AWorkspaceIsSetUp},
            {"TheFileDialogOpensFoldersAndChoosesAPictureByDoubleClick",
             TheFileDialogOpensFoldersAndChoosesAPictureByDoubleClick},
            {"TheReliefSheetsNestedTabsChangeByClickAndKeys", TheReliefSheetsNestedTabsChangeByClickAndKeys},
            {"TheNameEditSelectsByShiftCtrlAAndDoubleClick", TheNameEditSelectsByShiftCtrlAAndDoubleClick},
            {"TheCommandLineEditsWithTheSameKeys", TheCommandLineEditsWithTheSameKeys},
            {"TheCommandLineCopiesToAndPastesFromOtherPrograms", TheCommandLineCopiesToAndPastesFromOtherPrograms},
        });
    }
};

// The screen alone: the windows where they put themselves.
class DesktopControlsOnABareScreen : public Cases {
protected:
    static void SetUpTestSuite() { StartSession(false); }
};

TEST_F(DesktopControlsOnABareScreen, APersonUsesTabsEditsAndTheFileDialogWithMouseAndKeys) { Run(); }

// Under openbox, which frames the windows and places the dialogs over their owners.
class DesktopControlsUnderAWindowManager : public Cases {
protected:
    static void SetUpTestSuite() { StartSession(true); }
};

TEST_F(DesktopControlsUnderAWindowManager, APersonUsesTabsEditsAndTheFileDialogWithMouseAndKeys) { Run(); }

} // namespace

#endif
