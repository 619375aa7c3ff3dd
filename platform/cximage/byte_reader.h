#pragma once
// The bytes a decoder reads: a memory buffer, or an open C file read through a
// buffer of our own. A file reader that reads past what the decoder takes
// gives the rest back to the file when it is destroyed, so that the file
// stands just past the decoded picture.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/win32/win_types.h"

namespace cximage {

class ByteReader {
public:
    // Reads size bytes at data; the memory must outlive the reader.
    ByteReader(const BYTE* data, size_t size);
    // Reads the file from its current position.
    explicit ByteReader(std::FILE* file);
    // A file reader seeks back over what it read and nobody took.
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Copies up to count bytes into out and takes them; returns how many.
    size_t Read(void* out, size_t count);
    // Reads exactly count bytes; false (some may be taken) when fewer remain.
    bool ReadExact(void* out, size_t count) { return Read(out, count) == count; }
    // Copies up to count (at most 16) next bytes without taking them; returns how many.
    size_t Peek(void* out, size_t count);
    // Takes count bytes unseen; false when fewer remain.
    bool Skip(uint64_t count);
    // Takes every byte available at once and points at them; null with 0 at the end.
    const BYTE* NextRun(size_t* length);
    // Gives back the last `count` bytes of the last run, so they are read again.
    void GiveBack(size_t count);
    // Bytes left to read; for a file whose size is unknown (a pipe), as good as unlimited.
    uint64_t Remaining() const;
    // Bytes taken so far.
    uint64_t Taken() const { return m_taken; }

private:
    // Moves what is unread to the buffer's front and reads more from the file; false at its end.
    bool Refill(size_t wanted);

    const BYTE* m_data = nullptr; // memory, or the file buffer's storage
    size_t m_size = 0;            // bytes valid at m_data
    size_t m_pos = 0;             // next byte at m_data
    uint64_t m_taken = 0;
    std::FILE* m_file = nullptr;
    std::vector<BYTE> m_buffer;
    uint64_t m_fileLeft = 0; // bytes the file still holds past what was buffered
    bool m_sizeKnown = true;
};

} // namespace cximage
