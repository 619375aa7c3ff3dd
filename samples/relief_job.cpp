// The relief job: the picture becomes a project through the operations
// manager (a workspace, a relief raised from the picture's grey, a tracing of
// the outlines of its high areas), written out as an ASCII STL of the project
// grid, a region file of the curves and a PNG hillshade.

#include "relief_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "grid_stl_file.h"
#include "kernel/contours/region_file.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "platform/win32/file_access.h"
#include "project/Rop.h"

namespace {

// Each grid node becomes this many pixels of the hillshade, along each axis.
constexpr int kShadeScale = 4;
// The finest grid the job picks by itself: a node per picture pixel, at most this many per millimetre, so that
// a large picture does not make an STL file of gigabytes unasked.
constexpr int kMostDefaultResolution = 2;
// The grid keeps its heights in single precision: a relief higher than that holds would be infinite.
constexpr double kMostHeight = std::numeric_limits<float>::max();

CRasterImage* LoadPicture(const std::string& path)
{
    auto* picture = new CRasterImage();
    // Format 0: the library tells BMP, JPEG and GIF from the file's first bytes.
    if (!picture->Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN) || !picture->IncreaseBpp(24)) {
        delete picture;
        return nullptr;
    }
    return picture;
}

bool StartsWith(const unsigned char* bytes, std::size_t size, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(bytes, magic, n) == 0;
}

// The format of a picture the library does not read, named from its first bytes; empty when unknown.
std::string UnreadFormat(const std::string& path)
{
    unsigned char head[8] = {};
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    if (StartsWith(head, got, "\x89PNG\r\n\x1a\n")) return "PNG";
    if (StartsWith(head, got, "II*") || StartsWith(head, got, "MM\x00*")) return "TIFF";
    if (got >= 8 && std::memcmp(head, "RIFF", 4) == 0) return "RIFF (WebP)";
    return "";
}

int Resolution(const ReliefJobOptions& options, unsigned pictureWidth)
{
    if (options.resolutionGiven) return options.resolution;
    const double perMillimetre = std::floor(pictureWidth / options.width);
    return int(std::clamp(perMillimetre, 1.0, double(kMostDefaultResolution)));
}

// The length from the picture's aspect is rounded to whole grid cells: the grid covers whole cells only, so the
// relief then spans the length it is given.
double Length(const ReliefJobOptions& options, unsigned pictureWidth, unsigned pictureHeight)
{
    if (options.lengthGiven) return options.length;
    const int resolution = Resolution(options, pictureWidth);
    const double cells = std::round(options.width * pictureHeight / pictureWidth * resolution);
    return std::max(cells, 1.0) / resolution;
}

std::string Millimetres(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

Rop* MakeWorkspace(const ReliefJobResult& result)
{
    RopWorkspaceParams block{};
    block.unitIndex = 1;
    block.width = result.width;
    block.length = result.length;
    block.resolution = result.resolution;
    block.corner1 = Point3{0.0, 0.0, 0.0};
    block.corner2 = Point3{result.width, result.length, 0.0};
    Rop* rop = nullptr;
    return Rop::Create(ROP_WORKSPACE, L"Relief", &block, nullptr, nullptr, nullptr, nullptr, &rop) == 0 ? rop : nullptr;
}

// The relief: grey 255 of the (inverted, for dark high) picture becomes the height, smoothed first.
Rop* MakeRelief(CRasterImage* picture, const ReliefJobOptions& options, const ReliefJobResult& result)
{
    RopReliefParams block{};
    block.combineMode = COMBINE_CREATE;
    block.weightRed = block.weightGreen = block.weightBlue = 255;
    block.invertColor = options.lightHigh ? 0 : 1;
    block.height = options.height;
    block.sizeX = result.width;
    block.sizeY = result.length;
    block.smoothing = options.smoothing;
    block.image = picture;
    Rop* rop = nullptr;
    if (Rop::Create(ROP_RELIEF, L"Relief", nullptr, &block, nullptr, nullptr, nullptr, &rop) == 0) return rop;
    delete picture;
    return nullptr;
}

// Outlines of the pixels on the high side of the threshold, smoothed and fitted with arcs.
Rop* MakeTracing(CRasterImage* picture, const ReliefJobOptions& options, const ReliefJobResult& result)
{
    RopRasVecParams block{};
    block.sizeX = result.width;
    block.sizeY = result.length;
    block.resolution = result.resolution;
    block.threshold = options.threshold;
    block.invert = options.lightHigh ? 0 : 1;
    block.fitArcs = 1;
    block.tolerance = 0.05;
    block.checkArcFit = 1;
    block.arcFitTolerance = 0.02;
    block.corner1 = Point3{0.0, 0.0, 0.0};
    block.corner2 = Point3{result.width, result.length, 0.0};
    block.image = picture;
    Rop* rop = nullptr;
    if (Rop::Create(ROP_RASTER_TO_VECTOR, L"Outlines", nullptr, nullptr, &block, nullptr, nullptr, &rop) == 0)
        return rop;
    delete picture;
    return nullptr;
}

// A grey hillshade of the grid lit from the north-west, the grid's lowest row at the picture's bottom, written with
// `options`; on a failure `why` says what failed.
bool WriteHillshade(const GBuff* grid, const std::string& path, const FileReplaceOptions& options, std::string& why)
{
    CxImage shade;
    const int nx = grid->nx, ny = grid->ny;
    if (!shade.Create(DWORD(nx * kShadeScale), DWORD(ny * kShadeScale), 24)) {
        why = path + ": out of memory";
        return false;
    }
    const double light[3] = {-0.5, 0.5, 0.7071};
    auto height = [&](int i, int j) {
        i = std::clamp(i, 0, nx - 1);
        j = std::clamp(j, 0, ny - 1);
        return double(grid->heights[size_t(i) * ny + j]);
    };
    // Row by row of the picture, each node's grey written into its square of pixels.
    for (int j = 0; j < ny; ++j) {
        BYTE* rows[kShadeScale];
        for (int b = 0; b < kShadeScale; ++b) rows[b] = shade.GetBits(DWORD(j * kShadeScale + b));
        for (int i = 0; i < nx; ++i) {
            const double gx = (height(i + 1, j) - height(i - 1, j)) / (2 * grid->dx);
            const double gy = (height(i, j + 1) - height(i, j - 1)) / (2 * grid->dy);
            const double norm = std::sqrt(gx * gx + gy * gy + 1.0);
            const double lit = (-gx * light[0] - gy * light[1] + light[2]) / norm;
            const BYTE v = BYTE(std::clamp(40.0 + 215.0 * lit, 0.0, 255.0));
            for (BYTE* row : rows) std::memset(row + size_t(i) * kShadeScale * 3, v, kShadeScale * 3);
        }
    }
    std::vector<BYTE> bytes;
    if (!shade.Encode(bytes, CXIMAGE_FORMAT_PNG)) {
        why = path + ": " + shade.GetLastError();
        return false;
    }
    return FileReplaceWhole(path, bytes.data(), bytes.size(), options, &why) == 0;
}

// The traced curves as a region file, written with `options`; on a failure `why` says what failed.
bool WriteCurves(TraceNode* traces, const std::string& path, const FileReplaceOptions& options, std::string& why)
{
    return FileWriteStream(
               path, [&](std::FILE* file) { return RGNFILEWriteList(file, traces) == KRT_OK; }, options, &why) == 0;
}

// Work run on a thread of its own beside the caller's, or by Finish when no thread can be started.
class BesideTask {
public:
    explicit BesideTask(std::function<bool()> work) : m_work(std::move(work))
    {
        try {
            m_thread = std::thread([this] {
                try {
                    m_done = m_work();
                } catch (const std::exception&) {
                    m_done = false;
                }
            });
        } catch (const std::system_error&) {
        }
    }
    ~BesideTask() { Finish(); }
    BesideTask(const BesideTask&) = delete;
    BesideTask& operator=(const BesideTask&) = delete;

    // Waits for the work (or does it now); what it answered.
    bool Finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        else if (m_work)
            m_done = m_work();
        m_work = nullptr;
        return m_done;
    }

private:
    std::function<bool()> m_work;
    bool m_done = false;
    std::thread m_thread;
};

// Makes the output folder when it is missing; the reason when it is not a folder we may write into.
std::string PrepareFolder(const std::string& outdir)
{
    struct stat status;
    if (stat(outdir.c_str(), &status) != 0) {
        std::error_code error;
        if (!std::filesystem::create_directories(outdir, error) && error)
            return outdir + ": the folder cannot be made (" + error.message() + ")";
        return "";
    }
    if (!S_ISDIR(status.st_mode)) return outdir + ": not a folder";
    if (access(outdir.c_str(), W_OK | X_OK) != 0)
        return outdir + ": the folder cannot be written (" + std::strerror(errno) + ")";
    return "";
}

} // namespace

std::string ReliefPictureProblem(const std::string& picturePath)
{
    struct stat status;
    if (stat(picturePath.c_str(), &status) != 0)
        return picturePath + ": " + (errno == ENOENT ? "no such file" : std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return picturePath + ": a folder, not a picture";
    if (!S_ISREG(status.st_mode)) return picturePath + ": not a regular file";
    CxImage picture;
    if (picture.Load(picturePath.c_str(), CXIMAGE_FORMAT_UNKNOWN)) return "";
    const std::string format = UnreadFormat(picturePath);
    if (!format.empty())
        return picturePath + ": a " + format + " picture, which is not read here (BMP, JPEG and GIF are)";
    const std::string error = picture.GetLastError();
    if (error == "not a BMP, JPEG or GIF picture") return picturePath + ": not a picture we read (BMP, JPEG or GIF)";
    return picturePath + ": a damaged picture (" + error + ")";
}

std::string ReliefOptionsProblem(const ReliefJobOptions& options, unsigned pictureWidth, unsigned pictureHeight)
{
    if (!PositiveFinite(options.width)) return "the width must be a positive number of millimetres";
    if (options.lengthGiven && !PositiveFinite(options.length))
        return "the length must be a positive number of millimetres";
    if (options.resolutionGiven && options.resolution < 1)
        return "the resolution must be a whole number of nodes per millimetre, 1 or more";
    if (!PositiveFinite(options.height)) return "the height must be a positive number of millimetres";
    if (options.height > kMostHeight)
        return "the height must be at most " + Millimetres(kMostHeight) + " mm, the most a height grid holds";
    if (options.smoothing < 0 || options.smoothing > RELIEF_MAX_SMOOTHING)
        return "the smoothing must be from 0 to " + std::to_string(RELIEF_MAX_SMOOTHING);
    if (options.threshold < 0 || options.threshold > 255) return "the threshold must be from 0 to 255";
    if (pictureWidth == 0 || pictureHeight == 0) return "the picture is empty";
    const int resolution = Resolution(options, pictureWidth);
    const double length = Length(options, pictureWidth, pictureHeight);
    if (!PositiveFinite(length)) return "the length must be a positive number of millimetres";
    const double nodes = (options.width * resolution + 1.0) * (length * resolution + 1.0);
    if (!(nodes <= double(RELIEF_MAX_GRID_NODES)))
        return "a grid of " + Millimetres(options.width) + " x " + Millimetres(length) + " mm at " +
               std::to_string(resolution) + " nodes per mm has more than " + std::to_string(RELIEF_MAX_GRID_NODES) +
               " nodes";
    // The grid covers whole cells only: a side shorter than one would leave no relief to write.
    int32_t nx = 0, ny = 0;
    const double cell = 1.0 / resolution;
    const std::string oneCell = Millimetres(cell) + " mm at " + std::to_string(resolution) + " nodes per mm";
    if (GBUFFExactRangeNodeCounts(cell, options.width, length, &nx, &ny) != 0 || nx < 2)
        return "the width must span at least one grid cell, " + oneCell;
    if (ny < 2) return "the length must span at least one grid cell, " + oneCell;
    return "";
}

void ReliefOutputPaths(const std::string& picturePath, const std::string& outdir, ReliefJobResult& result)
{
    const std::string name = std::filesystem::path(picturePath).stem().string();
    const std::filesystem::path folder(outdir);
    result.stlPath = (folder / (name + ".stl")).string();
    result.curvesPath = (folder / (name + "_curves.zrn")).string();
    result.shadePath = (folder / (name + "_relief.png")).string();
}

// The manager owns the operations and frees them with the project.
struct ReliefProject {
    CROpman opman{nullptr};
    Rop* project = nullptr; // the workspace's project, whose grid is the relief
    Rop* tracing = nullptr;
};

void ReliefProjectDeleter::operator()(ReliefProject* project) const { delete project; }

const GBuff* ReliefProjectGrid(const ReliefProject& project) { return project.project->grid; }

int BuildReliefProject(const std::string& picturePath, const std::string& outdir, const ReliefJobOptions& options,
                       ReliefJobResult& result, std::string& why, void (*progress)(const char* step),
                       ReliefProjectPtr& built)
{
    auto step = [&](const char* name) {
        if (progress) progress(name);
    };
    result = ReliefJobResult{};
    ReliefOutputPaths(picturePath, outdir, result);
    if ((why = ReliefPictureProblem(picturePath)) != "") return 1;
    step("reading the picture");
    CRasterImage* reliefPicture = LoadPicture(picturePath);
    CRasterImage* tracingPicture = LoadPicture(picturePath);
    if (!reliefPicture || !tracingPicture) {
        delete reliefPicture;
        delete tracingPicture;
        why = picturePath + ": the picture could not be read";
        return 1;
    }
    result.pictureWidth = reliefPicture->GetImageWidth();
    result.pictureHeight = reliefPicture->GetImageHeight();
    if ((why = ReliefOptionsProblem(options, result.pictureWidth, result.pictureHeight)) != "") {
        delete reliefPicture;
        delete tracingPicture;
        return 1;
    }
    result.width = options.width;
    result.length = Length(options, result.pictureWidth, result.pictureHeight);
    result.resolution = Resolution(options, result.pictureWidth);
    if ((why = PrepareFolder(outdir)) != "") {
        delete reliefPicture;
        delete tracingPicture;
        return 1;
    }

    auto made = std::make_unique<ReliefProject>();
    CROpman& opman = made->opman;
    Rop* workspace = MakeWorkspace(result);
    Rop* relief = MakeRelief(reliefPicture, options, result);
    Rop* tracing = MakeTracing(tracingPicture, options, result);
    bool listed = true;
    for (Rop* op : {workspace, relief, tracing}) {
        if (op && opman.AddOperation(op) == 0) continue;
        listed = false;
        if (op) {
            op->FreeData();
            std::free(op);
        }
    }
    if (!listed) {
        why = "out of memory while the operations were made";
        return 1;
    }
    Rop* project = opman.FindProject(relief);
    step("building the relief");
    int status = opman.BuildWorkspace(workspace);
    if (status == 0) status = opman.BuildRelief(relief, project);
    if (status == 0) {
        step("tracing the outlines");
        status = opman.BuildRasterToVector(tracing, opman.FindProject(tracing));
    }
    if (status != 0) {
        why = status == KRT_ERR_NOMEM ? "out of memory while the relief was built"
                                      : "the relief could not be built (kernel status " + std::to_string(status) + ")";
        return 1;
    }
    result.nx = project->grid->nx;
    result.ny = project->grid->ny;
    // What the grid spans: whole cells, a given size that is not a whole number of cells cut to them.
    result.width = (result.nx - 1) * project->grid->dx;
    result.length = (result.ny - 1) * project->grid->dy;
    made->project = project;
    made->tracing = tracing;
    built.reset(made.release());
    return 0;
}

int WriteReliefFiles(const ReliefProject& built, ReliefJobResult& result, std::string& why,
                     void (*progress)(const char* step))
{
    auto step = [&](const char* name) {
        if (progress) progress(name);
    };
    const GBuff* grid = built.project->grid;
    // The three files stand or fall together: each is written beside its name and put in place only when all
    // three were written, so that a failed run leaves an earlier run's files as they were. An output whose name is
    // a FIFO or a device is written into at once.
    FileWriteGroup outputs;
    FileReplaceOptions options;
    options.group = &outputs;
    // The hillshade is written on a thread of its own while the STL and the curves are written here: all three
    // only read the finished project.
    std::string shadeWhy;
    BesideTask shading([&] { return WriteHillshade(grid, result.shadePath, options, shadeWhy); });
    step("writing the STL file");
    bool written = WriteGridStlFile(grid, result.stlPath, &result.triangles, &why, options) == 0;
    if (written) {
        step("writing the curves");
        written = WriteCurves(built.tracing->traces, result.curvesPath, options, why);
        result.curves = RGNFILEBlockCount(built.tracing->traces);
    }
    step("writing the hillshade");
    const bool shaded = shading.Finish();
    if (written && !shaded) why = shadeWhy;
    if (!written || !shaded) return 1;
    return outputs.Commit(&why) == 0 ? 0 : 1;
}

int RunReliefJob(const std::string& picturePath, const std::string& outdir, const ReliefJobOptions& options,
                 ReliefJobResult& result, std::string& why, void (*progress)(const char* step))
{
    ReliefProjectPtr project;
    if (BuildReliefProject(picturePath, outdir, options, result, why, progress, project) != 0) return 1;
    return WriteReliefFiles(*project, result, why, progress);
}
