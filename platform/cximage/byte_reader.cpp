/*
 * Serves memory and files through one window, the bytes from m_pos to m_size at m_data. For memory
 * the window is the whole input; for a file, Refill slides and tops it up. Read, Skip and NextRun
 * advance m_pos and m_taken together, and GiveBack moves both back.
 */
#include "platform/cximage/byte_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace cximage {

namespace {
constexpr size_t kFileChunk = 64 * 1024;
constexpr size_t kMaxPeek = 16;
} // namespace

ByteReader::ByteReader(const BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

ByteReader::ByteReader(std::FILE* file) : m_file(file)
{
    m_buffer.resize(kFileChunk);
    m_data = m_buffer.data();
    struct stat info;
    const long position = file ? std::ftell(file) : -1;
    if (file && position >= 0 && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        // A 1000-byte file standing at 200 leaves 800; a position past the end leaves 0 instead of
        // wrapping.
        m_fileLeft = info.st_size > position ? static_cast<uint64_t>(info.st_size - position) : 0;
    } else {
        m_sizeKnown = false;
    }
}

ByteReader::~ByteReader()
{
    const size_t unread = m_size - m_pos;
    if (m_file && unread > 0) std::fseek(m_file, -static_cast<long>(unread), SEEK_CUR);
}

bool ByteReader::Refill(size_t wanted)
{
    if (!m_file) return false;
    const size_t unread = m_size - m_pos;
    // The move overwrites the buffer, so a pointer from NextRun holds only until the next refill.
    if (unread > 0 && m_pos > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_pos, unread);
    m_pos = 0;
    m_size = unread;
    // wanted must fit in m_buffer: once that is full, fread is asked for 0 bytes and the loop ends
    // short.
    while (m_size < wanted) {
        const size_t got = std::fread(m_buffer.data() + m_size, 1, m_buffer.size() - m_size, m_file);
        if (got == 0) break;
        m_size += got;
        m_fileLeft = got < m_fileLeft ? m_fileLeft - got : 0;
    }
    return m_size >= wanted;
}

size_t ByteReader::Read(void* out, size_t count)
{
    BYTE* to = static_cast<BYTE*>(out);
    size_t copied = 0;
    while (copied < count) {
        // From an empty file buffer, 150000 bytes can arrive as 65536, 65536 and 18928.
        if (m_pos == m_size && !Refill(1)) break;
        const size_t n = std::min(count - copied, m_size - m_pos);
        std::memcpy(to + copied, m_data + m_pos, n);
        m_pos += n;
        copied += n;
    }
    m_taken += copied;
    return copied;
}

size_t ByteReader::Peek(void* out, size_t count)
{
    count = std::min(count, kMaxPeek);
    if (m_size - m_pos < count) Refill(count);
    const size_t n = std::min(count, m_size - m_pos);
    std::memcpy(out, m_data + m_pos, n);
    return n;
}

bool ByteReader::Skip(uint64_t count)
{
    while (count > 0) {
        if (m_pos == m_size && !Refill(1)) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_size - m_pos));
        m_pos += n;
        m_taken += n;
        count -= n;
    }
    return true;
}

const BYTE* ByteReader::NextRun(size_t* length)
{
    if (m_pos == m_size && !Refill(1)) {
        *length = 0;
        return nullptr;
    }
    const BYTE* run = m_data + m_pos;
    *length = m_size - m_pos;
    m_taken += *length;
    m_pos = m_size;
    return run;
}

void ByteReader::GiveBack(size_t count)
{
    // Bytes before the window are gone, so m_pos is the limit; m_taken is at least m_pos, so
    // neither wraps.
    count = std::min(count, m_pos);
    m_pos -= count;
    m_taken -= count;
}

uint64_t ByteReader::Remaining() const
{
    // Half the maximum lets Prepare add its buffered bytes without overflow.
    if (!m_sizeKnown) return std::numeric_limits<uint64_t>::max() / 2;
    return (m_size - m_pos) + (m_file ? m_fileLeft : 0);
}

} // namespace cximage
