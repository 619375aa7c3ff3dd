/*
 * Stores numbers, text, ids and objects as little-endian bytes on a file or a memory buffer. The
 * typed calls go through WriteBytes and ReadBytes, which check mode and bounds, call the medium's
 * MediumWrite or MediumRead at m_position and then advance it. Chunks nest on the m_chunks stack:
 * the innermost one bounds reads and seeks, and its length is patched into its header when it
 * ends. Each Begin call therefore needs its matching End call, innermost first. WriteObject and
 * ReadObject build on this, wrapping a class id and a body in one chunk.
 */
#include "platform/opennurbs/ON_BinaryArchive.h"

#include "platform/opennurbs/ON_Object.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// BeginRead3dmChunk sees this as a negative length, so a chunk that was never ended is refused on
// reading.
constexpr std::uint32_t kOpenChunkLength = 0xFFFFFFFFu; // -1 as stored until EndWrite3dmChunk
// Four bytes of typecode, then four of body length.
constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// Shifting instead of copying memory makes the bytes the same on any host: 0x00027FFA is stored as
// FA 7F 02 00.
void PutUInt32(std::uint32_t value, unsigned char* out)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint32_t GetUInt32(const unsigned char* in)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

void PutUInt16(std::uint16_t value, std::vector<unsigned char>& out)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// Appends one character as UTF-16LE units; false for a value that is no code point.
bool AppendUtf16(wchar_t character, std::vector<unsigned char>& out)
{
    // A negative wchar_t turns into a huge unsigned value here and so fails the range test.
    const auto code = static_cast<std::uint32_t>(character);
    if (code > kLastCodePoint) {
        return false;
    }
    if (code < 0x10000) {
        PutUInt16(static_cast<std::uint16_t>(code), out);
        return true;
    }
    // Above 0xFFFF the character becomes a surrogate pair: 0x1F600 leaves offset 0xF600, whose
    // upper bits give 0xD83D and lower ten bits 0xDE00.
    const std::uint32_t offset = code - 0x10000;
    PutUInt16(static_cast<std::uint16_t>(0xD800 + (offset >> 10)), out);
    PutUInt16(static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)), out);
    return true;
}

// Decodes UTF-16 units into characters; a surrogate without its partner is kept as it is.
std::wstring DecodeUtf16(const std::vector<std::uint16_t>& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Consumes the partner as well, so the loop moves on by two units. 0xD83D and 0xDE00
            // give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const std::uint32_t low = units[++i];
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

} // namespace

// ---- ON_BinaryArchive ----

ON_BinaryArchive::ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode) {}

ON_BinaryArchive::~ON_BinaryArchive() = default;

ON::archive_mode ON_BinaryArchive::Mode() const { return m_mode; }

bool ON_BinaryArchive::ReadMode() const { return m_mode == ON::read || m_mode == ON::readwrite; }

bool ON_BinaryArchive::WriteMode() const { return m_mode == ON::write || m_mode == ON::readwrite; }

int ON_BinaryArchive::Archive3dmVersion() const { return m_3dm_version; }

void ON_BinaryArchive::SetArchive3dmVersion(int version) { m_3dm_version = version; }

// Sets the position without a bounds check or a mode check; ON_BinaryFile calls it once its stream
// has been measured.
void ON_BinaryArchive::SetStartPosition(std::uint64_t position) { m_position = position; }

// The pointer leads into m_chunks, so it must not be kept across a call that opens or ends a
// chunk.
const ON_BinaryArchive::OpenChunk* ON_BinaryArchive::InnermostChunk() const
{
    return m_chunks.empty() ? nullptr : &m_chunks.back();
}

std::uint64_t ON_BinaryArchive::ReadLimit() const
{
    // Inside a chunk, whether read or written, only its body counts: beyond a
    // written chunk's end lie stale bytes of the medium, not part of the chunk.
    const OpenChunk* chunk = InnermostChunk();
    return chunk != nullptr ? chunk->end : MediumSize();
}

std::uint64_t ON_BinaryArchive::SeekLowerBound() const
{
    const OpenChunk* chunk = InnermostChunk();
    return chunk != nullptr ? chunk->bodyStart : 0;
}

std::uint64_t ON_BinaryArchive::SeekUpperBound() const { return ReadLimit(); }

std::uint64_t ON_BinaryArchive::BytesRemaining() const
{
    const std::uint64_t limit = ReadLimit();
    // The comparison keeps the unsigned subtraction from wrapping when the position lies past the
    // limit.
    return m_position < limit ? limit - m_position : 0;
}

bool ON_BinaryArchive::WriteBytes(std::size_t count, const void* bytes)
{
    if (!WriteMode()) {
        return false;
    }
    const OpenChunk* chunk = InnermostChunk();
    if (chunk != nullptr && !chunk->writing) {
        return false; // a chunk being read is not rewritten
    }
    // An empty write succeeds even with a null pointer, so this test must come before the null
    // check.
    if (count == 0) {
        return true;
    }
    // Keeps position + count from wrapping round.
    if (bytes == nullptr || count > std::numeric_limits<std::uint64_t>::max() - m_position) {
        return false;
    }
    if (!MediumWrite(m_position, count, bytes)) {
        return false;
    }
    // Reached only after the medium took the bytes, so a failed write leaves position and chunk
    // end as they were.
    m_position += count;
    if (!m_chunks.empty()) {
        // The maximum matters after a seek back: patching 4 bytes at the start of a 20-byte body
        // leaves its end at 20. Only the innermost chunk grows here; EndWrite3dmChunk passes the
        // growth outward.
        m_chunks.back().end = std::max(m_chunks.back().end, m_position);
    }
    return true;
}

bool ON_BinaryArchive::ReadBytes(std::size_t count, void* bytes)
{
    if (!ReadMode()) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // All or nothing: a request past the chunk or medium end fails without moving the position.
    if (bytes == nullptr || count > BytesRemaining()) {
        return false;
    }
    if (!MediumRead(m_position, count, bytes)) {
        return false;
    }
    m_position += count;
    return true;
}

bool ON_BinaryArchive::WriteUInt32(std::uint32_t value)
{
    unsigned char bytes[4];
    PutUInt32(value, bytes);
    return WriteBytes(sizeof bytes, bytes);
}

bool ON_BinaryArchive::ReadUInt32(std::uint32_t* value)
{
    unsigned char bytes[4];
    if (!ReadBytes(sizeof bytes, bytes)) {
        return false;
    }
    *value = GetUInt32(bytes);
    return true;
}

bool ON_BinaryArchive::WriteChar(std::size_t count, const char* bytes) { return WriteBytes(count, bytes); }

bool ON_BinaryArchive::WriteChar(std::size_t count, const unsigned char* bytes) { return WriteBytes(count, bytes); }

// Raw bytes of a length the caller knows; no terminator is added.
bool ON_BinaryArchive::ReadString(std::size_t count, char* bytes) { return ReadBytes(count, bytes); }

bool ON_BinaryArchive::ReadString(std::size_t count, unsigned char* bytes) { return ReadBytes(count, bytes); }

bool ON_BinaryArchive::WriteInt(int value) { return WriteUInt32(static_cast<std::uint32_t>(value)); }

bool ON_BinaryArchive::ReadInt(int* value)
{
    std::uint32_t raw = 0;
    if (value == nullptr || !ReadUInt32(&raw)) {
        return false;
    }
    *value = static_cast<int>(raw);
    return true;
}

bool ON_BinaryArchive::WriteDouble(double value)
{
    // Copies the bit pattern, so negative zero and NaN payloads are kept. The low half goes first:
    // 1.0 is stored as 00 00 00 00 00 00 F0 3F.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    PutUInt32(static_cast<std::uint32_t>(bits), bytes);
    PutUInt32(static_cast<std::uint32_t>(bits >> 32), bytes + 4);
    return WriteBytes(sizeof bytes, bytes);
}

bool ON_BinaryArchive::ReadDouble(double* value)
{
    unsigned char bytes[8];
    if (value == nullptr || !ReadBytes(sizeof bytes, bytes)) {
        return false;
    }
    const std::uint64_t bits = GetUInt32(bytes) | (static_cast<std::uint64_t>(GetUInt32(bytes + 4)) << 32);
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool ON_BinaryArchive::WriteString(const wchar_t* text)
{
    // A null pointer is stored as empty text, so it reads back as an empty string.
    return WriteString(std::wstring(text != nullptr ? text : L""));
}

// The first four bytes are held free for the unit count, known only after conversion. "Hi" becomes
// 02 00 00 00 48 00 69 00. The count is in UTF-16 units, so a character above 0xFFFF counts as
// two.
bool ON_BinaryArchive::WriteString(const std::wstring& text)
{
    // The count and the units go out in one write, so a failure leaves nothing behind.
    std::vector<unsigned char> bytes(4);
    for (wchar_t character : text) {
        if (!AppendUtf16(character, bytes)) {
            return false;
        }
    }
    const std::size_t units = (bytes.size() - 4) / 2;
    if (units > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    PutUInt32(static_cast<std::uint32_t>(units), bytes.data());
    return WriteBytes(bytes.size(), bytes.data());
}

bool ON_BinaryArchive::ReadString(std::wstring& text)
{
    const std::uint64_t start = m_position;
    int count = 0;
    if (!ReadInt(&count)) {
        return false;
    }
    // Tested before allocating, so a corrupt count cannot ask for more memory than the bytes left
    // could fill. The position returns to the count, and text is assigned only on success.
    if (count < 0 || static_cast<std::uint64_t>(count) * 2 > BytesRemaining()) {
        m_position = start;
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * 2);
    if (!ReadBytes(bytes.size(), bytes.data())) {
        m_position = start;
        return false;
    }
    std::vector<std::uint16_t> units(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    text = DecodeUtf16(units);
    return true;
}

// Both numbers go out in one write, so a failure cannot leave the major version without the minor.
bool ON_BinaryArchive::Write3dmChunkVersion(int major_version, int minor_version)
{
    unsigned char bytes[8];
    PutUInt32(static_cast<std::uint32_t>(major_version), bytes);
    PutUInt32(static_cast<std::uint32_t>(minor_version), bytes + 4);
    return WriteBytes(sizeof bytes, bytes);
}

bool ON_BinaryArchive::Read3dmChunkVersion(int* major_version, int* minor_version)
{
    unsigned char bytes[8];
    if (major_version == nullptr || minor_version == nullptr || !ReadBytes(sizeof bytes, bytes)) {
        return false;
    }
    *major_version = static_cast<int>(GetUInt32(bytes));
    *minor_version = static_cast<int>(GetUInt32(bytes + 4));
    return true;
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned int typecode)
{
    unsigned char bytes[kChunkHeaderSize];
    PutUInt32(typecode, bytes);
    PutUInt32(kOpenChunkLength, bytes + 4);
    // Remembered before the write moves the position, since EndWrite3dmChunk needs it to find the
    // length field.
    const std::uint64_t header = m_position;
    if (!WriteBytes(sizeof bytes, bytes)) {
        return false;
    }
    // Pushed after the header is written, so those 8 bytes count toward the enclosing chunk. A
    // chunk begun at 100 has its body start and end at 108.
    m_chunks.push_back(OpenChunk{true, header, m_position, m_position});
    return true;
}

bool ON_BinaryArchive::EndWrite3dmChunk()
{
    if (m_chunks.empty() || !m_chunks.back().writing) {
        return false;
    }
    // A copy, because pop_back destroys the entry while its end is still needed.
    const OpenChunk chunk = m_chunks.back();
    const std::uint64_t length = chunk.end - chunk.bodyStart;
    if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    unsigned char bytes[4];
    PutUInt32(static_cast<std::uint32_t>(length), bytes);
    // Goes straight to the medium, so neither the position nor the chunk's end changes. With the
    // header at 100 and the end at 120, the length 12 is written at 104. On failure the chunk
    // stays open.
    if (!MediumWrite(chunk.header + 4, sizeof bytes, bytes)) {
        return false;
    }
    m_chunks.pop_back();
    // Moves behind the body even if the caller had seeked back inside it, so the next write does
    // not overwrite it.
    m_position = chunk.end;
    if (!m_chunks.empty()) {
        m_chunks.back().end = std::max(m_chunks.back().end, chunk.end);
    }
    return true;
}

bool ON_BinaryArchive::BeginRead3dmChunk(unsigned int* typecode, int* length)
{
    if (typecode == nullptr || length == nullptr) {
        return false;
    }
    const std::uint64_t header = m_position;
    std::uint32_t code = 0;
    int stored = 0;
    if (!ReadUInt32(&code) || !ReadInt(&stored)) {
        m_position = header;
        return false;
    }
    // BytesRemaining is measured against the enclosing chunk, so a nested chunk cannot reach past
    // its parent.
    if (stored < 0 || static_cast<std::uint64_t>(stored) > BytesRemaining()) {
        m_position = header; // a length the medium cannot hold: the header is corrupt
        return false;
    }
    m_chunks.push_back(OpenChunk{false, header, m_position, m_position + static_cast<std::uint64_t>(stored)});
    *typecode = code;
    *length = stored;
    return true;
}

bool ON_BinaryArchive::EndRead3dmChunk()
{
    if (m_chunks.empty() || m_chunks.back().writing) {
        return false;
    }
    // Jumps to the end however much was read, so fields the reader does not know are skipped.
    m_position = m_chunks.back().end;
    m_chunks.pop_back();
    return true;
}

int ON_BinaryArchive::ChunkDepth() const { return static_cast<int>(m_chunks.size()); }

std::uint64_t ON_BinaryArchive::CurrentPosition() const { return m_position; }

bool ON_BinaryArchive::MoveTo(std::uint64_t position)
{
    // Both bounds are allowed; the upper one is where appending continues. Inside a chunk, its
    // header and anything outside its body are out of reach.
    if (m_mode == ON::unset_archive_mode || position < SeekLowerBound() || position > SeekUpperBound()) {
        return false;
    }
    m_position = position;
    return true;
}

bool ON_BinaryArchive::SeekFromCurrentPosition(std::int64_t offset)
{
    if (offset < 0) {
        // Negating after adding 1 avoids overflow for the smallest 64-bit value; for -5 it gives 4
        // + 1 = 5.
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        return back <= m_position && MoveTo(m_position - back);
    }
    const auto forward = static_cast<std::uint64_t>(offset);
    return forward <= std::numeric_limits<std::uint64_t>::max() - m_position && MoveTo(m_position + forward);
}

bool ON_BinaryArchive::SeekFromStart(std::uint64_t offset) { return MoveTo(offset); }

// ---- ON_BinaryFile ----

ON_BinaryFile::ON_BinaryFile(ON::archive_mode mode, std::FILE* fp) : ON_BinaryArchive(mode), m_fp(fp)
{
    if (m_fp == nullptr) {
        return;
    }
    // The archive starts where the stream stands, not at byte 0. Measuring the size needs a seek
    // to the end and back; a stream that cannot do this never sets m_usable, so its reads and
    // writes fail.
    const off_t start = ftello(m_fp);
    if (start < 0 || fseeko(m_fp, 0, SEEK_END) != 0) {
        return;
    }
    const off_t size = ftello(m_fp);
    if (size < 0 || fseeko(m_fp, start, SEEK_SET) != 0) {
        return;
    }
    m_size = static_cast<std::uint64_t>(size);
    m_usable = true;
    SetStartPosition(static_cast<std::uint64_t>(start));
}

// The stream is not closed here; that is left to whoever opened it.
ON_BinaryFile::~ON_BinaryFile() = default;

std::uint64_t ON_BinaryFile::MediumSize() const { return m_size; }

bool ON_BinaryFile::MediumRead(std::uint64_t position, std::size_t count, void* bytes)
{
    if (!m_usable || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    // Seeking before each transfer also meets the C rule that a stream open for update needs a
    // positioning call between writing and reading.
    if (fseeko(m_fp, static_cast<off_t>(position), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(bytes, 1, count, m_fp) == count;
}

bool ON_BinaryFile::MediumWrite(std::uint64_t position, std::size_t count, const void* bytes)
{
    if (!m_usable || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    if (fseeko(m_fp, static_cast<off_t>(position), SEEK_SET) != 0) {
        return false;
    }
    if (std::fwrite(bytes, 1, count, m_fp) != count) {
        return false;
    }
    // Overwriting inside the file leaves the size alone; only writing past the end raises it.
    m_size = std::max(m_size, position + count);
    return true;
}

// ---- ON_BinaryArchiveBuffer ----

ON_BinaryArchiveBuffer::ON_BinaryArchiveBuffer(ON::archive_mode mode) : ON_BinaryArchive(mode) {}

ON_BinaryArchiveBuffer::ON_BinaryArchiveBuffer(ON::archive_mode mode, const void* bytes, std::size_t count)
    : ON_BinaryArchive(mode)
{
    // The bytes are copied, so the caller may release its own afterwards. Null or a zero count
    // leaves the buffer empty.
    if (bytes != nullptr && count > 0) {
        const auto* first = static_cast<const unsigned char*>(bytes);
        m_bytes.assign(first, first + count);
    }
}

ON_BinaryArchiveBuffer::~ON_BinaryArchiveBuffer() = default;

const std::vector<unsigned char>& ON_BinaryArchiveBuffer::Bytes() const { return m_bytes; }

std::uint64_t ON_BinaryArchiveBuffer::MediumSize() const { return m_bytes.size(); }

bool ON_BinaryArchiveBuffer::MediumRead(std::uint64_t position, std::size_t count, void* bytes)
{
    // Subtracting after the first test avoids the wrap that position + count could have.
    if (position > m_bytes.size() || count > m_bytes.size() - position) {
        return false;
    }
    std::memcpy(bytes, m_bytes.data() + position, count);
    return true;
}

bool ON_BinaryArchiveBuffer::MediumWrite(std::uint64_t position, std::size_t count, const void* bytes)
{
    // A write may start at the end but not beyond it, so no gap of unwritten bytes can arise.
    if (position > m_bytes.size() || count > m_bytes.max_size() - position) {
        return false;
    }
    // Grows only by what sticks out: 4 bytes at position 8 of a 10-byte buffer resize it to 12 and
    // replace the last two.
    if (position + count > m_bytes.size()) {
        try {
            m_bytes.resize(position + count);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::memcpy(m_bytes.data() + position, bytes, count);
    return true;
}

namespace {

// Written by WriteObject and demanded by ReadObject; changing it makes objects already stored
// unreadable.
constexpr unsigned int kObjectChunk = 0x00027FFAu;

} // namespace

bool ON_BinaryArchive::WriteUuid(const ON_UUID& id)
{
    // The three integer fields are stored low byte first and Data4 in order, so a Data1 of
    // 0x21162E20 begins 20 2E 16 21. ReadUuid must mirror this.
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(id.Data1 >> (8 * i));
    bytes[4] = static_cast<unsigned char>(id.Data2);
    bytes[5] = static_cast<unsigned char>(id.Data2 >> 8);
    bytes[6] = static_cast<unsigned char>(id.Data3);
    bytes[7] = static_cast<unsigned char>(id.Data3 >> 8);
    for (int i = 0; i < 8; ++i) bytes[8 + i] = id.Data4[i];
    return WriteChar(sizeof bytes, bytes);
}

bool ON_BinaryArchive::ReadUuid(ON_UUID& id)
{
    unsigned char bytes[16];
    if (!ReadString(sizeof bytes, bytes)) return false;
    id.Data1 = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
               (std::uint32_t(bytes[3]) << 24);
    id.Data2 = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
    id.Data3 = static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8));
    for (int i = 0; i < 8; ++i) id.Data4[i] = bytes[8 + i];
    return true;
}

// For arrays about to be read: the count must fit the bytes left, so 3 elements of 24 bytes need
// 72. A refused count leaves the output unchanged but the position after its four bytes.
bool ON_BinaryArchive::ReadCount(int* count, std::size_t element_bytes)
{
    int value = 0;
    if (!count || !ReadInt(&value)) return false;
    if (value < 0 || static_cast<std::uint64_t>(value) * element_bytes > BytesRemaining()) return false;
    *count = value;
    return true;
}

bool ON_BinaryArchive::WriteObject(const ON_Object& object)
{
    const ON_ClassId* id = object.ClassId();
    if (!id || !BeginWrite3dmChunk(kObjectChunk)) return false;
    const bool written = WriteUuid(id->Uuid()) && object.Write(*this);
    // Ending comes first in the expression so that the chunk is closed even when the id or the
    // body failed to write.
    return EndWrite3dmChunk() && written;
}

// Returns 1 with a new object the caller must delete, 3 when the class is unknown or cannot be
// created, and 0 on failure. With 3 the chunk has been skipped, so the next object can still be
// read.
int ON_BinaryArchive::ReadObject(ON_Object** object)
{
    if (!object) return 0;
    *object = nullptr;
    unsigned int typecode = 0;
    int length = 0;
    if (!BeginRead3dmChunk(&typecode, &length)) return 0;
    ON_UUID classUuid;
    if (typecode != kObjectChunk || !ReadUuid(classUuid)) {
        EndRead3dmChunk();
        return 0;
    }
    const ON_ClassId* id = ON_ClassId::ClassId(classUuid);
    ON_Object* made = id ? id->Create() : nullptr;
    if (!made) return EndRead3dmChunk() ? 3 : 0;
    const bool read = made->Read(*this);
    // The chunk is ended before the body's result is looked at, so after a failed body the archive
    // still stands behind this object.
    if (!EndRead3dmChunk() || !read) {
        delete made;
        return 0;
    }
    *object = made;
    return 1;
}
