#pragma once
// What the stream-reader fuzz targets share: bit 0 of the first byte picks the
// stream kind (an archive over the bytes in archive mode, else a memory file
// in stdio mode), the rest of the input is the stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/foundation/fio.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

// Calls read(stream, streamSize) on the input after its first byte, in the mode bit 0 of that byte picks.
template <typename Read>
void FuzzOnStream(const uint8_t* data, size_t size, Read read)
{
    if (size == 0) {
        return;
    }
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    if ((data[0] & 1) != 0) {
        FioModeScope scope(FIO_ARCHIVE);
        ON_BinaryArchiveBuffer archive(ON::read, stream, streamSize);
        read(static_cast<FioHandle>(&archive), streamSize);
        return;
    }
    FioModeScope scope(FIO_STDIO);
    std::FILE* fp = fmemopen(const_cast<uint8_t*>(stream), streamSize, "rb");
    if (fp != nullptr) {
        read(static_cast<FioHandle>(fp), streamSize);
        std::fclose(fp);
    }
}

// The bytes write(fp) puts in a stdio memory file when it must write exactly expectedBytes; the run aborts when
// the writer fails or writes another length. Empty when no memory file can be had.
template <typename Write>
std::vector<unsigned char> WriteToMemory(size_t expectedBytes, Write write)
{
    FioModeScope scope(FIO_STDIO);
    // One byte more than expected, so a writer that writes too much is seen rather than cut.
    std::vector<unsigned char> bytes(expectedBytes + 1);
    std::FILE* fp = fmemopen(bytes.data(), bytes.size(), "w+b");
    if (fp == nullptr) {
        return {};
    }
    const bool wrote = write(fp);
    const long written = std::ftell(fp);
    std::fclose(fp);
    if (!wrote || written != static_cast<long>(expectedBytes)) {
        std::abort();
    }
    bytes.resize(expectedBytes);
    return bytes;
}
