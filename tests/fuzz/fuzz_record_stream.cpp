// Fuzz target: record headers and archive chunks read from arbitrary bytes.
// The first byte picks the stream kind (a memory file in stdio mode, or a
// memory archive in archive mode); the rest is the stream. Walking it must
// never crash, and a skip that succeeds must never leave the stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/foundation/fio.h"
#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// Reads headers, reads the body of tag 1 as int32 values, skips every other tag.
void WalkRecords(FioHandle stream, size_t size)
{
    FioIndex index{};
    while (FIOReadIndex(stream, &index) == 1) {
        const int start = FIOTell(stream);
        if (index.tag == 1 && index.length > 0) {
            int64_t remaining = 0;
            Check(FIORemaining(stream, &remaining) == KRT_OK);
            int32_t value = 0;
            for (int32_t read = 0; read + 4 <= index.length && read + 4 <= remaining; read += 4) {
                Check(FIORead(&value, sizeof value, 1, stream) == 1);
            }
            if (FIOSeek(stream, start, 0) != 0) {
                return;
            }
        }
        if (FIOSkipRecord(stream, &index) != KRT_OK) {
            Check(index.length < 0 || static_cast<size_t>(start) + static_cast<size_t>(index.length) > size);
            return;
        }
        Check(FIOTell(stream) == start + index.length);
        Check(static_cast<size_t>(FIOTell(stream)) <= size);
    }
}

// Enters chunks and reads the values a chunk body may hold, down to a bounded depth.
void WalkChunks(ON_BinaryArchive& archive, int depth)
{
    unsigned int typecode = 0;
    int length = 0;
    while (depth < 8 && archive.BeginRead3dmChunk(&typecode, &length)) {
        const std::uint64_t end = archive.CurrentPosition() + static_cast<std::uint64_t>(length);
        std::wstring text;
        int major = 0;
        int minor = 0;
        double real = 0.0;
        switch (typecode % 4) {
        case 0: archive.ReadString(text); break;
        case 1: archive.Read3dmChunkVersion(&major, &minor); break;
        case 2: archive.ReadDouble(&real); break;
        default: WalkChunks(archive, depth + 1); break;
        }
        Check(archive.CurrentPosition() <= end);
        Check(archive.EndRead3dmChunk());
        Check(archive.CurrentPosition() == end);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool archiveMode = (data[0] & 1) != 0;
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    if (archiveMode) {
        FioModeScope scope(FIO_ARCHIVE);
        ON_BinaryArchiveBuffer archive(ON::read, stream, streamSize);
        WalkRecords(&archive, streamSize);
        Check(archive.SeekFromStart(0));
        WalkChunks(archive, 0);
        return 0;
    }
    FioModeScope scope(FIO_STDIO);
    std::FILE* fp = fmemopen(const_cast<uint8_t*>(stream), streamSize, "rb");
    if (fp != nullptr) {
        WalkRecords(fp, streamSize);
        std::fclose(fp);
    }
    return 0;
}
