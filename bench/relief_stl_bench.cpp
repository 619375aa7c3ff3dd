// kestrova-relief on an 800 x 600 picture at 150 mm and 5 nodes a millimetre,
// and the STL text it writes, each beside the plain file work it cannot do
// without, in the same run, in a folder of a memory file system where there
// is one:
//   - the project's ASCII STL written (GBUFFWriteStlText) beside one fwrite
//     of the same bytes from memory (goal: within 3x);
//   - the facets counted back from the file (MESHCountStlFacets) beside
//     read() of the file in blocks of the same size (goal: within 1.2x);
//   - the command's whole run (RunReliefJob: picture, relief, tracing, STL,
//     curves, hillshade) beside the sum of its own grid build (the step it
//     reports, in the same run) and one fwrite of its STL's bytes (goal:
//     within 1.5x).
// Every figure is the shortest of its runs, references alike, so that a
// moment of a busy machine weighs on neither side, and each side runs in turn
// with its reference; every file is written anew, as the command writes new
// files. The count and the read make their block in each run; the STL text's
// list of triangles comes from the blocks the process keeps after its first
// run (the command's own run, in a fresh process, shows the cold cost).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/grid_stl.h"
#include "kernel/mesh/mesh_stl.h"
#include "platform/cximage/ximage.h"
#include "samples/relief_job.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kWidth = 150.0;               // the relief's width, millimetres
constexpr int kResolution = 5;                 // nodes per millimetre
constexpr size_t kReadBlock = size_t(1) << 18; // as the facet counter reads

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shortest time of each measure, by name.
std::map<std::string, double> g_shortest;

void keepShortest(const std::string& name, double millis)
{
    auto found = g_shortest.find(name);
    if (found == g_shortest.end() || millis < found->second) g_shortest[name] = millis;
}

double shortest(const std::string& name)
{
    const auto found = g_shortest.find(name);
    return found != g_shortest.end() ? found->second : 0.0;
}

// A picture like a photo of dark things on white paper: a shaded disc, a graded disc, bars and a band of grain.
bool writeBenchPicture(const std::string& path)
{
    CxImage picture;
    const long width = 800, height = 600;
    if (!picture.Create(width, height, 24)) return false;
    unsigned state = 12345;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            double grey = 255;
            const double dx1 = x - 230.0, dy1 = y - 330.0, dx2 = x - 560.0, dy2 = y - 250.0;
            if (dx1 * dx1 + dy1 * dy1 < 120.0 * 120.0) grey = 90 + 60 * std::sin(x * 0.05) * std::cos(y * 0.04);
            if (dx2 * dx2 + dy2 * dy2 < 80.0 * 80.0) grey = 20 + 0.2 * (x - 480);
            if (y > 480 && y < 540 && x > 80 && x < 720 && (x / 40) % 2 == 0) grey = 10;
            if (x > 620 && y < 410 && y > 380) grey = 120 + double(state >> 27);
            const BYTE v = BYTE(std::fmin(255.0, std::fmax(0.0, grey)));
            picture.SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
        }
    return picture.Save(path.c_str(), CXIMAGE_FORMAT_BMP);
}

// The picture, the command's options, its project built once for the STL alone, and the STL in memory.
struct Scene {
    fs::path folder;
    std::string picture;
    ReliefJobOptions options;
    ReliefJobResult result;
    ReliefProjectPtr project;
    std::vector<char> stlBytes; // the project's STL
    int64_t facets = 0;         // in it
    std::string error;

    Scene()
    {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = base / ("kestrova_relief_stl_" + std::to_string(getpid()));
        fs::create_directories(folder);
        picture = (folder / "picture.bmp").string();
        options.width = kWidth;
        options.resolution = kResolution;
        options.resolutionGiven = true;
        std::string why;
        if (!writeBenchPicture(picture))
            error = "the bench picture could not be written";
        else if (BuildReliefProject(picture, (folder / "out").string(), options, result, why, nullptr, project) != 0)
            error = why;
    }
    ~Scene()
    {
        project.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

std::vector<char> readWhole(const fs::path& path)
{
    std::error_code error;
    std::vector<char> bytes(fs::file_size(path, error));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (error || !file || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    if (file) std::fclose(file);
    return bytes;
}

// Writes the project's STL text into a new file; its time in milliseconds, or a negative number on a failure.
double timeStlText(Scene& s, const fs::path& path)
{
    const GBuff* grid = ReliefProjectGrid(*s.project);
    fs::remove(path);
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "w");
    const int status = file ? GBUFFWriteStlTextCounted(file, grid, 0, grid->nx - 1, 0, grid->ny - 1, &s.facets) : -1;
    const bool closed = file && std::fclose(file) == 0;
    return closed && status == 0 ? millisSince(start) : -1.0;
}

// Writes the bytes into a new file with one fwrite; as timeStlText.
double timeFwrite(const std::vector<char>& bytes, const fs::path& path)
{
    fs::remove(path);
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "w");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file && std::fclose(file) == 0;
    return closed && written ? millisSince(start) : -1.0;
}

// Reads the file in blocks with read(); as timeStlText, the bytes read in *total.
double timeRead(const std::string& path, size_t* total)
{
    const Clock::time_point start = Clock::now();
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1.0;
    *total = 0;
    for (ssize_t got; (got = read(fd, block.get(), kReadBlock)) > 0;) *total += size_t(got);
    close(fd);
    benchmark::DoNotOptimize(block.get());
    return millisSince(start);
}

// Counts the file's facets; as timeStlText, the count in *count.
double timeCount(const std::string& path, int32_t* count)
{
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "r");
    const int status = file ? MESHCountStlFacets(file, count) : -1;
    if (file) std::fclose(file);
    return status == 0 ? millisSince(start) : -1.0;
}

// The STL text and its reference in turn, so that both meet the machine as it is at the time.
void BM_StlTextBesideFwrite(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    const fs::path text = s.folder / "grid.stl", copy = s.folder / "fwrite.stl";
    for (auto _ : state) {
        const double stl = timeStlText(s, text);
        if (stl < 0) return state.SkipWithError("the STL could not be written");
        keepShortest("stl text", stl);
        if (s.stlBytes.empty()) s.stlBytes = readWhole(text);
        const double fwrite = timeFwrite(s.stlBytes, copy);
        if (fwrite < 0) return state.SkipWithError("fwrite failed");
        keepShortest("fwrite", fwrite);
    }
    state.counters["STL MB"] = double(s.stlBytes.size()) / 1e6;
}

// The facet count and its reference in turn.
void BM_CountBesideRead(benchmark::State& state)
{
    Scene& s = scene();
    if (s.stlBytes.empty()) return state.SkipWithError("no STL written");
    const std::string path = (s.folder / "grid.stl").string();
    for (auto _ : state) {
        size_t total = 0;
        const double read = timeRead(path, &total);
        if (read < 0 || total != s.stlBytes.size()) return state.SkipWithError("the STL read short");
        keepShortest("read", read);
        int32_t count = 0;
        const double counted = timeCount(path, &count);
        if (counted < 0 || count != s.facets) return state.SkipWithError("the count is not the facets written");
        keepShortest("count", counted);
    }
}

// The step the command reports and when it started.
std::string g_step;
Clock::time_point g_stepStarted;

void endStep()
{
    if (!g_step.empty()) keepShortest(g_step, millisSince(g_stepStarted));
    g_step.clear();
}

void onStep(const char* step)
{
    endStep();
    g_step = step;
    g_stepStarted = Clock::now();
}

void BM_CommandRun(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(s.folder / "run", ignored);
        std::string why;
        const Clock::time_point start = Clock::now();
        if (RunReliefJob(s.picture, (s.folder / "run").string(), s.options, s.result, why, onStep) != 0)
            return state.SkipWithError(why.c_str());
        endStep();
        keepShortest("command", millisSince(start));
    }
    state.counters["triangles"] = double(s.result.triangles);
}

BENCHMARK(BM_StlTextBesideFwrite)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CountBesideRead)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CommandRun)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Scene& s = scene();
    const std::string input = "800x600";
    std::printf("\n%s picture at %g mm and %d nodes per mm: grid %d x %d, %lld triangles, %.1f MB of STL in %s "
                "(shortest times)\n",
                input.c_str(), kWidth, kResolution, s.result.nx, s.result.ny, (long long)s.facets,
                double(s.stlBytes.size()) / 1e6, s.folder.parent_path().c_str());
    for (const auto& [name, millis] : g_shortest) std::printf("  %-36s %9.2f ms\n", name.c_str(), millis);
    const double stl = shortest("stl text"), fwrite = shortest("fwrite"), read = shortest("read");
    const double count = shortest("count"), command = shortest("command"), build = shortest("building the relief");
    if (stl > 0 && fwrite > 0)
        printGoal("stl text [" + input + "]", stl / fwrite, 3.0);
    else
        printGoalNotMeasured("stl text [" + input + "]", 3.0, "a run failed");
    if (count > 0 && read > 0)
        printGoal("stl count read-back [" + input + "]", count / read, 1.2);
    else
        printGoalNotMeasured("stl count read-back [" + input + "]", 1.2, "a run failed");
    if (command > 0 && build > 0 && fwrite > 0)
        printGoal("kestrova-relief run [" + input + "]", command / (build + fwrite), 1.5);
    else
        printGoalNotMeasured("kestrova-relief run [" + input + "]", 1.5, "a run failed");
    return 0;
}
