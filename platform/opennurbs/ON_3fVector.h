#pragma once
// A direction of three floats: the normal precision of meshes.

class ON_3fVector {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ON_3fVector() = default;
    ON_3fVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};
