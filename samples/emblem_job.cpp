// The main job of the sample program: the bundled picture becomes a project
// through the operations manager (a workspace, a relief raised from the
// picture's dark areas, a tracing of their outlines), written out as an ASCII
// STL of the project grid, a region file of the curves and a PNG hillshade.

#include "emblem_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/contours/region_file.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/grid_stl.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace {

// The project: 80 x 60 mm at 2 nodes per millimetre; the picture is laid over all of it.
constexpr double kWidth = 80.0, kLength = 60.0;
constexpr int kResolution = 2;
constexpr double kReliefHeight = 4.0;
// Each grid node becomes this many pixels of the hillshade, along each axis.
constexpr int kShadeScale = 4;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

CRasterImage* LoadPicture(const std::string& path)
{
    auto* picture = new CRasterImage();
    if (!picture->Load(path.c_str(), CXIMAGE_FORMAT_JPG) || !picture->IncreaseBpp(24)) {
        std::fprintf(stderr, "emblem: cannot read the picture %s\n", path.c_str());
        delete picture;
        return nullptr;
    }
    return picture;
}

Rop* MakeWorkspace()
{
    RopWorkspaceParams block{};
    block.unitIndex = 1;
    block.width = kWidth;
    block.length = kLength;
    block.resolution = kResolution;
    block.corner1 = Point3{0.0, 0.0, 0.0};
    block.corner2 = Point3{kWidth, kLength, 0.0};
    Rop* rop = nullptr;
    return Rop::Create(ROP_WORKSPACE, L"Emblem", &block, nullptr, nullptr, nullptr, nullptr, &rop) == 0 ? rop : nullptr;
}

// Dark areas high: the grey is inverted, then smoothed a little.
Rop* MakeRelief(CRasterImage* picture)
{
    RopReliefParams block{};
    block.combineMode = COMBINE_CREATE;
    block.weightRed = block.weightGreen = block.weightBlue = 255;
    block.invertColor = 1;
    block.height = kReliefHeight;
    block.sizeX = kWidth;
    block.sizeY = kLength;
    block.smoothing = 2;
    block.image = picture;
    Rop* rop = nullptr;
    if (Rop::Create(ROP_RELIEF, L"Emblem relief", nullptr, &block, nullptr, nullptr, nullptr, &rop) == 0) return rop;
    delete picture;
    return nullptr;
}

// Outlines of the pixels darker than the threshold, smoothed and fitted with arcs.
Rop* MakeTracing(CRasterImage* picture)
{
    RopRasVecParams block{};
    block.sizeX = kWidth;
    block.sizeY = kLength;
    block.resolution = kResolution;
    block.threshold = 128;
    block.invert = 1;
    block.fitArcs = 1;
    block.tolerance = 0.05;
    block.checkArcFit = 1;
    block.arcFitTolerance = 0.02;
    block.corner1 = Point3{0.0, 0.0, 0.0};
    block.corner2 = Point3{kWidth, kLength, 0.0};
    block.image = picture;
    Rop* rop = nullptr;
    if (Rop::Create(ROP_RASTER_TO_VECTOR, L"Emblem outlines", nullptr, nullptr, &block, nullptr, nullptr, &rop) == 0)
        return rop;
    delete picture;
    return nullptr;
}

// Writes the whole grid as an ASCII STL solid; *facets its triangle count.
int WriteStl(const GBuff* grid, const std::string& path, long* facets)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return -8;
    int status = GBUFFWriteStlText(file, grid, 0, grid->nx - 1, 0, grid->ny - 1);
    if (std::fclose(file) != 0 && status == 0) status = -16;
    // Two triangles per cell.
    *facets = 2L * (grid->nx - 1) * (grid->ny - 1);
    return status;
}

// A grey hillshade of the grid lit from the north-west, the grid's lowest row at the picture's bottom.
bool WriteHillshade(const GBuff* grid, const std::string& path)
{
    CxImage shade;
    const int nx = grid->nx, ny = grid->ny;
    if (!shade.Create(DWORD(nx * kShadeScale), DWORD(ny * kShadeScale), 24)) return false;
    const double light[3] = {-0.5, 0.5, 0.7071};
    auto height = [&](int i, int j) {
        i = std::clamp(i, 0, nx - 1);
        j = std::clamp(j, 0, ny - 1);
        return double(grid->heights[size_t(i) * ny + j]);
    };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double gx = (height(i + 1, j) - height(i - 1, j)) / (2 * grid->dx);
            const double gy = (height(i, j + 1) - height(i, j - 1)) / (2 * grid->dy);
            const double norm = std::sqrt(gx * gx + gy * gy + 1.0);
            const double lit = (-gx * light[0] - gy * light[1] + light[2]) / norm;
            const BYTE v = BYTE(std::clamp(40.0 + 215.0 * lit, 0.0, 255.0));
            for (int a = 0; a < kShadeScale; ++a)
                for (int b = 0; b < kShadeScale; ++b)
                    shade.SetPixelColor(i * kShadeScale + a, j * kShadeScale + b, RGBQUAD{v, v, v, 0});
        }
    return shade.Save(path.c_str(), CXIMAGE_FORMAT_PNG);
}

} // namespace

int RunEmblemJob(const std::string& picturePath, const std::string& outdir)
{
    CRasterImage* reliefPicture = LoadPicture(picturePath);
    CRasterImage* tracingPicture = LoadPicture(picturePath);
    if (!reliefPicture || !tracingPicture) {
        delete reliefPicture;
        delete tracingPicture;
        return 1;
    }
    std::printf("emblem: %s (%u x %u pixels)\n", picturePath.c_str(), reliefPicture->GetImageWidth(),
                reliefPicture->GetImageHeight());
    // The manager owns the operations from here and frees them at the end.
    CROpman opman(nullptr);
    Rop* workspace = MakeWorkspace();
    Rop* relief = MakeRelief(reliefPicture);
    Rop* tracing = MakeTracing(tracingPicture);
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
        std::fprintf(stderr, "emblem: an operation could not be made\n");
        return 1;
    }
    Rop* project = opman.FindProject(relief);
    int status = opman.BuildWorkspace(workspace);
    if (status == 0) status = opman.BuildRelief(relief, project);
    if (status == 0) status = opman.BuildRasterToVector(tracing, opman.FindProject(tracing));
    if (status != 0) {
        std::fprintf(stderr, "emblem: the project could not be built (status %d)\n", status);
        return 1;
    }

    const std::string stlPath = outdir + "/emblem.stl", curvesPath = outdir + "/emblem_curves.zrn",
                      shadePath = outdir + "/emblem_relief.png";
    long facets = 0;
    if ((status = WriteStl(project->grid, stlPath, &facets)) != 0) {
        std::fprintf(stderr, "emblem: %s could not be written (status %d)\n", stlPath.c_str(), status);
        return 1;
    }
    std::printf("emblem: project grid %s (%ld triangles, grid %d x %d)\n", stlPath.c_str(), facets, project->grid->nx,
                project->grid->ny);
    if ((status = RGNFILEWrite(Wide(curvesPath).c_str(), tracing->traces)) != 0) {
        std::fprintf(stderr, "emblem: %s could not be written (status %d)\n", curvesPath.c_str(), status);
        return 1;
    }
    std::printf("emblem: traced curves %s (%d curves)\n", curvesPath.c_str(), LSTNodeCount(tracing->traces));
    if (!WriteHillshade(project->grid, shadePath)) {
        std::fprintf(stderr, "emblem: %s could not be written\n", shadePath.c_str());
        return 1;
    }
    std::printf("emblem: relief picture %s\n", shadePath.c_str());
    return 0;
}
