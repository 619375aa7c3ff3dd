#pragma once
// The relief job behind kestrova-relief: a picture becomes a project through
// the operations manager (a workspace, a relief raised from the picture's dark
// or light areas, a tracing of the outlines of its dark areas), written out as
// an ASCII STL solid of the project grid, a region file of the curves and a
// PNG hillshade of the relief.

#include <string>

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
    long triangles = 0; // facets counted in the written STL file
    int curves = 0;     // curves read back from the written region file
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
// name of each step as it starts (may be null). 0 with `result` filled, or 1 with `why` set to one line; on a
// failure no file is left behind.
int RunReliefJob(const std::string& picturePath, const std::string& outdir, const ReliefJobOptions& options,
                 ReliefJobResult& result, std::string& why, void (*progress)(const char* step) = nullptr);
