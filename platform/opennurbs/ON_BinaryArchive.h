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
//
// The model file. A model is a sequence of typed chunks, written and read
// through the Write3dm*/Read3dm* calls below, in this order (ids are 16
// bytes: uint32, two uint16, 8 bytes; colours int 0x00BBGGRR):
//
//   START 0x4B440001       int version (4, or 3 for a version-3 file), then a text of comments (absent in
//                          files written before comments were kept: read as empty)
//   PROPERTIES 0x4B440002  int version (0: nothing follows; 1: text notes, int notes shown, text created by,
//                          text last edited by; a later version may append, and what follows is passed over)
//   SETTINGS 0x4B440003    int unit system (0..10), double absolute, angle and relative tolerances, int render
//                          mesh quads (1..1024)
//   BITMAPS 0x4B44000C     table of bitmaps: entry chunks (none written; all passed over)
//   MATERIALS 0x4B44000D   table of materials: one MATERIAL chunk 0x4B44000E per material in index order, its
//                          body ON_Material::Write's
//   LAYERS 0x4B440004      int current layer, int count, per layer: text name (not empty), id, int colour,
//                          int visible, int locked; then int count again and, per layer, int render material
//                          index (this tail is absent in older files: every layer then has none, -1)
//   GROUPS 0x4B44000F      table of groups: entry chunks (none written; all passed over)
//   LIGHTS 0x4B440010      table of lights: entry chunks (none written; all passed over)
//   OBJECTS 0x4B440005     int count, then per object an OBJECT chunk 0x4B440006: id of the document
//                          object's class (nil for plain geometry), attributes, id of the geometry's class, a
//                          GEOMETRY chunk 0x4B440008 with the geometry's Write, an OBJECT DATA chunk
//                          0x4B440009, int user data count and per user data a USER DATA chunk 0x4B440007
//   END 0x4B44FFFF         empty
//
// Attributes: id, text name, int layer index, int colour, int source word, int mode (0 normal, 1 hidden,
// 2 locked). The source word's low byte is the colour source (0 layer, 1 object, 2 material); bit 8 set says
// that int material source (0 layer, 1 object) and int material index follow the mode (older files lack
// them: material from the layer, index -1).
//
// Reading. The bitmap, material, group and light tables may be missing (files written by the host's document
// save have none): a table not found before a later section is read as empty. Chunks of typecodes a reader
// does not know are passed over wherever a section or table is looked for. Every count and length is checked
// against what remains before anything is made.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/opennurbs/ON_wString.h"

class ON_Material;
class ON_Object;

// Typecodes of the model file's chunks.
enum ON_3dmTypecode : unsigned int {
    ON_3dm_start = 0x4B440001u,
    ON_3dm_properties = 0x4B440002u,
    ON_3dm_settings = 0x4B440003u,
    ON_3dm_layer_table = 0x4B440004u,
    ON_3dm_object_table = 0x4B440005u,
    ON_3dm_object = 0x4B440006u,
    ON_3dm_user_data = 0x4B440007u,
    ON_3dm_geometry = 0x4B440008u,
    ON_3dm_object_data = 0x4B440009u,
    ON_3dm_user_data_body = 0x4B44000Au,
    ON_3dm_plugin = 0x4B44000Bu,
    ON_3dm_bitmap_table = 0x4B44000Cu,
    ON_3dm_material_table = 0x4B44000Du,
    ON_3dm_material = 0x4B44000Eu,
    ON_3dm_group_table = 0x4B44000Fu,
    ON_3dm_light_table = 0x4B440010u,
    ON_3dm_end = 0x4B44FFFFu,
};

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
    // The typecode and length of the chunk that starts here, without moving; false when no whole header is
    // there or its length runs past what remains.
    bool PeekAt3dmChunkType(unsigned int* typecode, int* length);

    // ---- The model file (layout above) ----
    // Each Write3dm* writes its section or table whole, or one entry between a table's begin and end; each
    // Read3dm* reads one, first passing over chunks of unknown typecodes. False (or a negative entry result) when
    // the section is missing, cut or holds a bad value.
    bool Write3dmStartSection(int version, const wchar_t* comments);
    // Reads the start section (version 3 or 4) and makes its version the archive's.
    bool Read3dmStartSection(int* version, ON_wString& comments);
    bool Write3dmProperties(const ON_3dmProperties& properties);
    bool Read3dmProperties(ON_3dmProperties& properties);
    bool Write3dmSettings(const ON_3dmSettings& settings);
    bool Read3dmSettings(ON_3dmSettings& settings);

    bool BeginWrite3dmBitmapTable();
    bool EndWrite3dmBitmapTable();
    bool BeginRead3dmBitmapTable();
    // Leaves the table, passing over its entries.
    bool EndRead3dmBitmapTable();

    bool BeginWrite3dmMaterialTable();
    bool Write3dmMaterial(const ON_Material& material);
    bool EndWrite3dmMaterialTable();
    bool BeginRead3dmMaterialTable();
    // 1 and a new material (the caller deletes it); 0 at the end of the table; -1 for an entry that cannot be
    // read (passed over when its chunk is whole; otherwise the table is damaged and its end fails).
    int Read3dmMaterial(ON_Material** material);
    // False also when an entry of the table was damaged.
    bool EndRead3dmMaterialTable();

    // The table holds count layers; the first is current_layer.
    bool BeginWrite3dmLayerTable(int current_layer, int count);
    bool Write3dmLayer(const ON_Layer& layer);
    // Writes the render material indices; false unless exactly the announced count of layers was written.
    bool EndWrite3dmLayerTable();
    // Reads and checks the whole table (a damaged one fails here); its current layer when asked for.
    bool BeginRead3dmLayerTable(int* current_layer = nullptr);
    // 1 and a new layer, its index its position (the caller deletes it); 0 at the end of the table.
    int Read3dmLayer(ON_Layer** layer);
    bool EndRead3dmLayerTable();

    bool BeginWrite3dmGroupTable();
    bool EndWrite3dmGroupTable();
    bool BeginRead3dmGroupTable();
    bool EndRead3dmGroupTable();
    bool BeginWrite3dmLightTable();
    bool EndWrite3dmLightTable();
    bool BeginRead3dmLightTable();
    bool EndRead3dmLightTable();

    // The table holds count objects.
    bool BeginWrite3dmObjectTable(int count);
    // Writes the geometry as plain geometry with its attributes (default ones for none).
    bool Write3dmObject(const ON_Object& object, const ON_3dmObjectAttributes* attributes);
    // False unless exactly the announced count of objects was written.
    bool EndWrite3dmObjectTable();
    bool BeginRead3dmObjectTable();
    // Reads the next object: 0 at the end of the table; -1 when the object is damaged (the table's end then
    // fails); otherwise 1 with a new object and its attributes (the caller deletes the object), or 2 with a null
    // object when it was passed over: a class this run does not know, or one outside the filter (a sum of
    // ON::object_type bits; ON::any_object takes objects of every class).
    int Read3dmObject(ON_Object** object, ON_3dmObjectAttributes* attributes, unsigned int filter);
    // False also when an object of the table was damaged.
    bool EndRead3dmObjectTable();
    // Writes the end chunk.
    bool Write3dmEndMark();
    // Reads the end chunk, first passing over chunks of unknown typecodes and plug-in chunks; false when the file
    // ends before it (a cut file), or it is cut or not empty.
    bool Read3dmEndMark();

    // The attributes record inside an OBJECT chunk.
    bool Write3dmObjectAttributes(const ON_3dmObjectAttributes& attributes);
    bool Read3dmObjectAttributes(ON_3dmObjectAttributes& attributes);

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
    bool Find3dmSection(unsigned int typecode, bool* absent);
    bool BeginWrite3dmTable(unsigned int typecode);
    bool EndWrite3dmTable(unsigned int typecode);
    bool BeginRead3dmTable(unsigned int typecode);
    bool EndRead3dmTable(unsigned int typecode);

    ON::archive_mode m_mode;
    int m_3dm_version = 0;
    std::uint64_t m_position = 0;
    std::vector<OpenChunk> m_chunks;

    // The model table being written or read.
    struct ModelTable {
        unsigned int typecode = 0;    // 0 when none is open
        bool absent = false;          // read: the file has no such table
        bool damaged = false;         // read: an entry could not be passed over
        int announced = 0;            // write: the count the table begins with
        int done = 0;                 // entries written, or objects read
        std::vector<ON_Layer> layers; // read: the layers still to hand out, in order
        std::vector<int> materials;   // write: the render material index of each layer written
    };
    ModelTable m_table;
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
