#pragma once
// A point of three floats: the vertex precision of meshes.

class ON_3fPoint {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ON_3fPoint() = default;
    ON_3fPoint(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Coordinate i: 0 x, 1 y, 2 z; indices below 0 read x and above 2 read z.
    float operator[](int i) const { return i <= 0 ? x : (i >= 2 ? z : y); }
    float& operator[](int i) { return i <= 0 ? x : (i >= 2 ? z : y); }
};
