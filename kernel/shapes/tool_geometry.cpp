// Cutter geometry from the dimensions of the standard types, and from the
// stroked profile for the profiled ones.

#include "kernel/shapes/tool_geometry.h"

#include <cmath>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

// Heights and depths under this count as the tip.
constexpr double kAtTip = 1e-14;
// Share of the diameter a full engagement is said to cut.
constexpr double kFullWidth = 0.999;

bool goodLength(double value) { return std::isfinite(value) && value >= 0.0; }

// Square root of a radicand that rounding may have taken just below zero.
double rootOf(double radicand) { return std::sqrt(radicand > 0.0 ? radicand : 0.0); }

// Radius at the height from the stroked profile: the crossing of the horizontal line at that height nearest the
// axis, found in the plane the profile maps to under (x, y, z) -> (-x, z, y).
int profileRadiusAt(const MTool* tool, double height, double* radius)
{
    if (!tool->strokedProfile) return KRT_ERR_ARG;
    if (height < kAtTip) {
        *radius = tool->radius;
        return KRT_OK;
    }
    double reach = tool->radius;
    TRACEForEachPoint(tool->strokedProfile, [&](TracePt* pt) { reach = std::fmax(reach, std::fabs(pt->pos.x)); });

    Csys frame{};
    const Point3 across{-1.0, 0.0, 0.0};
    const Point3 up{0.0, 0.0, 1.0};
    FRAMEFromXY(&across, &up, &frame.axes);
    Trace* profile = nullptr;
    Trace* line = nullptr;
    ElemArray* crossings = nullptr;
    ElemArray* places = nullptr;
    int status = TRCFIXCopyTrace(tool->strokedProfile, &profile);
    if (status == KRT_OK) status = LSTCreate(sizeof(TracePt), &line);
    TracePt end{};
    end.pos = {0.0, 0.0, height};
    if (status == KRT_OK) status = LSTAppend(line, &end);
    end.pos = {-2.0 * reach, 0.0, height};
    if (status == KRT_OK) status = LSTAppend(line, &end);
    if (status == KRT_OK) status = ARRCreate(sizeof(Intersection), 10, 10, &crossings);
    if (status == KRT_OK) status = ARRCreate(sizeof(TraceLoc), 10, 10, &places);
    if (status == KRT_OK) {
        TRACETransformCsys(0, &frame, profile);
        TRACETransformCsys(0, &frame, line);
        status = TRCQIntersectTraces(profile, line, crossings);
    }
    const Intersection* found = crossings ? static_cast<const Intersection*>(crossings->data) : nullptr;
    for (int i = 0; status == KRT_OK && i < crossings->count; ++i) status = ARRAppend(&found[i].first, places);
    if (status == KRT_OK) status = ARRSort(places, TRCQCompareLocations);
    if (status == KRT_OK) {
        // In that plane x is the distance from the axis; the first of the nearest crossings in profile order.
        const TraceLoc* loc = static_cast<const TraceLoc*>(places->data);
        int best = -1;
        for (int i = 0; i < places->count; ++i)
            if (best < 0 || loc[i].point.x < loc[best].point.x) best = i;
        if (best < 0)
            status = KRT_ERR_ARG;
        else
            *radius = std::fabs(loc[best].point.x);
    }
    ARRFree(places);
    ARRFree(crossings);
    if (line) LSTDestroy(&line);
    if (profile) LSTDestroy(&profile);
    return status;
}

} // namespace

int TOOLGetRadiusAtHeight(const MTool* tool, double height, double* radius)
{
    if (!tool || !radius || !goodLength(height)) return KRT_ERR_ARG;
    const double R = tool->radius;
    const double r = tool->cornerRadius;
    const bool atTip = height < kAtTip;
    switch (tool->type) {
    case TOOL_FLAT:
    case TOOL_TAPER_FLAT: *radius = atTip || tool->type == TOOL_FLAT ? R : R + height * tool->taperTan; return KRT_OK;
    case TOOL_BALL:
    case TOOL_TAPER_BALL:
        if (atTip)
            *radius = 0.0;
        else if (height < R)
            *radius = rootOf(R * R - (R - height) * (R - height));
        else
            *radius = tool->type == TOOL_BALL ? R : R + (height - R) * tool->taperTan;
        return KRT_OK;
    case TOOL_BULL:
    case TOOL_TAPER_BULL: {
        const double c = r * tool->taperCos;
        const double s = r * tool->taperSin;
        if (atTip)
            *radius = R - c;
        else if (height < r - s)
            *radius = rootOf(r * r - (r - height) * (r - height)) + R - c;
        else
            *radius = tool->type == TOOL_BULL ? R : R + (height - r + s) * tool->taperTan;
        return KRT_OK;
    }
    case TOOL_FLAT_OUTLINE:
    case TOOL_NECKED_FLAT:
    case TOOL_UNDERCUT:
    case TOOL_HEAD_ON_NECK:
    case TOOL_FROM_TRACE: return profileRadiusAt(tool, height, radius);
    default: return KRT_ERR_ARG;
    }
}

int TOOLGetHeightAtRadius(const MTool* tool, double distance, double* height)
{
    if (!tool || !height || !goodLength(distance)) return KRT_ERR_ARG;
    const double R = tool->radius;
    const double r = tool->cornerRadius;
    const double x = distance;
    switch (tool->type) {
    case TOOL_FLAT: *height = 0.0; return KRT_OK;
    case TOOL_TAPER_FLAT: *height = x <= R ? 0.0 : (x - R) / tool->taperTan; return KRT_OK;
    case TOOL_BALL:
    case TOOL_TAPER_BALL:
        if (x <= kAtTip)
            *height = 0.0;
        else if (x < R + kAtTip)
            *height = R - rootOf(R * R - x * x);
        else
            *height = tool->type == TOOL_BALL ? R : R + (x - R) / tool->taperTan;
        return KRT_OK;
    case TOOL_BULL:
    case TOOL_TAPER_BULL: {
        const double c = r * tool->taperCos;
        if (x < R - c) {
            *height = 0.0;
        } else if (x < R + kAtTip) {
            const double u = tool->type == TOOL_BULL ? x - R + r : c + x - R;
            *height = r - rootOf(r * r - u * u);
        } else {
            *height = tool->type == TOOL_BULL ? r : (x - R) / tool->taperTan + r - r * tool->taperSin;
        }
        return KRT_OK;
    }
    default: return KRT_ERR_ARG;
    }
}

int TOOLGetCutWidth(double depth, const MTool* tool, double* width)
{
    if (!tool || !width || !goodLength(depth)) return KRT_ERR_ARG;
    const double R = tool->radius;
    const double r = tool->cornerRadius;
    switch (tool->type) {
    case TOOL_FLAT:
    case TOOL_TAPER_FLAT: *width = 2.0 * R * kFullWidth; break;
    case TOOL_BALL:
    case TOOL_TAPER_BALL:
        if (depth >= R) {
            *width = 2.0 * R * kFullWidth;
        } else {
            // A ball touching the surface still leaves a mark of some width.
            const double x = std::fabs(depth) <= 1e-6 ? 0.001 : depth;
            *width = 2.0 * rootOf(R * R - (R - x) * (R - x));
        }
        break;
    case TOOL_BULL:
    case TOOL_TAPER_BULL:
        *width = r <= depth ? 2.0 * R * kFullWidth : 2.0 * (rootOf(r * r - (r - depth) * (r - depth)) + R - r);
        break;
    default: break;
    }
    return KRT_OK;
}

int TOOLGetBallCutWidth(double depth, const MTool* tool, double* width)
{
    if (!tool || !width || !goodLength(depth)) return KRT_ERR_ARG;
    const double R = tool->radius;
    if (R <= depth) {
        *width = 2.0 * R * kFullWidth;
        return KRT_OK;
    }
    double x = depth;
    if (std::fabs(depth) <= 1e-6) TOLGet(TOL_ARC, &x);
    *width = 2.0 * rootOf(R * R - (R - x) * (R - x));
    return KRT_OK;
}

int TOOLGetBallChordWidth(const MTool* tool, double depth, double* width)
{
    if (!tool) return KRT_ERR_EMPTY;
    if (!width || !goodLength(depth)) return KRT_ERR_ARG;
    const double R = tool->radius;
    // Above its centre a ball cutter goes on at its full width.
    *width = depth >= R ? 2.0 * R : 2.0 * rootOf(R * R - (R - depth) * (R - depth));
    return KRT_OK;
}

double TOOLGetRadiusOrQuarterTop(const MTool* tool)
{
    if (!tool) return 0.0;
    const double R = tool->radius;
    if (std::fabs(tool->taperAngle) <= 1e-14) return R;
    const double quarter = 0.25 * (tool->taperAngle > 0.0 ? tool->topRadius : R);
    return quarter > R ? quarter : R;
}

int TOOLGetContactPoint(const MTool* tool, const Point3* point, const Point3* normal, Point3* tip)
{
    if (!tool || !point || !normal || !tip) return KRT_ERR_ARG;
    Point3 n = *normal;
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || !std::isfinite(point->x) ||
        !std::isfinite(point->y) || !std::isfinite(point->z))
        return KRT_ERR_ARG;
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 1e-14)) return KRT_ERR_ARG;
    n = {n.x / length, n.y / length, n.z / length};
    // Rounding may leave a horizontal normal a hair below level.
    if (n.z < -1e-12) return KRT_ERR_ARG;
    const double cosine = n.z > 0.0 ? n.z : 0.0;
    const double sine = std::sqrt(n.x * n.x + n.y * n.y);

    const double R = tool->radius;
    const double r = tool->cornerRadius;
    // The touching point lies d from the axis, where the side has the plane's slope sine / cosine; a plane steeper
    // than every slope of a tapered side touches the top of the flutes.
    const bool steeperThanTaper = sine * tool->taperTan > cosine;
    double d = 0.0;
    switch (tool->type) {
    case TOOL_FLAT: d = R; break;
    case TOOL_BALL: d = R * sine; break;
    case TOOL_BULL: d = R - r + r * sine; break;
    case TOOL_TAPER_FLAT: d = steeperThanTaper ? tool->topRadius : R; break;
    case TOOL_TAPER_BULL: d = steeperThanTaper ? tool->topRadius : R - r * tool->taperCos + r * sine; break;
    case TOOL_TAPER_BALL: {
        // The taper widens out of the ball's equator: the plane touches the ball or the top, where it lies lower.
        double onBall = 0.0, atTop = 0.0;
        int status = TOOLGetHeightAtRadius(tool, R * sine, &onBall);
        if (status == KRT_OK) status = TOOLGetHeightAtRadius(tool, tool->topRadius, &atTop);
        if (status != KRT_OK) return status;
        d = cosine * atTop - sine * tool->topRadius < cosine * onBall - sine * R * sine ? tool->topRadius : R * sine;
        break;
    }
    default: return KRT_ERR_ARG;
    }
    if (sine <= 1e-14) {
        *tip = *point;
        return KRT_OK;
    }
    double h = 0.0;
    const int status = TOOLGetHeightAtRadius(tool, d, &h);
    if (status != KRT_OK) return status;
    *tip = {point->x + d * n.x / sine, point->y + d * n.y / sine, point->z - h};
    return KRT_OK;
}
