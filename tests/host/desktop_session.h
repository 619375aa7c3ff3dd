#pragma once
// A person at the host's desktop, for tests: a private Xvfb screen, with or
// without a window manager (Debian's openbox), the plug-in registered in a
// registry of the test's own, and one kestrova-host on that screen started as
// a launcher starts it (no script, nothing on standard input), shared by every
// case of a test suite. Input is real X input from Debian's xdotool; outcomes
// are read from what the host prints on standard output (a typed `List` or
// `Echo`), from what shows on the screen (a window by its title, pixels where
// the host draws a thing), never from timing: each wait is for a condition, with
// a generous ceiling. A wait that reaches its ceiling says what it waited for and
// keeps a grab of the screen with the session; the waits after it give up at
// once, so that a session whose host stopped answering ends in minutes.

#include <gtest/gtest.h>

// Ours before X11's, whose macros (Bool, Status) would change what ours declare.
#include "platform/cximage/CxImage.h"
#include "registry_folder.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova_test {

// A case of a session's: run in turn with the others on the one host, its name in the trace of its failures.
struct SessionCase {
    const char* name;
    void (*run)();
};
inline void RunInTurn(std::initializer_list<SessionCase> cases)
{
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// Where a window is on the screen.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSession {
public:
    static constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
    static constexpr int kCeilingSeconds = kXWaitCeilingSeconds;
    // The highlight behind a chosen item's label, in a tree or a list (the system's highlight colour).
    static constexpr unsigned long kHighlight = 0x0078D7;

    // Starts the screen, the window manager when asked, and the host; false with the reason on failure.
    bool Start(std::string* reason, bool windowManager)
    {
        // A window found may go before it is looked at (a pop-up menu replaced by another): the look then finds
        // nothing, rather than Xlib's default ending the test on the error.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-desktop-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return Fail(reason, "no temporary folder");
        folder = pattern;
        if (!m_screen.Start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"))
            return Fail(reason, "Xvfb did not start");
        m_display = m_screen.Name();
        if (windowManager) {
            if (!StartManager(reason)) return false;
        }
        // The host makes its key at its first start (headless); the registration tool then names the plug-in.
        if (Shell("env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --script /dev/null") != 0 ||
            Shell("\"" KESTROVA_REGISTER_PROGRAM "\" /i") != 0)
            return Fail(reason, "the plug-in could not be registered");
        m_host = Spawn({KESTROVA_HOST_PROGRAM, "--seed", "7"}, folder / "host.out", folder / "host.err");
        if (m_host <= 0) return Fail(reason, "the host did not start");
        if (FindWindow("^Kestrova$").empty()) return Fail(reason, "the main window did not show: " + Errors());
        return true;
    }

    // Stops the session, then removes its folder when its tests passed, else keeps it and says where.
    void Finish(bool passed)
    {
        Stop();
        std::error_code ignored;
        if (passed)
            std::filesystem::remove_all(folder, ignored);
        else
            std::fprintf(stderr, "the desktop session is kept in %s\n", folder.c_str());
    }

    void Stop()
    {
        for (pid_t* process : {&m_host, &m_bare, &m_manager}) {
            if (*process > 0 && waitpid(*process, nullptr, WNOHANG) == 0) {
                kill(*process, SIGTERM);
                waitpid(*process, nullptr, 0);
            }
            *process = 0;
        }
        m_screen.Stop();
    }

    // Starts a second host, with no plug-in (an empty registry of its own), on the screen, with `arguments` beside
    // --interactive; its main window, titled as `title` matches, or empty when it shows none of its own (any shown
    // already are the first host's).
    std::string StartBareHost(const std::vector<std::string>& arguments = {}, const std::string& title = "^Kestrova$")
    {
        const std::filesystem::path registry = folder / "bare-registry";
        std::filesystem::create_directories(registry);
        const std::vector<std::string> before = Windows(title);
        std::vector<std::string> command{"/usr/bin/env", "KESTROVA_REGISTRY=" + registry.string(),
                                         KESTROVA_HOST_PROGRAM, "--interactive"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_bare = Spawn(command, folder / "bare.out", folder / "bare.err");
        return m_bare > 0 ? WaitForWindowBesides(title, before) : std::string();
    }
    // Ends the screen under the hosts, as a lost connection to the display does.
    void EndScreen() { m_screen.Kill(); }
    // The screen's display name (":N"), for tests that talk to the display themselves.
    const std::string& DisplayName() const { return m_display; }
    // Whether the second host still runs; its exit code through `code` once it has ended.
    bool BareHostRunning(int* code) { return Running(&m_bare, code); }

    // ---- Input ----

    // Runs xdotool with the arguments on the screen; its standard output.
    std::string Xdo(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + m_display + " timeout " + std::to_string(kCeilingSeconds) +
                                    " xdotool " + arguments + " 2>/dev/null";
        std::string out;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char block[512];
            while (std::fgets(block, sizeof block, pipe)) out += block;
            pclose(pipe);
        }
        return out;
    }
    void Click(int x, int y, int button = 1) const
    {
        Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
    }
    // A press at one point, moves in steps to the other, the release there. Each move is waited for until the
    // pointer is there: a window manager that takes the press first holds the pointer meanwhile, and the server
    // joins the moves it holds into one, as a person's hand, slower than that, never makes it.
    void Drag(int x0, int y0, int x1, int y1, int button = 1, int steps = 8) const
    {
        std::string arguments =
            "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown " + std::to_string(button);
        for (int i = 1; i <= steps; ++i)
            arguments += " mousemove --sync " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
                         std::to_string(y0 + (y1 - y0) * i / steps);
        Xdo(arguments + " mouseup " + std::to_string(button));
    }
    // Types the text where the keyboard goes now.
    void Type(const std::string& text) const { Xdo("type --delay 2 '" + text + "'"); }
    void Key(const std::string& name) const { Xdo("key " + name); }
    // Clicks a point given relative to a window's X window.
    void ClickIn(const Geometry& window, int x, int y) const { Click(window.x + x, window.y + y); }
    // Clicks the point (a command line's) and types the line with Return, again every two seconds until `answer`
    // follows in the printed text: typing is lost while the main window takes no input (a splash shows, a
    // progress runs, a dialog is closing); true once answered.
    bool TypeUntilAnswered(int x, int y, const std::string& text, const std::string& answer) const
    {
        return TypeUntilAnswered(text, answer, [&] { Click(x, y); });
    }
    // The same where the keyboard goes now, after `before` each time when given.
    bool TypeUntilAnswered(const std::string& text, const std::string& answer,
                           const std::function<void()>& before = {}) const
    {
        return WaitUntil("an answer \"" + answer + "\" to \"" + text + "\" typed", [&] {
            const std::size_t from = Output().size();
            if (before) before();
            Type(text);
            Key("Return");
            for (int look = 0; look < 100; ++look) {
                if (Output().find(answer, from) != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        });
    }

    // ---- Windows ----

    // The X window of the visible window whose title matches the pattern, waited for; empty when none came.
    std::string FindWindow(const std::string& pattern) const
    {
        std::vector<std::string> found;
        WaitUntil("a window titled '" + pattern + "'", [&] { return !(found = Windows(pattern)).empty(); });
        return found.empty() ? std::string() : found.front();
    }
    // The X window of the pop-up menu that shows, waited for; empty when none came.
    std::string FindPopupMenu() const
    {
        std::string found;
        WaitUntil("a pop-up menu", [&] {
            found = Xdo("search --onlyvisible --class '^#32768$'");
            return !found.empty();
        });
        return found.substr(0, found.find('\n'));
    }
    bool WindowShows(const std::string& pattern) const
    {
        return !Xdo("search --onlyvisible --name '" + pattern + "'").empty();
    }
    // The X windows of the visible windows whose titles match, now.
    std::vector<std::string> Windows(const std::string& pattern) const
    {
        std::vector<std::string> windows;
        std::istringstream found(Xdo("search --onlyvisible --name '" + pattern + "'"));
        for (std::string window; std::getline(found, window);)
            if (!window.empty()) windows.push_back(window);
        return windows;
    }
    // The X window of a visible window whose title matches and that is none of `known`, waited for; empty when none
    // came. (A message box has its owner's title: it is told from the owner this way.)
    std::string WaitForWindowBesides(const std::string& pattern, const std::vector<std::string>& known) const
    {
        std::string other;
        WaitUntil("another window titled '" + pattern + "'", [&] {
            for (const std::string& window : Windows(pattern))
                if (std::find(known.begin(), known.end(), window) == known.end()) other = window;
            return !other.empty();
        });
        return other;
    }
    // Waits until the X window no longer shows; false at the ceiling.
    bool WaitUntilHidden(const std::string& window, const std::string& pattern) const
    {
        return WaitUntil("window " + window + " to hide", [&] {
            const std::vector<std::string> shown = Windows(pattern);
            return std::find(shown.begin(), shown.end(), window) == shown.end();
        });
    }
    // The geometry of the visible window whose title matches, waited for; all 0 when none came.
    Geometry WaitForWindow(const std::string& pattern) const
    {
        const std::string window = FindWindow(pattern);
        return window.empty() ? Geometry{} : GeometryOf(window);
    }
    // Waits until no visible window's title matches; false at the ceiling.
    bool WaitGone(const std::string& pattern) const
    {
        return WaitUntil("no window titled '" + pattern + "'", [&] { return !WindowShows(pattern); });
    }
    // Where the window is on the screen with the frame a window manager put around it (itself without one).
    Geometry FramedGeometryOf(const std::string& window) const
    {
        Geometry g;
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return g;
        Window x = std::stoul(window);
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, x, &root, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            if (parent == root || parent == 0) break;
            x = parent;
        }
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, x, &attributes)) {
            g = Geometry{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                         attributes.height + 2 * attributes.border_width};
        }
        XCloseDisplay(display);
        return g;
    }
    // Where the window's inside is on the screen (inside a window manager's frame, when it has one).
    Geometry GeometryOf(const std::string& window) const
    {
        Geometry g;
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return g;
        XWindowAttributes attributes{};
        Window child = 0;
        const Window id = std::stoul(window);
        if (XGetWindowAttributes(display, id, &attributes)) {
            g.width = attributes.width;
            g.height = attributes.height;
            XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
        }
        XCloseDisplay(display);
        return g;
    }
    // The X window the window is transient for, as the window manager reads it ("0" when none).
    std::string TransientFor(const std::string& window) const
    {
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return "";
        Window owner = 0;
        XGetTransientForHint(display, std::stoul(window), &owner);
        XCloseDisplay(display);
        return std::to_string(owner);
    }
    // The name of the window's type as the window manager reads it (_NET_WM_WINDOW_TYPE), empty when it has none.
    std::string WindowType(const std::string& window) const
    {
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return "";
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(display, std::stoul(window), XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 1,
                               False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && count == 1) {
            if (char* text = XGetAtomName(display, *reinterpret_cast<Atom*>(data))) {
                name = text;
                XFree(text);
            }
        }
        if (data != nullptr) XFree(data);
        XCloseDisplay(display);
        return name;
    }
    // Sends the window the window manager's close, as a window manager does: WM_DELETE_WINDOW in WM_PROTOCOLS.
    bool AskToClose(const std::string& window) const
    {
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(window);
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
        XSync(display, False);
        XCloseDisplay(display);
        return sent;
    }
    // Writes the whole screen as a PNG picture; its pixels (0xRRGGBB, row by row) through `pixels` when given.
    bool Grab(const std::filesystem::path& png, std::vector<unsigned long>* pixels = nullptr) const
    {
        return Grab(png, Geometry{0, 0, kScreenWidth, kScreenHeight}, pixels);
    }
    // Writes the area of the screen as a PNG picture; its pixels (0xRRGGBB, row by row) through `pixels`.
    bool Grab(const std::filesystem::path& png, const Geometry& area, std::vector<unsigned long>* pixels) const
    {
        const int width = area.width, height = area.height;
        if (pixels != nullptr) pixels->assign(static_cast<std::size_t>(width) * height, 0);
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return false;
        XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        bool written = false;
        if (image != nullptr) {
            CxImage picture;
            if (picture.Create(width, height, 24)) {
                for (int y = 0; y < height; ++y) {
                    // CxImage rows run bottom-up, blue-green-red.
                    BYTE* row = picture.GetBits(static_cast<DWORD>(height - 1 - y));
                    for (int x = 0; x < width; ++x) {
                        const unsigned long pixel = XGetPixel(image, x, y);
                        if (pixels != nullptr) (*pixels)[static_cast<std::size_t>(y) * width + x] = pixel;
                        row[3 * x] = static_cast<BYTE>(pixel & 0xFF);
                        row[3 * x + 1] = static_cast<BYTE>((pixel >> 8) & 0xFF);
                        row[3 * x + 2] = static_cast<BYTE>((pixel >> 16) & 0xFF);
                    }
                }
                written = picture.Save(png.wstring().c_str(), CXIMAGE_FORMAT_PNG);
            }
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return written;
    }

    // Whether any pixel of the area of the screen has the colour (0xRRGGBB).
    bool ShowsColour(const Geometry& area, unsigned long colour) const
    {
        std::vector<unsigned long> pixels;
        if (!Grab(folder / "probe.png", area, &pixels)) return false;
        return std::any_of(pixels.begin(), pixels.end(),
                           [colour](unsigned long p) { return (p & 0xFFFFFF) == colour; });
    }

    // ---- What the host printed ----

    std::string Output() const { return ReadText(folder / "host.out"); }
    std::string Errors() const { return ReadText(folder / "host.err"); }
    // Waits until the printed text holds `text` after the first `from` characters; its end there, or
    // std::string::npos at the ceiling.
    std::size_t WaitForOutput(const std::string& text, std::size_t from = 0) const
    {
        std::size_t at = std::string::npos;
        WaitUntil("\"" + text + "\" in what the host printed", [&] {
            const std::string out = Output();
            at = out.size() > from ? out.find(text, from) : std::string::npos;
            return at != std::string::npos;
        });
        return at == std::string::npos ? at : at + text.size();
    }
    // Waits for the condition, looking again every 20 ms; false at the ceiling, having said what it waited for and
    // kept a grab of the screen then. After a wait that reached its ceiling the host may never answer again: the
    // waits after it give up at once, saying so.
    bool WaitUntil(const std::string& what, const std::function<bool()>& ready) const
    {
        if (m_stalled) {
            std::fprintf(stderr, "not waited for %s: an earlier wait reached its ceiling\n", what.c_str());
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kCeilingSeconds);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > end) {
                m_stalled = true;
                const std::filesystem::path shot = folder / ("ceiling-" + std::to_string(++m_ceilings) + ".png");
                const bool grabbed = Grab(shot);
                std::fprintf(stderr, "waited %d s for %s; the screen then: %s\n", kCeilingSeconds, what.c_str(),
                             grabbed ? shot.c_str() : "(not grabbed)");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Whether the host is still running; its exit code through `code` once it has ended.
    bool HostRunning(int* code = nullptr) { return Running(&m_host, code); }

    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    RegistryFolder registry;
    std::filesystem::path folder;

private:
    // Starts openbox on the screen and waits until it manages it.
    bool StartManager(std::string* reason)
    {
        m_manager = Spawn({"/usr/bin/openbox"}, folder / "openbox.out", folder / "openbox.err");
        if (m_manager <= 0) return Fail(reason, "openbox could not be started");
        int code = 0;
        if (!WaitUntil("openbox to manage the screen", [&] { return ManagerRuns() || !Running(&m_manager, &code); }))
            return Fail(reason, "openbox runs but does not manage the screen");
        if (m_manager != 0) return true;
        return Fail(reason, "openbox ended with " + std::to_string(code) + ": " + ReadText(folder / "openbox.out") +
                                ReadText(folder / "openbox.err"));
    }
    // Whether a window manager runs on the screen: it redirects the root's children's requests to itself.
    bool ManagerRuns() const
    {
        Display* display = XOpenDisplay(m_display.c_str());
        if (display == nullptr) return false;
        XWindowAttributes root{};
        const bool runs = XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
                          (root.all_event_masks & SubstructureRedirectMask) != 0;
        XCloseDisplay(display);
        return runs;
    }
    static bool Running(pid_t* process, int* code)
    {
        if (*process <= 0) return false;
        int status = 0;
        if (waitpid(*process, &status, WNOHANG) == 0) return true;
        if (code != nullptr)
            *code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        *process = 0;
        return false;
    }
    static bool Fail(std::string* reason, const std::string& why)
    {
        *reason = why;
        return false;
    }
    int Shell(const std::string& command) const
    {
        const int status = std::system(("cd \"" + folder.string() + "\" && " + command + " > /dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Starts a program in the session's folder on the screen, its output into the files. All the child needs is
    // made before the fork: the child of a process with threads may only make calls that take no lock (nothing
    // that allocates), or it can hang for good on a lock another thread held at the fork.
    pid_t Spawn(const std::vector<std::string>& words, const std::filesystem::path& out,
                const std::filesystem::path& err) const
    {
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const std::string display = "DISPLAY=" + m_display;
        std::vector<char*> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp(*variable, "DISPLAY=", 8) != 0) environment.push_back(*variable);
        environment.push_back(const_cast<char*>(display.c_str()));
        environment.push_back(nullptr);
        const std::string place = folder.string(), outPath = out.string(), errPath = err.string();
        const pid_t child = fork();
        if (child != 0) return child;
        if (chdir(place.c_str()) != 0) _exit(127);
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }
    std::string m_display;
    mutable bool m_stalled = false; // a wait reached its ceiling
    mutable int m_ceilings = 0;     // grabs kept of the screen at a ceiling
    PrivateXServer m_screen;
    pid_t m_host = 0;
    pid_t m_bare = 0;
    pid_t m_manager = 0;
};

} // namespace kestrova_test
