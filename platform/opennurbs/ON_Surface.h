#pragma once
// The base of the geometry library's surfaces. Directions are numbered 0 (u)
// and 1 (v).

#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_NurbsSurface;

class ON_Surface : public ON_Object {
    ON_OBJECT_DECLARE(ON_Surface);

public:
    // A copy through DuplicateSurface.
    ON_Object* DuplicateObject() const override;

public:
    // Where a curve in the parameter plane runs along the domain's edge: the four sides by compass
    // (W u = min, S v = min, E u = max, N v = max), the two inner iso directions, or none.
    enum ISO : int {
        not_iso = 0, // not an iso curve
        x_iso = 1,   // constant u inside the domain
        y_iso = 2,   // constant v inside the domain
        W_iso = 3,   // u = the domain's minimum
        S_iso = 4,   // v = the domain's minimum
        E_iso = 5,   // u = the domain's maximum
        N_iso = 6,   // v = the domain's maximum
    };

    // Coordinates per point.
    virtual int Dimension() const = 0;
    // Degree in the direction.
    virtual int Degree(int dir) const = 0;
    // True when the surface joins itself across the direction's domain ends.
    virtual bool IsClosed(int dir) const = 0;
    // True when the surface is periodic in the direction.
    virtual bool IsPeriodic(int dir) const = 0;
    // 1 and nurbs set to the exact NURBS form; 0, nurbs untouched, when there is none.
    virtual int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const = 0;
    // A copy on the heap; the caller deletes it.
    virtual ON_Surface* DuplicateSurface() const = 0;

    // The object as a surface, or null when it is not one.
    static ON_Surface* Cast(ON_Object* object);
    static const ON_Surface* Cast(const ON_Object* object);
};
