#pragma once
// How fine the host meshes surfaces: a starting grid and, when set, the
// largest distance a mesh may keep from its surface.

class ON_MeshParameters {
public:
    // Quads per surface direction before any refinement (1..1024 in a file).
    int m_grid_min_count = 8;
    // The largest distance between the mesh and its surface the mesher allows; 0 or less: the grid count alone
    // decides. Not kept in model files.
    double m_tolerance = 0.0;

    bool operator==(const ON_MeshParameters& other) const
    {
        return m_grid_min_count == other.m_grid_min_count && m_tolerance == other.m_tolerance;
    }
    bool operator!=(const ON_MeshParameters& other) const { return !(*this == other); }
};
