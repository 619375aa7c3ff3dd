#pragma once
// Binary archives of the geometry-library substitute: a byte stream over a C
// file (ON_BinaryFile) or a memory buffer (ON_BinaryArchiveBuffer) that the
// host document and the plug-in's data chunk are written to and read from.
//
// Byte layout. This layout is this library's own. Every value is written
// field by field, little-endian, with no padding:
//
//   raw bytes      WriteChar(count, bytes): the count bytes exactly as given.
//   int            4 bytes, two's complement.
//   double         8 bytes, IEEE-754 binary64.
//   wide string    int32 n = number of UTF-16 code units (no terminator; 0 for
//                  an empty or absent text), then n units of 2 bytes each.
//                  Characters above U+FFFF take a surrogate pair. In memory
//                  the text is wchar_t, one character per element.
//   chunk version  int32 major, then int32 minor (8 bytes).
//   typed chunk    uint32 typecode, int32 length, then `length` body bytes.
//                  The length is written as -1 when the chunk begins and
//                  patched when it ends; a reader skips a chunk it does not
//                  know by its length. Chunks nest.
//
// Positions are byte offsets from the start of the medium. While a chunk is
// being read, reads and seeks stay inside its body; while one is being
// written, seeks (and, in readwrite mode, reads) stay between its body start
// and the end of what was written into it, whatever the medium holds beyond,
// so its patched length counts only bytes written inside it. Every read first
// checks that the bytes it needs remain (in the innermost open chunk, or in
// the medium) and fails without moving when they do not.
// A failed call returns false and leaves the position where it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_UUID.h"

class ON_Object;

// An archive: typed reads and writes, chunks and positions over a medium that
// a derived class provides.
class ON_BinaryArchive {
public:
    explicit ON_BinaryArchive(ON::archive_mode mode);
    virtual ~ON_BinaryArchive();
    ON_BinaryArchive(const ON_BinaryArchive&) = delete;
    ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

    // The mode the archive was made with.
    ON::archive_mode Mode() const;
    // True when the archive may be read.
    bool ReadMode() const;
    // True when the archive may be written.
    bool WriteMode() const;

    // The version of the document file format the archive holds (0 when unset).
    int Archive3dmVersion() const;
    // Sets the document file format version, as the document's start section says.
    void SetArchive3dmVersion(int version);

    // Writes count raw bytes.
    bool WriteChar(std::size_t count, const char* bytes);
    // Writes count raw bytes.
    bool WriteChar(std::size_t count, const unsigned char* bytes);
    // Reads count raw bytes; nothing is read unless all of them remain.
    bool ReadString(std::size_t count, char* bytes);
    // Reads count raw bytes; nothing is read unless all of them remain.
    bool ReadString(std::size_t count, unsigned char* bytes);

    // Writes a 32-bit integer.
    bool WriteInt(int value);
    // Reads a 32-bit integer.
    bool ReadInt(int* value);
    // Writes a double.
    bool WriteDouble(double value);
    // Reads a double.
    bool ReadDouble(double* value);

    // Writes a zero-terminated wide text (null writes an empty text).
    bool WriteString(const wchar_t* text);
    // Writes a wide text.
    bool WriteString(const std::wstring& text);
    // Reads a wide text; the stored unit count is checked against what remains.
    bool ReadString(std::wstring& text);

    // Writes an id: uint32, two uint16, then 8 bytes, little-endian.
    bool WriteUuid(const ON_UUID& id);
    // Reads an id.
    bool ReadUuid(ON_UUID& id);
    // Reads a count of elements of element_bytes each: false for a negative count or one whose elements cannot
    // fit in what remains.
    bool ReadCount(int* count, std::size_t element_bytes);
    // Writes an object as a chunk: its class id, then what its Write writes.
    bool WriteObject(const ON_Object& object);
    // Reads a chunk WriteObject wrote: 1 and a new object (the caller deletes it); 3 when its class is not
    // registered or cannot make objects (the chunk is passed over, object null); 0 on a damaged chunk.
    int ReadObject(ON_Object** object);

    // Writes a chunk version pair (major, then minor).
    bool Write3dmChunkVersion(int major_version, int minor_version);
    // Reads a chunk version pair.
    bool Read3dmChunkVersion(int* major_version, int* minor_version);

    // Starts a typed chunk: writes its header with the length still open.
    bool BeginWrite3dmChunk(unsigned int typecode);
    // Ends the innermost chunk being written: patches its length, moves past its end.
    bool EndWrite3dmChunk();
    // Reads a chunk header and enters the chunk; its length must fit in what remains.
    bool BeginRead3dmChunk(unsigned int* typecode, int* length);
    // Leaves the innermost chunk being read, moving to its end whatever was left unread.
    bool EndRead3dmChunk();
    // Number of chunks currently open (written or read).
    int ChunkDepth() const;

    // The current byte position.
    virtual std::uint64_t CurrentPosition() const;
    // Moves by offset bytes from the current position, within the allowed range.
    virtual bool SeekFromCurrentPosition(std::int64_t offset);
    // Moves to offset bytes from the start, within the allowed range.
    virtual bool SeekFromStart(std::uint64_t offset);
    // Bytes that remain readable from the current position (in the innermost open chunk, or the medium).
    std::uint64_t BytesRemaining() const;

protected:
    // Size of the medium in bytes.
    virtual std::uint64_t MediumSize() const = 0;
    // Copies count bytes at position into bytes; false on an I/O failure.
    virtual bool MediumRead(std::uint64_t position, std::size_t count, void* bytes) = 0;
    // Stores count bytes at position, growing the medium as needed; false on failure.
    virtual bool MediumWrite(std::uint64_t position, std::size_t count, const void* bytes) = 0;
    // Sets the starting position (a file archive starts where its file stands).
    void SetStartPosition(std::uint64_t position);

private:
    struct OpenChunk {
        bool writing;            // opened by BeginWrite3dmChunk
        std::uint64_t header;    // position of the chunk header
        std::uint64_t bodyStart; // first body byte
        std::uint64_t end;       // read: end of the body; write: end of what was written
    };

    bool WriteBytes(std::size_t count, const void* bytes);
    bool ReadBytes(std::size_t count, void* bytes);
    bool WriteUInt32(std::uint32_t value);
    bool ReadUInt32(std::uint32_t* value);
    std::uint64_t ReadLimit() const;
    std::uint64_t SeekLowerBound() const;
    std::uint64_t SeekUpperBound() const;
    bool MoveTo(std::uint64_t position);
    const OpenChunk* InnermostChunk() const;

    ON::archive_mode m_mode;
    int m_3dm_version = 0;
    std::uint64_t m_position = 0;
    std::vector<OpenChunk> m_chunks;
};

// An archive over a C file opened by the caller in binary mode. The file is
// borrowed: the archive never closes it. Positions are offsets in the file;
// the archive starts where the file stands when it is made.
class ON_BinaryFile : public ON_BinaryArchive {
public:
    // Makes an archive over fp; a null or unseekable file gives an archive whose calls all fail.
    ON_BinaryFile(ON::archive_mode mode, std::FILE* fp);
    ~ON_BinaryFile() override;

protected:
    std::uint64_t MediumSize() const override;
    bool MediumRead(std::uint64_t position, std::size_t count, void* bytes) override;
    bool MediumWrite(std::uint64_t position, std::size_t count, const void* bytes) override;

private:
    std::FILE* m_fp;
    bool m_usable = false;
    std::uint64_t m_size = 0;
};

// An archive over a growable memory buffer that it owns.
class ON_BinaryArchiveBuffer : public ON_BinaryArchive {
public:
    // Makes an empty archive.
    explicit ON_BinaryArchiveBuffer(ON::archive_mode mode);
    // Makes an archive holding a copy of count bytes, positioned at their start.
    ON_BinaryArchiveBuffer(ON::archive_mode mode, const void* bytes, std::size_t count);
    ~ON_BinaryArchiveBuffer() override;

    // The bytes the archive holds.
    const std::vector<unsigned char>& Bytes() const;

protected:
    std::uint64_t MediumSize() const override;
    bool MediumRead(std::uint64_t position, std::size_t count, void* bytes) override;
    bool MediumWrite(std::uint64_t position, std::size_t count, const void* bytes) override;

private:
    std::vector<unsigned char> m_bytes;
};
