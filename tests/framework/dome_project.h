#pragma once
// The project the view drawing tests show, made through the command handler's
// operations manager: a 10 x 5 workspace at 2 nodes a unit (21 x 11 nodes), a
// relief on it whose grid is a dome 3 high over the middle, combined into the
// project's grid that the views show, and a tracing of two curves (a zigzag
// and a closed square). The tests in this process and the test plug-in that
// makes it in kestrova-host both build it from here, and both read the
// pictures with the probes of dome_probes.h.

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/heightgrid/gbuff.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace dome_project {

constexpr int kNx = 21, kNy = 11;  // nodes
constexpr double kSpacing = 0.5;   // between nodes
constexpr double kWidth = 10, kLength = 5;

// The relief's height at (x, y): a dome 3 high over the middle of the workspace, flat at the rim.
inline double Dome(double x, double y)
{
    const double r2 = ((x - 5) * (x - 5)) / 9 + ((y - 2.5) * (y - 2.5)) / 2.25;
    return r2 < 1 ? 3 * (1 - r2) : 0;
}

// The traced curves, point by point.
inline std::vector<std::vector<Point3>> TracedCurves()
{
    return {{{1, 1, 0}, {3, 4, 0}, {5, 1, 0}, {7, 4, 0}}, {{8, 1, 0}, {9.5, 1, 0}, {9.5, 4, 0}, {8, 4, 0}, {8, 1, 0}}};
}

struct Project {
    Rop* workspace = nullptr;
    Rop* relief = nullptr;
    Rop* tracing = nullptr;
};

// Appends a trace of the points to the list; false when the list cannot take it.
inline bool AppendTrace(TraceList* list, const std::vector<Point3>& points)
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != 0) return false;
    for (const Point3& p : points) {
        TracePt pt{};
        pt.pos = p;
        if (LSTAppend(trace, &pt) != 0) return false;
    }
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (node == nullptr) return false;
    node->next = node->prev = node;
    node->trace = trace;
    return LSTNodeAppend(node, list) == 0;
}

// Makes the three operations and adds them to the handler's operations manager (which owns them from then on),
// the relief's display mesh built. Empty when all went well, else what failed.
inline std::string Build(CKestrovaCmdHandler& handler, Project& project)
{
    CROpman& opman = *handler.opman;
    RopWorkspaceParams block{};
    block.width = kWidth;
    block.length = kLength;
    block.resolution = 1 / kSpacing;
    block.corner2 = {kWidth, kLength, 0};
    if (Rop::Create(ROP_WORKSPACE, L"project", &block, nullptr, nullptr, nullptr, nullptr, &project.workspace) != 0)
        return "the workspace was not made";
    if (opman.BuildWorkspace(project.workspace) != 0) return "the workspace's grid was not built";
    if (opman.AddOperation(project.workspace) != 0) return "the workspace was not added";

    if (Rop::Create(ROP_RELIEF, L"dome", nullptr, nullptr, nullptr, nullptr, nullptr, &project.relief) != 0)
        return "the relief was not made";
    const GBuff& g = *project.workspace->grid;
    const Box range{{g.range[0], g.range[2], 0, g.range[1], g.range[3], 0}};
    if (GBUFFBuildExactRangeBuff(&range, Point3{0, 0, 0}, 0.1, kSpacing, kWidth, kLength, &project.relief->grid) != 0)
        return "the relief's grid was not built";
    if (project.relief->grid->nx != kNx || project.relief->grid->ny != kNy)
        return "the relief's grid is not 21 x 11 nodes";
    for (int i = 0; i < kNx; ++i)
        for (int j = 0; j < kNy; ++j)
            project.relief->grid->heights[i * kNy + j] = static_cast<float>(Dome(kSpacing * i, kSpacing * j));
    if (opman.AddOperation(project.relief) != 0) return "the relief was not added";
    // Combined into the project's grid as its builder combines it: the views show the project.
    if (CReliefObject::CombineGrids(project.workspace->grid, project.relief->grid, COMBINE_UNITE) != 0)
        return "the relief was not combined into the project";
    if (opman.ShowProject(project.relief) != 0) return "the display mesh was not built";

    if (Rop::Create(ROP_RASTER_TO_VECTOR, L"traced", nullptr, nullptr, nullptr, nullptr, nullptr, &project.tracing) !=
        0)
        return "the tracing was not made";
    project.tracing->traces = nullptr;
    for (const std::vector<Point3>& points : TracedCurves())
        if (!AppendTrace(&project.tracing->traces, points)) return "a trace was not made";
    if (opman.AddOperation(project.tracing) != 0) return "the tracing was not added";
    return {};
}

} // namespace dome_project
