#pragma once
// A height grid's whole node window as an ASCII STL solid in a named file, for
// the sample programs: written by the rule every file the programs write
// follows (platform/win32/file_access.h), its facets counted as they go.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/grid_stl.h"
#include "platform/win32/file_access.h"

// 0 with the facets written in *facets; else the kernel's status (KRT_ERR_WRITE_TEXT when the file could not be
// written), with *why saying what failed and naming the path. Written with `options` (a group, for one).
inline int WriteGridStlFile(const GBuff* grid, const std::string& path, long* facets, std::string* why,
                            const FileReplaceOptions& options = FileReplaceOptions())
{
    int64_t written = 0;
    int status = 0;
    std::string failure;
    const int error = FileWriteStream(
        path,
        [&](std::FILE* file) {
            status = GBUFFWriteStlTextCounted(file, grid, 0, grid->nx - 1, 0, grid->ny - 1, &written);
            return status == 0;
        },
        options, &failure);
    // A write that failed fails the kernel's text too (KRT_ERR_WRITE_TEXT): the write's own failure names the
    // cause. ECANCELED is the kernel's text giving up by itself.
    if (error != 0 && error != ECANCELED) {
        *why = failure;
        return KRT_ERR_WRITE_TEXT;
    }
    if (status != 0) {
        *why = status == KRT_ERR_NOMEM
                   ? path + ": out of memory"
                   : path + ": the STL text could not be made (kernel status " + std::to_string(status) + ")";
        return status;
    }
    *facets = long(written);
    return 0;
}
