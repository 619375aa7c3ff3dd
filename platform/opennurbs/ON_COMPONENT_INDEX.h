#pragma once
// Names a part of an object (a brep face, a mesh vertex, ...) by kind and index.

class ON_COMPONENT_INDEX {
public:
    enum TYPE : int {
        invalid_type = 0,
        brep_vertex = 1,
        brep_edge = 2,
        brep_face = 3,
        brep_trim = 4,
        brep_loop = 5,
        mesh_vertex = 11,
        mesh_face = 13,
        polycurve_segment = 21,
    };

    ON_COMPONENT_INDEX() = default;
    ON_COMPONENT_INDEX(TYPE type, int index) : m_type(type), m_index(index) {}

    TYPE Type() const { return m_type; }
    bool operator==(const ON_COMPONENT_INDEX& other) const
    {
        return m_type == other.m_type && m_index == other.m_index;
    }
    bool operator<(const ON_COMPONENT_INDEX& other) const
    {
        return m_type != other.m_type ? m_type < other.m_type : m_index < other.m_index;
    }

    TYPE m_type = invalid_type;
    int m_index = -1;
};
