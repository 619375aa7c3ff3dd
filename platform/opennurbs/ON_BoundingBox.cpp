/*
 * Keeps an axis-aligned box that starts out inverted and grows point by point or box by box. Set
 * does the growing and Union feeds it the other box's two corners, so both treat empty boxes and
 * NaN alike. ON_BoundingBoxToCorners hands the result to callers that keep corners as plain
 * arrays.
 */
#include "platform/opennurbs/ON_BoundingBox.h"

#include <algorithm>
#include <cmath>

// Inverting x alone is enough, since IsEmpty needs just one axis with its minimum above its
// maximum.
ON_BoundingBox::ON_BoundingBox() : m_min(1.0, 0.0, 0.0), m_max(-1.0, 0.0, 0.0) {}

ON_BoundingBox::ON_BoundingBox(const ON_3dPoint& min, const ON_3dPoint& max) : m_min(min), m_max(max) {}

bool ON_BoundingBox::IsValid() const
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(m_min[i]) || !std::isfinite(m_max[i]) || m_min[i] > m_max[i]) return false;
    return true;
}

void ON_BoundingBox::Destroy() { *this = ON_BoundingBox(); }

bool ON_BoundingBox::IsEmpty() const { return m_min.x > m_max.x || m_min.y > m_max.y || m_min.z > m_max.z; }

void ON_BoundingBox::Set(const ON_3dPoint& point, bool grow)
{
    if (!grow || IsEmpty()) {
        m_min = point;
        m_max = point;
        return;
    }
    // A coordinate that is not a number spoils the box for good (it is then never valid).
    for (int i = 0; i < 3; ++i) {
        // Once a bound is NaN, both comparisons with it are false, so no later point can replace
        // it.
        if (std::isnan(point[i]) || point[i] < m_min[i]) m_min[i] = point[i];
        if (std::isnan(point[i]) || point[i] > m_max[i]) m_max[i] = point[i];
    }
}

void ON_BoundingBox::Union(const ON_BoundingBox& other)
{
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    Set(other.m_min, true);
    Set(other.m_max, true);
}

ON_3dPoint ON_BoundingBox::Center() const
{
    if (!IsValid()) return ON_3dPoint();
    return ON_3dPoint(0.5 * (m_min.x + m_max.x), 0.5 * (m_min.y + m_max.y), 0.5 * (m_min.z + m_max.z));
}

bool ON_BoundingBoxToCorners(const ON_BoundingBox& box, double* boxmin, double* boxmax, bool grow)
{
    if (!boxmin || !boxmax) return false;
    ON_BoundingBox result = box;
    // Corners that are inverted count as empty and add nothing to the result.
    if (grow)
        result.Union(
            ON_BoundingBox(ON_3dPoint(boxmin[0], boxmin[1], boxmin[2]), ON_3dPoint(boxmax[0], boxmax[1], boxmax[2])));
    if (!result.IsValid()) return false;
    for (int i = 0; i < 3; ++i) {
        boxmin[i] = result.m_min[i];
        boxmax[i] = result.m_max[i];
    }
    return true;
}
