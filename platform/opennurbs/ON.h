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
};
