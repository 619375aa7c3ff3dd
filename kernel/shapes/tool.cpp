// The cutter record: creation and re-setting share one path that fills a
// copy of the cutter, builds the copy's profiles and only then replaces the
// cutter, so that a failure anywhere changes nothing.

#include "kernel/shapes/tool.h"

#include <cmath>
#include <cstdlib>

#include "kernel/curves/trace_copy.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/shapes/tool_profile.h"

namespace {

constexpr double kDegToRad = 3.141592653589793 / 180.0;
// Dimension differences under this count as equal when the type is derived.
constexpr double kTypeTol = 1e-6;

// The parameters creation and re-setting take.
struct ToolParams {
    // For a standard type this only selects the path through fillStandard, which derives the
    // stored type from the dimensions; a profiled type is stored as given.
    int type;
    const wchar_t* name;
    int clockwise;
    double diameter;
    double cornerRadius;
    double fluteLength;
    double totalLength;
    double taperAngle;
    double tipAngle;
    int recessed;
    double ringWidth;
    double neckDiameter;
    double spareReal;
    // Borrowed from the caller and not freed here. Its presence also relaxes the flute length
    // check in checkParams.
    Trace* outline;
};

// Relies on the profiled types having consecutive values between these two.
bool isProfiledType(int type) { return type >= TOOL_FLAT_OUTLINE && type <= TOOL_FROM_TRACE; }

int checkParams(const ToolParams& p)
{
    const double values[] = {p.diameter, p.cornerRadius, p.fluteLength,  p.totalLength, p.taperAngle,
                             p.tipAngle, p.ringWidth,    p.neckDiameter, p.spareReal};
    // Runs before the range checks because a NaN makes every comparison below false and would pass
    // them all.
    for (double v : values)
        if (!std::isfinite(v)) return KRT_ERR_ARG;
    if (!TOOLIsStandardType(p.type) && !isProfiledType(p.type)) return KRT_ERR_ARG;
    if (p.totalLength <= 0.0) return KRT_ERR_ARG;
    // Without an outline the flute must end below the top: flute 30 with total 30 is refused. With
    // an outline the flute length is not checked against the total.
    if (!p.outline && (p.totalLength <= p.fluteLength || p.fluteLength < 0.0)) return KRT_ERR_ARG;
    // A cutter without width cuts nothing, whatever its type.
    if (p.diameter <= 0.0) return KRT_ERR_ARG;
    if (isProfiledType(p.type) && p.taperAngle < 0.0) return KRT_ERR_ARG;
    return KRT_OK;
}

// Derived values of a straight cutter.
void setStraight(MTool* tool)
{
    // These are the values of a zero taper angle. The tangent values stay 0 even for a ball or
    // bull cutter, and TOOLCreateOffset keeps them so.
    tool->topRadius = tool->radius;
    tool->tangentX = tool->tangentHeight = tool->taperLength = tool->taperTan = 0.0;
    tool->taperCos = 1.0;
    tool->taperSin = 0.0;
}

// Derived values of a cutter tapered by its taper angle with the corner radius r.
void setTapered(MTool* tool, double r)
{
    const double a = tool->taperAngle * kDegToRad;
    tool->taperTan = std::tan(a);
    tool->taperCos = std::cos(a);
    tool->taperSin = std::sin(a);
    // The flute widens from the height where the corner ends, (1 - sin a) r, up to the flute
    // length. With radius 5, r 1, taper 30 degrees and flute 20, that height is 0.5, so the top
    // radius is 5 + 0.577 * 19.5, about 16.26.
    tool->topRadius = tool->radius + tool->taperTan * (tool->fluteLength - r + r * tool->taperSin);
    tool->tangentX = tool->radius + (1.0 - tool->taperCos) * r;
    tool->tangentHeight = (1.0 - tool->taperSin) * r;
    tool->taperLength = tool->fluteLength - tool->tangentHeight;
}

// The fields every type takes from the parameters.
void setCommon(const ToolParams& p, MTool* tool)
{
    U16CopyCut(tool->name, TOOL_NAME_CHARS - 1, p.name);
    tool->taperAngle = p.taperAngle;
    tool->tipAngle = p.tipAngle;
    tool->direction = p.clockwise ? TOOL_CLOCKWISE : TOOL_COUNTER_CLOCKWISE;
    tool->fluteLength = p.fluteLength;
    tool->totalLength = p.totalLength;
    tool->neckDiameter = p.neckDiameter;
    tool->radius = tool->profileRadius = p.diameter / 2.0;
}

int setRecess(const ToolParams& p, MTool* tool)
{
    // The flag and the width count only together; if either is missing both are cleared, so a
    // stored width always comes with a set flag.
    if (p.ringWidth <= 0.0 || !p.recessed) {
        tool->recessed = 0;
        tool->ringWidth = 0.0;
        return KRT_OK;
    }
    // A ring exactly as wide as the radius is accepted: with radius 5, width 5 passes and width 6
    // is refused.
    if (tool->radius < p.ringWidth) return KRT_ERR_ARG;
    tool->recessed = p.recessed;
    tool->ringWidth = p.ringWidth;
    return KRT_OK;
}

// A standard cutter: the type follows from the diameter, corner radius and taper.
int fillStandard(const ToolParams& p, bool reset, MTool* tool)
{
    setCommon(p, tool);
    // The spareReal passed in is not used for a standard cutter: creation zeroes the field and
    // re-setting keeps the value the cutter had.
    if (!reset) tool->spareReal = 0.0;
    const double R = tool->radius;
    const double r = p.cornerRadius;
    // For diameter 10, r 0 gives a flat, r 5 a ball, r 2 a bull, and r 6 is refused because the
    // corner would be wider than the cutter. A ball stores R rather than r, so its corner and
    // radius match exactly.
    if (p.taperAngle == 0.0) {
        if (r <= kTypeTol) {
            tool->type = TOOL_FLAT;
            tool->cornerRadius = 0.0;
        } else if (std::fabs(R - r) <= kTypeTol) {
            tool->type = TOOL_BALL;
            tool->cornerRadius = R;
        } else if (R - r >= kTypeTol) {
            tool->type = TOOL_BULL;
            tool->cornerRadius = r;
        } else {
            return KRT_ERR_ARG;
        }
        setStraight(tool);
    } else {
        // A tapered ball is one whose ball meets the taper at the radius: r cos a = R.
        const double rim = p.diameter - 2.0 * r * std::cos(p.taperAngle * kDegToRad);
        // For diameter 10 and taper 60 degrees the cosine is 0.5: r 4 leaves rim 6 and gives a
        // tapered bull, r 10 leaves rim 0 and gives a tapered ball, and r 11 leaves -1 and is
        // refused.
        if (r <= kTypeTol) {
            tool->type = TOOL_TAPER_FLAT;
            tool->cornerRadius = 0.0;
        } else if (std::fabs(rim) <= kTypeTol) {
            tool->type = TOOL_TAPER_BALL;
            tool->cornerRadius = R;
        } else if (rim >= kTypeTol) {
            tool->type = TOOL_TAPER_BULL;
            tool->cornerRadius = r;
        } else {
            return KRT_ERR_ARG;
        }
        // Takes the stored corner radius rather than the parameter, so a radius within the
        // tolerance counts as 0 here as well.
        setTapered(tool, tool->cornerRadius);
    }
    return setRecess(p, tool);
}

// A profiled cutter: the type as given, the outline shaped by the builder of that type.
int fillProfiled(const ToolParams& p, MTool* tool)
{
    setCommon(p, tool);
    // TOOLBuildProfile picks its builder by this field, so it must be set before the profiles are
    // built. The corner radius is stored without the fit test that fillStandard makes.
    tool->type = p.type;
    tool->cornerRadius = p.cornerRadius;
    tool->spareReal = p.spareReal;
    if (p.taperAngle != 0.0)
        setTapered(tool, p.cornerRadius);
    else
        setStraight(tool);
    return setRecess(p, tool);
}

// Null members are skipped, so this also serves a record whose profiles were never built.
void freeProfiles(MTool* tool)
{
    if (tool->strokedProfile) LSTDestroy(&tool->strokedProfile);
    if (tool->exactProfile) LSTDestroy(&tool->exactProfile);
}

// Fills a copy of the cutter from the parameters, builds its profiles, then makes it the cutter with a new id.
int applyParams(const ToolParams& p, double chordTol, bool reset, MTool* tool)
{
    int status = checkParams(p);
    if (status != KRT_OK) return status;
    // Starting from a copy keeps the fields that the fill steps leave alone, such as spareReal
    // when a standard cutter is re-set.
    MTool* next = static_cast<MTool*>(std::malloc(sizeof(MTool)));
    if (!next) return KRT_ERR_NOMEM;
    *next = *tool;
    // The copy still points at the live cutter's profiles. Without this reset, building or a
    // failure would destroy traces that *tool still uses.
    next->strokedProfile = next->exactProfile = nullptr;
    status = TOOLIsStandardType(p.type) ? fillStandard(p, reset, next) : fillProfiled(p, next);
    if (status == KRT_OK) status = TOOLBuildProfile(chordTol, p.outline, next);
    if (status == KRT_OK) {
        // The old profiles must go before the assignment overwrites their pointers, or they would
        // leak.
        freeProfiles(tool);
        *tool = *next;
        // Set after the assignment, which brought the old id along; a failed call uses up no id.
        tool->id = KRTNextId();
    } else {
        freeProfiles(next);
    }
    // Frees the record only: its profiles have either moved to *tool or been destroyed above.
    std::free(next);
    return status;
}

} // namespace

int TOOLCreate(const wchar_t* name, int clockwise, double diameter, double cornerRadius, double fluteLength,
               double totalLength, double taperAngle, double tipAngle, int recessed, double ringWidth, int type,
               double neckDiameter, double spareReal, Trace* outline, MTool** out)
{
    if (!out) return KRT_ERR_ARG;
    // Must be zeroed: applyParams frees this record's profiles when it replaces them, and TOOLFree
    // does so on failure, so stray pointers would be destroyed.
    MTool* tool = static_cast<MTool*>(std::calloc(1, sizeof(MTool)));
    if (!tool) return KRT_ERR_NOMEM;
    const ToolParams params{type,       name,     clockwise, diameter,  cornerRadius, fluteLength, totalLength,
                            taperAngle, tipAngle, recessed,  ringWidth, neckDiameter, spareReal,   outline};
    const int status = applyParams(params, TOOL_CREATE_CHORD_TOL, false, tool);
    if (status != KRT_OK) {
        // *out is written only on success, so the caller's pointer is unchanged here.
        TOOLFree(&tool);
        return status;
    }
    *out = tool;
    return KRT_OK;
}

int TOOLSet(int type, const wchar_t* name, int clockwise, double diameter, double cornerRadius, double fluteLength,
            double totalLength, double taperAngle, double tipAngle, int recessed, double ringWidth, double neckDiameter,
            double spareReal, Trace* outline, MTool* tool)
{
    if (!tool) return KRT_ERR_ARG;
    const ToolParams params{type,       name,     clockwise, diameter,  cornerRadius, fluteLength, totalLength,
                            taperAngle, tipAngle, recessed,  ringWidth, neckDiameter, spareReal,   outline};
    // Re-setting strokes the profiles at its own chord tolerance, and the true flag preserves a
    // standard cutter's spareReal.
    return applyParams(params, TOOL_RESET_CHORD_TOL, true, tool);
}

int TOOLIsStandardType(int type)
{
    switch (type) {
    // Counts as standard so that fillStandard can replace it with a concrete type.
    case TOOL_DERIVED:
    case TOOL_FLAT:
    case TOOL_BALL:
    case TOOL_BULL:
    case TOOL_TAPER_FLAT:
    case TOOL_TAPER_BALL:
    case TOOL_TAPER_BULL: return 1;
    default: return 0;
    }
}

int TOOLCopy(const MTool* source, MTool* destination)
{
    if (!source || !destination) return KRT_ERR_ARG;
    // Both profiles are copied before the destination is touched, so a failed copy leaves it as it
    // was.
    Trace* stroked = nullptr;
    Trace* exact = nullptr;
    int status = KRT_OK;
    if (source->strokedProfile) status = TRCFIXCopyTrace(source->strokedProfile, &stroked);
    if (status == KRT_OK && source->exactProfile) status = TRCFIXCopyTrace(source->exactProfile, &exact);
    if (status != KRT_OK) {
        if (stroked) LSTDestroy(&stroked);
        return status;
    }
    // Kept aside because the assignment below overwrites these pointers. When source and
    // destination are the same, they are the traces just copied and are freed last.
    Trace* oldStroked = destination->strokedProfile;
    Trace* oldExact = destination->exactProfile;
    // The destination may be the source: copy before anything is freed.
    if (destination != source) *destination = *source;
    // The assignment also copied the source's profile pointers; without this replacement both
    // cutters would own and free the same traces.
    destination->strokedProfile = stroked;
    destination->exactProfile = exact;
    if (oldStroked) LSTDestroy(&oldStroked);
    if (oldExact) LSTDestroy(&oldExact);
    destination->id = KRTNextId();
    return KRT_OK;
}

int TOOLCreateOffset(const MTool* source, double distance, MTool** out)
{
    if (!source || !out || !std::isfinite(distance)) return KRT_ERR_ARG;
    // The new cutter is handed out without profiles; they exist only after TOOLBuildProfile is
    // called on it.
    MTool* tool = static_cast<MTool*>(std::malloc(sizeof(MTool)));
    if (!tool) return KRT_ERR_NOMEM;
    *tool = *source;
    // The source's outlines do not fit the grown cutter.
    tool->strokedProfile = tool->exactProfile = nullptr;
    tool->radius += distance;
    tool->topRadius += distance;
    tool->profileRadius += distance;
    // A negative distance shrinks the cutter: radius 5 with distance -5 leaves nothing and fails.
    if (tool->radius < 1e-14) {
        std::free(tool);
        return KRT_ERR_TOOL_OFFSET;
    }
    switch (tool->type) {
    case TOOL_BALL:
    case TOOL_TAPER_BALL: tool->cornerRadius = tool->radius; break;
    case TOOL_FLAT:
    case TOOL_TAPER_FLAT:
        // Growing a flat end rounds its corner.
        if (distance >= 1e-14) {
            // A flat of radius 5 grown by 1 becomes a bull of radius 6 with corner radius 1. With
            // a zero or negative distance it stays flat with its sharp corner.
            tool->type = tool->type == TOOL_FLAT ? TOOL_BULL : TOOL_TAPER_BULL;
            tool->cornerRadius = distance;
        }
        break;
    case TOOL_BULL:
    case TOOL_TAPER_BULL:
        // With radius 10 and corner radius 2, a distance of -3 would make the corner -1, so the
        // cutter becomes a flat of radius 7. A distance of 1 gives radius 11 and corner radius 3.
        if (tool->cornerRadius + distance < 1e-14) {
            tool->type = tool->type == TOOL_BULL ? TOOL_FLAT : TOOL_TAPER_FLAT;
            tool->cornerRadius = 0.0;
        } else {
            tool->cornerRadius += distance;
        }
        break;
    default: break;
    }
    // Straight cutters keep the zeros from setStraight. For the others the tangent values follow
    // the new corner radius; the taper angle does not change, so the stored sine and cosine still
    // hold.
    if (source->type != TOOL_FLAT && source->type != TOOL_BALL && source->type != TOOL_BULL) {
        const double r = tool->cornerRadius;
        tool->tangentX = tool->profileRadius + (1.0 - tool->taperCos) * r;
        tool->tangentHeight = (1.0 - tool->taperSin) * r;
        tool->taperLength = tool->fluteLength - tool->tangentHeight;
    }
    tool->offsetDistance = distance;
    tool->id = KRTNextId();
    *out = tool;
    return KRT_OK;
}

int TOOLFree(MTool** tool)
{
    // A second call through the same pointer ends here, because the first one nulled it.
    if (!tool || !*tool) return KRT_ERR_ARG;
    freeProfiles(*tool);
    std::free(*tool);
    *tool = nullptr;
    return KRT_OK;
}

int TOOLCompare(const MTool* a, const MTool* b)
{
    if (!a || !b) return 0;
    // Dimensions are compared exactly, without a tolerance. Name, id, lengths, neck diameter and
    // profiles are left out, so cutters that differ only in flute length count as equal.
    return a->direction == b->direction && a->type == b->type && a->radius == b->radius &&
           a->cornerRadius == b->cornerRadius && a->taperAngle == b->taperAngle &&
           a->offsetDistance == b->offsetDistance && a->recessed == b->recessed && a->ringWidth == b->ringWidth;
}

int TOOLBuildProfile(double chordTol, Trace* outline, MTool* tool)
{
    if (!tool || !std::isfinite(chordTol) || chordTol <= 0.0) return KRT_ERR_ARG;
    Trace* stroked = nullptr;
    Trace* exact = nullptr;
    const double neckRadius = tool->neckDiameter / 2.0;
    int status = KRT_OK;
    switch (tool->type) {
    // A straight cutter and its tapered partner share a builder; the straight one passes a taper
    // angle of 0 and a top radius equal to its radius.
    case TOOL_BALL:
    case TOOL_TAPER_BALL:
        status = TOOLProfileBall(chordTol, tool->cornerRadius, tool->profileRadius, tool->topRadius, tool->taperAngle,
                                 tool->fluteLength, tool->totalLength, &stroked, &exact);
        break;
    case TOOL_FLAT:
    case TOOL_TAPER_FLAT:
    // Takes the same builder as the plain flat; the caller's outline reaches only the
    // TOOL_FROM_TRACE builder.
    case TOOL_FLAT_OUTLINE:
        status = TOOLProfileFlat(tool->recessed, tool->profileRadius, tool->topRadius, tool->ringWidth,
                                 tool->taperAngle, tool->fluteLength, tool->totalLength, &stroked, &exact);
        break;
    case TOOL_BULL:
    case TOOL_TAPER_BULL:
        status =
            TOOLProfileBull(chordTol, tool->recessed, tool->radius, tool->cornerRadius, tool->profileRadius,
                            tool->topRadius, tool->taperAngle, tool->fluteLength, tool->totalLength, &stroked, &exact);
        break;
    case TOOL_NECKED_FLAT:
        status = TOOLProfileNeckedFlat(tool->profileRadius, neckRadius, tool->fluteLength, tool->totalLength, &stroked,
                                       &exact);
        break;
    case TOOL_UNDERCUT:
        status = TOOLProfileUndercut(chordTol, tool->profileRadius, neckRadius, tool->fluteLength, tool->totalLength,
                                     tool->taperAngle, tool->cornerRadius, &stroked, &exact);
        break;
    case TOOL_HEAD_ON_NECK:
        status = TOOLProfileHeadOnNeck(chordTol, tool->profileRadius, neckRadius, tool->cornerRadius, tool->fluteLength,
                                       tool->totalLength, &stroked, &exact);
        break;
    case TOOL_FROM_TRACE:
        status = TOOLProfileFromTrace(chordTol, tool->profileRadius, tool->totalLength, outline, &stroked, &exact);
        break;
    // A type without a builder is no error, and profiles the cutter already has are kept.
    default: return KRT_OK;
    }
    if (status != KRT_OK) return status;
    // The old profiles are released only once the new ones exist, so a failed build leaves the
    // cutter with those it had.
    freeProfiles(tool);
    tool->strokedProfile = stroked;
    tool->exactProfile = exact;
    return KRT_OK;
}
