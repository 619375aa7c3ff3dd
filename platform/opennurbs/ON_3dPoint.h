#pragma once
// A point (or direction) of three doubles.

class ON_3dPoint {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    ON_3dPoint() = default;
    ON_3dPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Coordinate i: 0 x, 1 y, 2 z; indices below 0 read x and above 2 read z.
    double operator[](int i) const { return i <= 0 ? x : (i >= 2 ? z : y); }
    double& operator[](int i) { return i <= 0 ? x : (i >= 2 ? z : y); }
};
