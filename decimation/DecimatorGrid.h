#pragma once
// The decimator's view of a height grid: nx columns by ny rows of nodes at one
// spacing, the caller's heights and mask, the grid box and two per-node bit
// arrays the rectangle pass fills. Node (i, j) lies at
// (i * cell + x minimum, j * cell + y minimum) and is entry i * ny + j of the
// heights, the mask and both bit arrays. A relief node has a mask entry other
// than 0, a flat node has 0.

#include <cstddef>
#include <vector>

#include "decimation/DecimatorGeometry.h"

class CDecimatorGrid {
public:
    CDecimatorGrid() = default;

    // ---- Sizes and input ----

    void SetNx(int nx) { m_nx = nx; }
    void SetNy(int ny) { m_ny = ny; }
    int GetNx() const { return m_nx; }
    int GetNy() const { return m_ny; }
    void SetCell(double cell) { m_cell = cell; }
    double GetCell() const { return m_cell; }
    // The caller's nx * ny heights; borrowed, not copied.
    void SetHeights(const float* heights) { m_heights = heights; }
    // The caller's nx * ny mask entries; borrowed, not copied.
    void SetMask(const int* mask) { m_mask = mask; }
    // The grid box's lower corner, narrowed to float.
    void SetBoxMin(double x, double y, double z);
    void SetBoxMin(const double xyz[3]) { SetBoxMin(xyz[0], xyz[1], xyz[2]); }
    // The grid box's upper corner, narrowed to float.
    void SetBoxMax(double x, double y, double z);
    void SetBoxMax(const double xyz[3]) { SetBoxMax(xyz[0], xyz[1], xyz[2]); }
    const float* GetBox() const { return m_box; }

    // ---- Node geometry ----

    // x of column i: i * cell + x minimum in double (the minimum as given, not narrowed), stored as float.
    float X(int i) const { return static_cast<float>(i * m_cell + m_origin[0]); }
    // y of row j, likewise.
    float Y(int j) const { return static_cast<float>(j * m_cell + m_origin[1]); }
    float Z(int i, int j) const { return m_heights[Index(i, j)]; }
    // The node as a vertex: (x(i), y(j), z(i, j)).
    CVec3f NodePoint(int i, int j) const { return {X(i), Y(j), Z(i, j)}; }
    // The node relative to node (0, 0) in plan, in double: (i * cell, j * cell, z(i, j)).
    CVec3d LocalPoint(int i, int j) const { return {i * m_cell, j * m_cell, double(Z(i, j))}; }
    // The node nearest a plan point, per axis (an exact half rounds down).
    void ToNode(double x, double y, int* i, int* j) const;
    std::size_t Index(int i, int j) const { return static_cast<std::size_t>(i) * m_ny + j; }

    // ---- Node kinds and flags ----

    bool IsRelief(int i, int j) const { return m_mask[Index(i, j)] != 0; }
    // The mask test of the node nearest a plan point.
    bool IsReliefAt(double x, double y) const;
    // Appends one cleared covered flag.
    void AppendCoveredFlag() { m_covered.push_back(false); }
    // Sizes both bit arrays to nx * ny cleared bits.
    void ClearFlags();
    void SetBoundary(int i, int j) { m_boundary[Index(i, j)] = true; }
    bool IsBoundary(int i, int j) const { return m_boundary[Index(i, j)]; }
    void SetCovered(int i, int j) { m_covered[Index(i, j)] = true; }
    bool IsCovered(int i, int j) const { return m_covered[Index(i, j)]; }

    // Copies the height copy (which nothing fills) into out, which holds at least its size.
    void CopyHeightCopy(float* out) const;
    std::size_t HeightCopySize() const { return m_heightCopy.size(); }

private:
    int m_nx = -1;
    int m_ny = -1;
    double m_cell = -1.0;
    std::vector<float> m_heightCopy;
    const float* m_heights = nullptr; // borrowed from the caller
    const int* m_mask = nullptr;      // borrowed from the caller
    std::vector<bool> m_boundary;     // flat nodes that touch relief nodes from below or from the left
    float m_box[6] = {0, 0, 0, 0, 0, 0};
    double m_origin[2] = {0, 0}; // x and y minimum as given: node positions round once, to float
    std::vector<bool> m_covered; // nodes inside or on the border of an accepted rectangle
};
