// kestrova-relief: a relief from one's own picture. Reads a BMP, JPEG or GIF
// picture, raises its dark (or light) areas into a relief of the chosen size,
// traces their outlines, and writes NAME.stl, NAME_curves.zrn and
// NAME_relief.png into the output folder, NAME after the picture.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "project/ReliefObject.h"
#include "relief_job.h"

namespace {

// Shared by the help text and by every misuse message, so a new option has to be added here as
// well as to the longer list in PrintHelp.
const char kUsage[] = "usage: kestrova-relief PICTURE [-o FOLDER] [--width MM] [--length MM] [--resolution N]\n"
                      "                       [--height MM] [--light-high] [--smoothing N] [--threshold N]\n";

void PrintHelp()
{
    // The usage goes through "%s" so that it is never read as a format itself. The text below is a
    // format: its one %d takes RELIEF_MAX_SMOOTHING, and a literal percent sign added there must
    // be doubled.
    std::printf("%s", kUsage);
    std::printf(
        "\n"
        "Makes a relief from a picture (BMP, JPEG or GIF, told from the file's content): its dark areas are\n"
        "raised (light ones with --light-high) and the outlines of them traced. Writes into FOLDER, NAME\n"
        "being the picture's file name without its extension:\n"
        "  NAME.stl            the relief as an ASCII STL solid (top, walls and a flat bottom)\n"
        "  NAME_curves.zrn     the traced outlines as a region file\n"
        "  NAME_relief.png     a hillshade of the relief\n"
        "and prints each with its triangle or curve count. On a bad input it prints why and writes nothing.\n"
        "\n"
        "  -o, --output FOLDER  where the files go (made when missing); default: the current folder\n"
        "  --width MM           the relief's extent along x; default 80\n"
        "  --length MM          its extent along y; default: the width times the picture's aspect ratio\n"
        "  --resolution N       grid nodes per millimetre, 1 or more; default: the picture's pixels per\n"
        "                       millimetre, at most 2\n"
        "  --height MM          the height of the darkest grey (lightest with --light-high), more than 0;\n"
        "                       default 4\n"
        "  --light-high         raise the light areas instead of the dark ones\n"
        "  --smoothing N        smoothing of the picture, 0 to %d; default 2\n"
        "  --threshold N        the tracing outlines pixels darker than N (lighter with --light-high),\n"
        "                       0 to 255; default 128\n"
        "  -h, --help           this text\n"
        "\n"
        "Exit status: 0 done, 1 a bad picture, value or output folder (nothing written), 2 a misused command.\n",
        RELIEF_MAX_SMOOTHING);
}

// Returns the exit status 2, so that main can end with `return Misuse(...)`. Values that parse but
// that the job rejects end with 1 instead.
int Misuse(const std::string& why)
{
    std::fprintf(stderr, "kestrova-relief: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The whole text must be one finite number: "80mm" fails because strtod stops at the m, "1e999"
// through errno and "inf" through isfinite. Empty text needs its own test, since there the end
// pointer also stands on the terminating zero. `value` is overwritten even on failure.
bool ParseNumber(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return *text != 0 && *end == 0 && errno == 0 && std::isfinite(value);
}

// Takes decimal whole numbers only: "2.5" fails because ".5" is left over. The limit of a thousand
// million either way keeps the conversion from long to int exact. Negative numbers pass here, and
// the ranges of the options are checked by the job. On failure `value` keeps what it had.
bool ParseWhole(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (*text == 0 || *end != 0 || errno != 0 || parsed < -1000000000L || parsed > 1000000000L) return false;
    value = int(parsed);
    return true;
}

// Prints the running step on standard error once it has taken more than a second, then once a second.
class Progress {
public:
    Progress() : m_thread([this] { Watch(); }) {}
    ~Progress()
    {
        {
            // The flag is set under the lock, but the lock is released before the join: Watch must
            // take the mutex again to leave its wait, and would otherwise block the join for good.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Starts the clock anew for this step and copies its name. The watcher is not woken, as it
    // looks again within a tenth of a second anyway.
    void Step(const char* name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_step = name;
        m_started = std::chrono::steady_clock::now();
        m_printed = 0;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            // The wait gives up the mutex, so Step can get in between looks. An early or spurious
            // wake-up is harmless, since the conditions below are tested afresh each time.
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
            if (m_done || m_step.empty()) continue;
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_started).count();
            // Looking ten times a second still prints each second once: at 1.05 s the count 1
            // exceeds the 0 printed so far, at 1.15 s it is still 1 and nothing is printed, and
            // past 2 s the next line follows.
            if (seconds >= 1 && seconds > m_printed) {
                m_printed = seconds;
                std::fprintf(stderr, "kestrova-relief: %s... %lld s\n", m_step.c_str(), (long long)seconds);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_step;
    std::chrono::steady_clock::time_point m_started;
    long long m_printed = 0;
    bool m_done = false;
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread starts using the others at once.
    std::thread m_thread;
};

// The job takes its progress callback as a plain function pointer, which cannot carry an object,
// so OnStep finds the current Progress here. Null except while the job runs.
Progress* g_progress = nullptr;

void OnStep(const char* name)
{
    if (g_progress) g_progress->Step(name);
}

} // namespace

int main(int argc, char** argv)
{
    // Lines reach a pipe in the order they were printed, standard error being unbuffered.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ReliefJobOptions options;
    std::string picture, outdir = ".";
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return 0;
        }
        if (arg == "--light-high") {
            options.lightHigh = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only long options are split, at the first equals sign: "--output=a=b" gives the folder
        // "a=b", while "-o=a" stays whole and is refused as unknown.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
            hasValue = true;
        }
        const bool takesValue = arg == "-o" || arg == "--output" || arg == "--width" || arg == "--length" ||
                                arg == "--resolution" || arg == "--height" || arg == "--smoothing" ||
                                arg == "--threshold";
        if (!takesValue) {
            // Catches a value given to something that takes none, such as "--light-high=1". A lone
            // "-" counts as a picture name.
            if (hasValue || (arg.size() > 1 && arg[0] == '-')) return Misuse("unknown option " + std::string(argv[k]));
            if (!picture.empty()) return Misuse("one picture at a time");
            picture = arg;
            continue;
        }
        if (!hasValue) {
            if (k + 1 >= argc) return Misuse(arg + " needs a value");
            // The next argument is taken whatever it looks like, so "--height -5" reads as minus
            // five and is then refused by the job, not here.
            value = argv[++k];
        }
        // For the length and the resolution the outcome is also kept in a `Given` flag, which
        // tells the job to use the value and not derive one from the picture.
        bool parsed = true;
        if (arg == "-o" || arg == "--output") {
            outdir = value;
            parsed = !value.empty();
        } else if (arg == "--width")
            parsed = ParseNumber(value.c_str(), options.width);
        else if (arg == "--length")
            parsed = options.lengthGiven = ParseNumber(value.c_str(), options.length);
        else if (arg == "--height")
            parsed = ParseNumber(value.c_str(), options.height);
        else if (arg == "--resolution")
            parsed = options.resolutionGiven = ParseWhole(value.c_str(), options.resolution);
        else if (arg == "--smoothing")
            parsed = ParseWhole(value.c_str(), options.smoothing);
        else
            parsed = ParseWhole(value.c_str(), options.threshold);
        if (!parsed) {
            const bool whole = arg == "--resolution" || arg == "--smoothing" || arg == "--threshold";
            return Misuse(arg + " takes " +
                          (arg == "-o" || arg == "--output" ? "a folder"
                           : whole                          ? "a whole number"
                                                            : "a number") +
                          ", not \"" + value + "\"");
        }
    }
    if (picture.empty()) return Misuse("which picture?");

    ReliefJobResult result;
    std::string why;
    int status = 0;
    {
        // The block ends the watcher before anything below is printed: the destructor joins its
        // thread, so no progress line can appear among the results. The pointer is cleared first
        // so that it never outlives the object.
        Progress progress;
        g_progress = &progress;
        status = RunReliefJob(picture, outdir, options, result, why, OnStep);
        g_progress = nullptr;
    }
    if (status != 0) {
        std::fprintf(stderr, "kestrova-relief: %s\n", why.c_str());
        return 1;
    }
    // Width and length are what the built grid spans, (nodes - 1) times the spacing: 161 nodes 0.5
    // mm apart print as 80. They can therefore differ from the sizes asked for, while the height
    // is printed as given.
    std::printf("kestrova-relief: %s (%u x %u pixels) -> %g x %g mm at %d nodes per mm (grid %d x %d), %g mm high\n",
                picture.c_str(), result.pictureWidth, result.pictureHeight, result.width, result.length,
                result.resolution, result.nx, result.ny, options.height);
    std::printf("  %s: the relief as an ASCII STL solid, %ld triangles\n", result.stlPath.c_str(), result.triangles);
    std::printf("  %s: the traced outlines, %d curves\n", result.curvesPath.c_str(), result.curves);
    std::printf("  %s: a hillshade of the relief\n", result.shadePath.c_str());
    return 0;
}
