#pragma once
// Plain value records the whole kernel passes around. They live in the
// caller's storage; nothing here allocates.

// A point or a vector.
struct Point3 {
    double x, y, z; // coordinates
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

// Nine doubles, row-major. As an axis set, rows 0..2 are the unit x, y, z axes.
struct Matrix3 {
    double m[9]; // element (row r, column c) at m[3 r + c]
};

// Axis-aligned box: v[0..2] the min corner, v[3..5] the max corner; v[i] and
// v[i + 3] are the bounds of axis i.
struct Box {
    double v[6]; // xmin, ymin, zmin, xmax, ymax, zmax
    Point3 minCorner() const { return {v[0], v[1], v[2]}; }
    Point3 maxCorner() const { return {v[3], v[4], v[5]}; }
};

// A coordinate frame: origin, then the axis set in world coordinates.
struct Csys {
    Point3 origin; // world position of the frame's origin
    Matrix3 axes;  // unit x, y, z axes of the frame in rows 0..2
};

static_assert(sizeof(Point3) == 24 && sizeof(Matrix3) == 72 && sizeof(Box) == 48 && sizeof(Csys) == 96,
              "value records are plain doubles without padding");
