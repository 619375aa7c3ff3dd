#pragma once
// The relief job behind kestrova-relief: a picture becomes a project through
// the operations manager (a workspace, a relief raised from the picture's dark
// or light areas, a tracing of the outlines of its dark areas), written out as
// an ASCII STL solid of the project grid, a region file of the curves and a
// PNG hillshade of the relief.

#include <memory>
#include <string>

struct GBuff;

// What the user may choose; the defaults are those of the bundled sample.
struct ReliefJobOptions {
    double width = 80.0;          // relief extent along x, millimetres
    bool lengthGiven = false;     // else the length is the width times the picture's height over its width
    double length = 0.0;          // extent along y, millimetres
    bool resolutionGiven = false; // else the picture's pixels per millimetre, 1 to 2
    int resolution = 0;           // grid nodes per millimetre
    double height = 4.0;          // the height of the highest grey
    bool lightHigh = false;       // light areas high instead of dark ones
    int smoothing = 2;            // binomial smoothing of the grey picture, 0..RELIEF_MAX_SMOOTHING
    int threshold = 128;          // the tracing outlines pixels darker than this (lighter with lightHigh), 0..255
};

// Files the job wrote and what they hold.
struct ReliefJobResult {
    unsigned pictureWidth = 0, pictureHeight = 0; // pixels
    double width = 0.0, length = 0.0;             // the relief's extent in millimetres
    int resolution = 0;                           // nodes per millimetre used
    int nx = 0, ny = 0;                           // grid nodes along x and y
    std::string stlPath, curvesPath, shadePath;
    long triangles = 0; // facets written into the STL file
    int curves = 0;     // curves the region file holds (blocks written)
};

// The reason a picture cannot be read (no such file, a folder, not a picture of a format we read, a damaged
// picture), or empty when it can: checked before anything is built.
std::string ReliefPictureProblem(const std::string& picturePath);
// The reason the options cannot make a relief (the limits the relief and tracing operations keep), or empty.
// `pictureWidth` and `pictureHeight` give the aspect ratio and the default resolution.
std::string ReliefOptionsProblem(const ReliefJobOptions& options, unsigned pictureWidth, unsigned pictureHeight);
// The names the job writes for the picture in `outdir`: NAME.stl, NAME_curves.zrn, NAME_relief.png, NAME the
// picture's file name without its extension.
void ReliefOutputPaths(const std::string& picturePath, const std::string& outdir, ReliefJobResult& result);

// Builds the project from the picture and writes its three files into `outdir`; `progress` is called with the
// name of each step as it starts (may be null). 0 with `result` filled, or 1 with `why` set to one line; a
// failure makes no file and leaves those of an earlier run as they were (an output whose name is a FIFO or a
// device has had what was written into it). BuildReliefProject then WriteReliefFiles.
int RunReliefJob(const std::string& picturePath, const std::string& outdir, const ReliefJobOptions& options,
                 ReliefJobResult& result, std::string& why, void (*progress)(const char* step) = nullptr);

// The project the job builds: the operations manager with its workspace, relief and tracing, and what they made,
// kept until its files are written.
struct ReliefProject;
struct ReliefProjectDeleter {
    void operator()(ReliefProject* project) const;
};
using ReliefProjectPtr = std::unique_ptr<ReliefProject, ReliefProjectDeleter>;

// The job's first half: checks the picture, the options and the output folder (made when missing), then builds
// the project. 0 with `project` set and `result` filled but for what the files hold, or 1 with `why` set and
// nothing built or written.
int BuildReliefProject(const std::string& picturePath, const std::string& outdir, const ReliefJobOptions& options,
                       ReliefJobResult& result, std::string& why, void (*progress)(const char* step),
                       ReliefProjectPtr& project);
// The project's relief grid (borrowed from the project).
const GBuff* ReliefProjectGrid(const ReliefProject& project);
// The job's second half: writes the three files `result` names, the hillshade on a thread of its own beside the
// STL and the curves, and counts what they hold into `result`. The three are put in place together once all were
// written. 0, or 1 with `why` set, no file made and the files of an earlier run as they were.
int WriteReliefFiles(const ReliefProject& project, ReliefJobResult& result, std::string& why,
                     void (*progress)(const char* step) = nullptr);
