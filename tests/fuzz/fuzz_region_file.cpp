// Fuzz target: the region text file reader on arbitrary bytes. The bytes are
// written to a file of this process and read back. The reader must never
// crash or leak; whatever it hands out must be traces with points and finite
// coordinates, no two of them at the same positions (repeats are dropped);
// and a read that succeeds reports a duplicate count.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "kernel/contours/region_file.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

const std::string& FilePath()
{
    static const std::string path = "/tmp/kestrova_fuzz_region_" + std::to_string(getpid()) + ".zrn";
    return path;
}

void CheckList(TraceNode* first)
{
    for (TraceNode* node = first; node; node = node->next == first ? nullptr : node->next) {
        Check(node->trace != nullptr && LSTCount(node->trace) > 0);
        for (TraceNode* before = first; before != node; before = before->next) {
            Check(!TRCQSamePositions(node->trace, before->trace));
        }
        RNode* point = node->trace->head;
        do {
            const TracePt* p = TRACEPointOf(point);
            Check(std::isfinite(p->pos.x) && std::isfinite(p->pos.y) && std::isfinite(p->pos.z));
            Check(p->flags == 0 || p->flags == TRACEPT_ARC_MID);
            point = point->next;
        } while (point != node->trace->head);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const std::wstring name(path.begin(), path.end());
    TraceNode* first = nullptr;
    int duplicates = -1;
    const int status = RGNFILERead(name.c_str(), &first, &duplicates);
    std::remove(path.c_str());
    Check(status == KRT_OK || status == KRT_ERR_READ);
    if (status == KRT_OK) {
        Check(duplicates >= 0);
    }
    CheckList(first);
    TRACEListFree(&first);
    return 0;
}
