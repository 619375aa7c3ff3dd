/*
 * Holds the unit and tolerances as plain values with exact comparison.
 */
#pragma once
// A document's length unit and its tolerances.

#include "platform/opennurbs/ON.h"

class ON_3dmUnitsAndTolerances {
public:
    // Assigning another unit rescales nothing: 0.01 mm becomes 0.01 m after a switch to meters.
    ON::unit_system m_unit_system = ON::millimeters;
    double m_absolute_tolerance = 0.01;         // model units
    double m_angle_tolerance = 0.0174532925199; // radians (one degree)
    double m_relative_tolerance = 0.01;         // fraction

    bool operator==(const ON_3dmUnitsAndTolerances& other) const
    {
        // No rounding allowance: 0.1 * 0.1 does not equal 0.01 here.
        return m_unit_system == other.m_unit_system && m_absolute_tolerance == other.m_absolute_tolerance &&
               m_angle_tolerance == other.m_angle_tolerance && m_relative_tolerance == other.m_relative_tolerance;
    }
    bool operator!=(const ON_3dmUnitsAndTolerances& other) const { return !(*this == other); }
};
