#pragma once
// Library-wide enumerations of the geometry-library substitute.

class ON {
public:
    // What an archive may do with its medium.
    enum archive_mode : unsigned int {
        unset_archive_mode = 0, // neither reads nor writes
        read = 1,               // reads only
        write = 2,              // writes only (seeks allowed, to patch what was written)
        readwrite = 3,          // both, on one position
    };

    // How control points are read from and written to NURBS curves and surfaces.
    enum point_style : unsigned int {
        unknown_point_style = 0, // refused
        not_rational = 1,        // the Euclidean coordinates only
        euclidean_rational = 3,  // the Euclidean coordinates, then the weight
    };
};
