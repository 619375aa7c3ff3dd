// kestrova-host: the CAD host the plug-in runs in. It loads the plug-ins the
// registry lists, makes the document, and runs the user's session from a
// script file or standard input, one line at a time. Start-up: the host's
// commands (their names come before any plug-in's), the main frame (before
// the plug-ins, whose load may put menus into it), the plug-ins, the four
// views. On a desktop (an X display and no --script, with a terminal or
// nothing on standard input, as a launcher starts it; or --interactive) the
// main frame and the plug-ins' windows show on the display and a person
// drives them (RhinoDesktop.h); a script given beside --interactive runs
// first, as it would alone. Lines on standard input (a file or a pipe) run as
// a script. With neither a script, nor lines, nor a display, the host says so
// in one line and ends with code 2.
//
//   kestrova-host [--script FILE] [--interactive] [--seed N] [--view-size WxH]
//                 [--virtual-time] [--quiet-limit SECONDS] [--keep-going]
//
// Exit code: 0 when every line ran, 1 when a line failed, 2 for a wrong
// command line or a script file that cannot be read.

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/mfc/dialog_lines.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoDesktop.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/message_queue.h"

namespace {

struct Options {
    const char* script = nullptr;
    bool seeded = false;
    unsigned long long seed = 0;
    int viewWidth = 640;
    int viewHeight = 480;
    bool virtualTime = false;
    double quietSeconds = 30.0;
    bool keepGoing = false;
    bool interactive = false;
};

const char usage[] = "usage: kestrova-host [--script FILE] [--interactive] [--seed N] [--view-size WxH]\n"
                     "                     [--virtual-time] [--quiet-limit SECONDS] [--keep-going]\n";

bool wholeNumber(const char* text, unsigned long long* value)
{
    if (!text || !*text || *text == '-' || *text == '+') return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoull(text, &end, 10);
    return *end == 0 && errno == 0;
}

bool viewSize(const char* text, int* width, int* height)
{
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x) return false;
    const std::string w(text, x);
    unsigned long long a = 0, b = 0;
    if (!wholeNumber(w.c_str(), &a) || !wholeNumber(x + 1, &b)) return false;
    // A pbuffer larger than this is refused by most GLX servers anyway.
    if (a < 1 || b < 1 || a > 8192 || b > 8192) return false;
    *width = static_cast<int>(a);
    *height = static_cast<int>(b);
    return true;
}

// Reads the command line; false, with the fault on standard error, when it is wrong.
bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--script") {
            ok = value != nullptr;
            options->script = value;
            ++i;
        } else if (arg == "--seed") {
            ok = wholeNumber(value, &options->seed);
            options->seeded = true;
            ++i;
        } else if (arg == "--view-size") {
            ok = viewSize(value, &options->viewWidth, &options->viewHeight);
            ++i;
        } else if (arg == "--quiet-limit") {
            char* end = nullptr;
            options->quietSeconds = value ? std::strtod(value, &end) : -1.0;
            ok = value && *value && *end == 0 && std::isfinite(options->quietSeconds) && options->quietSeconds > 0.0 &&
                 options->quietSeconds <= 86400.0;
            ++i;
        } else if (arg == "--virtual-time") {
            options->virtualTime = true;
        } else if (arg == "--keep-going") {
            options->keepGoing = true;
        } else if (arg == "--interactive") {
            options->interactive = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "kestrova-host: unknown option %s\n%s", arg.c_str(), usage);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "kestrova-host: %s needs %s\n%s", arg.c_str(),
                         arg == "--script"      ? "a file"
                         : arg == "--seed"      ? "a whole number"
                         : arg == "--view-size" ? "a size such as 640x480"
                                                : "a number of seconds above 0",
                         usage);
            return false;
        }
    }
    return true;
}

// What standard input holds: a person's terminal, lines (a file, a pipe), or nothing (it is closed, or a device
// that is no terminal, such as the /dev/null a launcher gives).
enum class Input { terminal, lines, nothing };

Input StandardInput()
{
    struct stat status {};
    if (fstat(STDIN_FILENO, &status) != 0) return Input::nothing;
    if (isatty(STDIN_FILENO)) return Input::terminal;
    return S_ISCHR(status.st_mode) ? Input::nothing : Input::lines;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) return 2;
    // A display that goes away while the host writes to it would end the host on the broken pipe's signal, with
    // no word: ignored, the write fails and the lost connection is said (as when it goes while the host reads).
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE* input = stdin;
    if (options.script) {
        input = std::fopen(options.script, "rb");
        if (!input) {
            std::fprintf(stderr, "kestrova-host: the script %s cannot be read: %s\n", options.script,
                         std::strerror(errno));
            return 2;
        }
    }

    // Without a script, a person on a desktop gets the windows, whether started from a terminal or a launcher;
    // lines piped in run as a script.
    const char* display = std::getenv("DISPLAY");
    const bool hasDisplay = display != nullptr && *display != '\0';
    const Input stdinHolds = StandardInput();
    const bool desktop = options.interactive || (!options.script && stdinHolds != Input::lines && hasDisplay);
    if (!options.script && !desktop && stdinHolds == Input::nothing) {
        std::fputs("kestrova-host: nothing to run: no --script, no lines on standard input and no X display to show "
                   "the windows on (set DISPLAY)\n",
                   stderr);
        return 2;
    }
    if (options.seeded) ON_SeedUuids(options.seed);
    if (options.virtualTime) SetVirtualTime(TRUE);
    ScriptSetQuietLimit(static_cast<DWORD>(std::lround(options.quietSeconds * 1000.0)));

    // The application is made here: this is the interface thread. The host's commands take their names before
    // any plug-in's.
    RhinoApp();
    RhinoInstallHostCommands();
    if (!RhinoApp().CreateMainFrame()) std::fprintf(stderr, "kestrova-host: the main frame cannot be made\n");
    CRhinoPlugInManager::Manager().LoadPlugInsFromRegistry();
    if (!RhinoApp().CreateStandardViews(options.viewWidth, options.viewHeight))
        std::fprintf(stderr, "kestrova-host: the views cannot be made\n");

    int code = 0;
    // The windows show once the script has run, unless a line of it failed without --keep-going.
    const auto runScript = [&]() {
        CRhinoScriptReader reader(input);
        code = RhinoRunScriptLines(reader, options.keepGoing);
        return code == 0 || options.keepGoing;
    };
    if (!desktop) {
        runScript();
    } else {
        const int shown = RhinoRunDesktop([&]() {
            const bool goOn = !options.script || runScript();
            // A person waits at the windows: nothing of theirs is cancelled for being slow.
            ScriptSetQuietLimit(INFINITE);
            return goOn;
        });
        if (code == 0) code = shown;
    }

    CRhinoPlugInManager::Manager().UnloadPlugIns();
    if (input != stdin) std::fclose(input);
    std::fflush(stdout);
    return code;
}
