/*
 * Reads a 3dm document file into a CRhinoDocFileContents and writes a CRhinoDoc back out as the
 * same kind of chunked file. Reading runs in two stages: RhinoReadDocumentFile checks the start
 * section before loading the bytes, then RhinoReadDocumentBytes walks the chunks until the end
 * mark, with a Reader that tracks the current chunk so an error can name it. Objects, user data
 * and chunks this run cannot interpret are held as raw bytes, and the writer has matching paths
 * that put such bytes out verbatim. RhinoWriteDocumentBytes builds the whole file in memory, and
 * RhinoWriteFileAtomically puts finished bytes on disk. The record order in readObject and
 * writeObject must stay identical.
 */
#include "platform/rhino/CRhinoDocFile.h"

#include <cstdlib>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_UserData.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/win32/file_access.h"
#include "platform/win32/wide_text.h"

namespace {

// The model file's typecodes under the names this reader's errors use.
constexpr unsigned int kStart = ON_3dm_start;
constexpr unsigned int kProperties = ON_3dm_properties;
constexpr unsigned int kSettings = ON_3dm_settings;
constexpr unsigned int kLayers = ON_3dm_layer_table;
constexpr unsigned int kObjects = ON_3dm_object_table;
constexpr unsigned int kObject = ON_3dm_object;
constexpr unsigned int kUserData = ON_3dm_user_data;
constexpr unsigned int kGeometry = ON_3dm_geometry;
constexpr unsigned int kObjectData = ON_3dm_object_data;
constexpr unsigned int kUserDataBody = ON_3dm_user_data_body;
constexpr unsigned int kPlugIn = ON_3dm_plugin;
constexpr unsigned int kEnd = ON_3dm_end;

// User data of a class this run does not know: its stored chunk, written back as it came.
class KeptUserData : public ON_UserData {
public:
    // The copy constructor carries the stored bytes along, so a duplicated object keeps its
    // uninterpreted user data.
    ON_Object* DuplicateObject() const override { return new KeptUserData(*this); }
    // writeObject saves only user data whose Archive() is true; answering false here would drop
    // the stored record at the next save.
    bool Archive() const override { return true; }

    std::vector<unsigned char> whole; // the USER DATA chunk as stored
};

// Gives the chunk's name for Fail's message. A typecode outside the list, such as one taken from
// damaged bytes, gives "unknown" rather than null, because the result is appended to a string.
const wchar_t* chunkName(unsigned int typecode)
{
    switch (typecode) {
    case kStart: return L"start";
    case kProperties: return L"properties";
    case kSettings: return L"settings";
    case kLayers: return L"layers";
    case kObjects: return L"objects";
    case kObject: return L"object";
    case kUserData: return L"user data";
    case kGeometry: return L"geometry";
    case kObjectData: return L"object data";
    case kUserDataBody: return L"user data body";
    case kPlugIn: return L"plug-in";
    case kEnd: return L"end";
    default: return L"unknown";
    }
}

// Reads a file front to back, remembering where it is for the error.
class Reader {
public:
    // Keeps the bare pointer, so the caller's bytes must outlive the Reader. The archive is opened
    // on the same bytes, which is what lets archive positions serve as offsets into m_bytes in
    // Enter and Span.
    Reader(const unsigned char* bytes, std::size_t size)
        : m_bytes(bytes), m_archive(ON::read, bytes, size), m_size(size)
    {
    }

    // Records only the first failure, so a caller further out may call Fail again without hiding
    // the cause. It returns false so that it fits both "return reader.Fail(...)" and "step ||
    // reader.Fail(...)". With m_chunk at kGeometry and m_chunk_start at 512 the text is "chunk
    // geometry at byte 512: the geometry is damaged".
    bool Fail(const wchar_t* what)
    {
        if (m_error.empty()) {
            m_error = std::wstring(L"chunk ") + chunkName(m_chunk) + L" at byte " + std::to_wstring(m_chunk_start) +
                      L": " + what;
        }
        return false;
    }

    // Enters the next chunk; its typecode; false at a damaged header.
    bool Enter(unsigned int& typecode, std::uint64_t& start)
    {
        // Taken before the header is read, so a Span from start includes the chunk's own typecode
        // and length and can be written back as a complete chunk.
        start = m_archive.CurrentPosition();
        int length = 0;
        if (!m_archive.BeginRead3dmChunk(&typecode, &length)) {
            // The error names the chunk by the typecode that is there, when there is one.
            m_chunk = 0;
            m_chunk_start = start;
            // The typecode is put together low byte first: bytes 10 02 00 00 (hex) give 0x210. The
            // bound keeps the read inside the buffer: at start 98 of 100 bytes, 102 exceeds 100
            // and m_chunk stays 0.
            if (start + 4 <= m_size)
                m_chunk = std::uint32_t(m_bytes[start]) | (std::uint32_t(m_bytes[start + 1]) << 8) |
                          (std::uint32_t(m_bytes[start + 2]) << 16) | (std::uint32_t(m_bytes[start + 3]) << 24);
            return Fail(L"a chunk header is cut short or its length runs past its end");
        }
        m_chunk = typecode;
        m_chunk_start = start;
        return true;
    }
    // Moves to the end of the innermost open chunk, skipping what was not read. It does not set
    // m_chunk back to the enclosing chunk; code that goes on to report about the parent has to set
    // m_chunk and m_chunk_start itself.
    bool Leave() { return m_archive.EndRead3dmChunk() || Fail(L"the chunk cannot be left"); }
    // Copies the bytes from "from" up to but not including "to". Nothing is checked here: both
    // must be archive positions within the buffer, with from not above to.
    std::vector<unsigned char> Span(std::uint64_t from, std::uint64_t to) const
    {
        return std::vector<unsigned char>(m_bytes + from, m_bytes + to);
    }

    const unsigned char* m_bytes;
    ON_BinaryArchiveBuffer m_archive;
    std::size_t m_size;
    unsigned int m_chunk = 0;
    std::uint64_t m_chunk_start = 0;
    std::wstring m_error;
};

} // namespace

// Reaches the object's geometry for the reader: a subclass's member geometry is read in place.
class CRhinoDocFileAccess {
public:
    // May be null, when the object has no geometry yet; readObject tests for that before reading
    // into it.
    static ON_Object* Geometry(CRhinoObject& object) { return object.m_geometry; }
    static void SetGeometry(CRhinoObject& object, ON_Object* geometry) { object.SetGeometry(geometry, true); }
    static void SetAttributes(CRhinoObject& object, const ON_3dmObjectAttributes& attributes)
    {
        object.m_attributes = attributes;
    }
};

// The contents own their objects, including those read before a failure. Code that takes objects
// over must remove them from the list first, or they are deleted twice.
CRhinoDocFileContents::~CRhinoDocFileContents()
{
    for (CRhinoObject* object : objects) delete object;
}

namespace {

// The document object that holds plain geometry of a model file (written without a document object's class);
// null for geometry no document object holds.
const ON_ClassId* plainObjectClass(const ON_ClassId* geometry)
{
    // The tests are for derivation and not for an exact class, so a polyline curve also becomes a
    // CRhinoCurveObject. Geometry outside these four families yields null, and readObject then
    // keeps the whole object as bytes.
    if (geometry->IsDerivedFrom(&ON_Point::m_ON_Point_class_id))
        return &CRhinoPointObject::m_CRhinoPointObject_class_id;
    if (geometry->IsDerivedFrom(&ON_Curve::m_ON_Curve_class_id))
        return &CRhinoCurveObject::m_CRhinoCurveObject_class_id;
    if (geometry->IsDerivedFrom(&ON_Mesh::m_ON_Mesh_class_id)) return &CRhinoMeshObject::m_CRhinoMeshObject_class_id;
    if (geometry->IsDerivedFrom(&ON_Brep::m_ON_Brep_class_id)) return &CRhinoBrepObject::m_CRhinoBrepObject_class_id;
    return nullptr;
}

// Expects the archive to be just inside an object chunk whose header began at objectStart. An
// object that is built leaves that chunk open for the caller to leave; one kept as bytes has its
// chunk closed here, since its end must be known for the copy. The caller tells the two apart by
// whether kept_objects grew.
bool readObject(Reader& reader, CRhinoDocFileContents& contents, std::uint64_t objectStart)
{
    ON_BinaryArchive& archive = reader.m_archive;
    ON_UUID objectClass, geometryClass;
    ON_3dmObjectAttributes attributes;
    if (!archive.ReadUuid(objectClass) || !archive.Read3dmObjectAttributes(attributes) ||
        !archive.ReadUuid(geometryClass))
        return reader.Fail(L"the object's record is cut short or holds a bad value");
    const ON_ClassId* geometryId = ON_ClassId::ClassId(geometryClass);
    // A record whose object class equals a default ON_UUID holds plain geometry, and its object
    // class is chosen from the geometry class. In other cases the stored class id is looked up
    // directly.
    const ON_ClassId* objectId =
        objectClass == ON_UUID() && geometryId ? plainObjectClass(geometryId) : ON_ClassId::ClassId(objectClass);
    // The derivation test comes before Create because the id in the file may name a registered
    // class that is not a document object.
    CRhinoObject* object = objectId && objectId->IsDerivedFrom(&CRhinoObject::m_CRhinoObject_class_id)
                               ? dynamic_cast<CRhinoObject*>(objectId->Create())
                               : nullptr;
    if (!object || !geometryId) {
        // A class this run does not know: the whole object goes back into the file unchanged.
        delete object;
        if (!archive.EndRead3dmChunk()) return reader.Fail(L"the object chunk cannot be left");
        contents.kept_objects.push_back(reader.Span(objectStart, archive.CurrentPosition()));
        return true;
    }
    // From here the contents own the object, so the error returns below need not delete it.
    contents.objects.push_back(object);
    CRhinoDocFileAccess::SetAttributes(*object, attributes);

    unsigned int typecode = 0;
    std::uint64_t start = 0;
    if (!reader.Enter(typecode, start)) return false;
    if (typecode != kGeometry) return reader.Fail(L"a geometry chunk was expected");
    ON_Object* geometry = CRhinoDocFileAccess::Geometry(*object);
    // Only an exact class match is read in place. Otherwise a new geometry of the stored class is
    // made, because Read must parse the format of the class named in the file.
    if (!geometry || geometry->ClassId() != geometryId) {
        geometry = geometryId->Create();
        if (!geometry) return reader.Fail(L"the geometry's class cannot make objects");
        // Handed to the object before it is read, so the return after a failed Read has no loose
        // pointer to clean up.
        CRhinoDocFileAccess::SetGeometry(*object, geometry);
    }
    if (!geometry->Read(archive)) return reader.Fail(L"the geometry is damaged");
    if (!reader.Leave()) return false;

    if (!reader.Enter(typecode, start)) return false;
    if (typecode != kObjectData) return reader.Fail(L"an object data chunk was expected");
    if (!object->Read(archive)) return reader.Fail(L"the object's data is damaged");
    if (!reader.Leave()) return false;

    int count = 0;
    reader.m_chunk = kObject;
    if (!archive.ReadCount(&count, 8)) return reader.Fail(L"a bad user data count");
    for (int i = 0; i < count; ++i) {
        if (!reader.Enter(typecode, start)) return false;
        ON_UUID dataClass, dataId;
        int copies = 0;
        if (typecode != kUserData || !archive.ReadUuid(dataClass) || !archive.ReadUuid(dataId) ||
            !archive.ReadInt(&copies))
            return reader.Fail(L"a user data record is damaged");
        const ON_ClassId* dataClassId = ON_ClassId::ClassId(dataClass);
        // A record may name any registered class: what is not user data is kept as bytes, like an unknown class.
        ON_Object* made = dataClassId ? dataClassId->Create() : nullptr;
        // The cast gives null both for an unregistered class and for one that is not user data. In
        // either case the record takes the KeptUserData path below.
        ON_UserData* data = dynamic_cast<ON_UserData*>(made);
        if (!data) delete made;
        // The body gets its own start variable because "start" must go on marking the user data
        // chunk, which is copied from there if the record is kept.
        std::uint64_t bodyStart = 0;
        unsigned int bodyCode = 0;
        if (!reader.Enter(bodyCode, bodyStart) || bodyCode != kUserDataBody) {
            delete data;
            return reader.Fail(L"a user data body chunk was expected");
        }
        if (data && !data->Read(archive)) {
            delete data;
            return reader.Fail(L"the user data is damaged");
        }
        // The first Leave closes the body chunk, the second the user data chunk around it. When
        // there is no data object the body was not read, and leaving it skips its bytes.
        if (!reader.Leave() || !reader.Leave()) {
            delete data;
            return false;
        }
        if (!data) {
            KeptUserData* kept = new KeptUserData;
            // Needs both Leaves done: only then is the current position the end of the user data
            // chunk, so that the copy is complete.
            kept->whole = reader.Span(start, archive.CurrentPosition());
            data = kept;
        }
        // The stored id and copy count replace whatever the constructor set. This has to precede
        // AttachUserData, which refuses a second record with the same id.
        data->m_userdata_uuid = dataId;
        data->m_userdata_copycount = copies;
        if (!object->AttachUserData(data)) {
            // A refused record still belongs to this function; an attached one must not be deleted
            // here.
            delete data;
            return reader.Fail(L"two user data of one id");
        }
    }
    return true;
}

// Reads the properties, settings or layer table that starts here into the contents.
bool readModelSection(Reader& reader, CRhinoDocFileContents& contents, unsigned int typecode)
{
    ON_BinaryArchive& archive = reader.m_archive;
    if (typecode == kProperties) {
        ON_3dmProperties properties;
        if (!archive.Read3dmProperties(properties))
            return reader.Fail(L"a bad properties version, or the notes or revision history are damaged");
        // Only the notes and the two user names are carried over from the properties.
        contents.properties.SetNotes(properties.m_notes, properties.m_notes_visible);
        contents.properties.SetRevisionHistory(properties.m_created_by, properties.m_last_edited_by);
        return true;
    }
    if (typecode == kSettings) {
        ON_3dmSettings settings;
        if (!archive.Read3dmSettings(settings)) return reader.Fail(L"bad units, tolerances or render mesh settings");
        contents.units = settings.m_ModelUnitsAndTolerances;
        contents.render_mesh = settings.m_RenderMeshSettings;
        return true;
    }
    if (!archive.BeginRead3dmLayerTable(&contents.current_layer))
        return reader.Fail(L"a bad layer count or a damaged layer");
    // Counts only the layers of this table, even if the contents already held some.
    const std::size_t first = contents.layers.size();
    ON_Layer* layer = nullptr;
    // Each pass receives a newly made layer, which is deleted once a CRhinoLayer has been built
    // from it. Any result that is not positive ends the loop.
    while (archive.Read3dmLayer(&layer) > 0) {
        contents.layers.push_back(CRhinoLayer(*layer));
        delete layer;
    }
    if (!archive.EndRead3dmLayerTable()) return reader.Fail(L"the chunk cannot be left");
    const int count = static_cast<int>(contents.layers.size() - first);
    if (count < 1) return reader.Fail(L"a bad layer count");
    // With 3 layers read, indexes 0 to 2 pass, while -1 and 3 are refused.
    if (contents.current_layer < 0 || contents.current_layer >= count)
        return reader.Fail(L"the current layer is not in the table");
    return true;
}

// Reads the start section, the first chunk of every document file.
bool readStart(Reader& reader, int& version)
{
    // The start section is read by the archive and not through Enter, so the place for an error
    // message is set by hand. The comments text is read to get past it and then dropped.
    reader.m_chunk = kStart;
    reader.m_chunk_start = 0;
    ON_wString comments;
    return reader.m_archive.Read3dmStartSection(&version, comments) ||
           reader.Fail(L"not a document file (no start section of version 3 or 4)");
}

} // namespace

// Fills bytes with the whole file, but only after its start section has been parsed from a small
// read, so a large file of another kind is turned away without being loaded. On false, error holds
// the reason; on success it is left as it was.
bool RhinoReadDocumentFile(const std::string& path, std::vector<unsigned char>& bytes, std::wstring& error)
{
    ReadOnlyFile file;
    std::string why;
    // The start chunk's header, then the chunk as its header measures it, before anything else.
    unsigned char header[8] = {};
    std::size_t got = 0;
    std::vector<unsigned char> start;
    bool ok = file.OpenWithin(path, RHINO_DOCUMENT_MAX_BYTES, "a document file", why) &&
              file.ReadHead(header, sizeof header, got, why);
    if (ok) {
        const std::uint32_t length = std::uint32_t(header[4]) | std::uint32_t(header[5]) << 8 |
                                     std::uint32_t(header[6]) << 16 | std::uint32_t(header[7]) << 24;
        // The header's length is believed only if the file can hold it. In a 100-byte file a
        // length of 32 fits the 92 bytes after the header, so 40 bytes are read; a length of 200
        // does not, so only the 8 header bytes go to readStart. Testing got first keeps the
        // subtraction from wrapping on a file shorter than a header.
        const bool whole = got == sizeof header && length <= file.Size() - sizeof header;
        start.resize(whole ? sizeof header + length : got);
        ok = file.ReadHead(start.data(), start.size(), got, why);
    }
    if (ok) {
        Reader reader(start.data(), start.size());
        int version = 0;
        if (!readStart(reader, version)) {
            error = reader.m_error;
            return false;
        }
        ok = file.ReadAll(bytes, why);
    }
    // The reason arrives as UTF-8; the fixed text stands in when it cannot be converted.
    if (!ok && !WideFromUtf8(why, error)) error = L"cannot be read";
    return ok;
}

// Succeeds only when the settings, layer and object sections were all met and the end chunk closes
// the buffer exactly; a properties section is not demanded. On false the contents may be partly
// filled. The result comes from m_error alone, so a new failing path must call Fail before it
// breaks out of the loop.
bool RhinoReadDocumentBytes(const unsigned char* bytes, std::size_t size, CRhinoDocFileContents& contents,
                            std::wstring& error)
{
    Reader reader(bytes, size);
    ON_BinaryArchive& archive = reader.m_archive;
    unsigned int typecode = 0;
    std::uint64_t start = 0;
    bool ended = false, settings = false, layers = false, objects = false;
    if (!readStart(reader, contents.version)) {
        error = reader.m_error;
        return false;
    }
    while (!ended) {
        if (archive.CurrentPosition() >= size) {
            reader.Fail(L"the file ends before its end chunk");
            break;
        }
        // The model's own sections are read by the archive; the host reads its objects and plug-in chunks.
        unsigned int peeked = 0;
        int peekedLength = 0;
        start = archive.CurrentPosition();
        // The archive's section readers open their chunk themselves, so the typecode is only
        // peeked at; entering first would leave them one level too deep. If the peek fails,
        // control falls through to Enter, which records the damaged header.
        if (archive.PeekAt3dmChunkType(&peeked, &peekedLength) &&
            (peeked == kProperties || peeked == kSettings || peeked == kLayers)) {
            reader.m_chunk = peeked;
            reader.m_chunk_start = start;
            if (!readModelSection(reader, contents, peeked)) break;
            if (peeked == kSettings) settings = true;
            if (peeked == kLayers) layers = true;
            continue;
        }
        if (!reader.Enter(typecode, start)) break;
        bool ok = true;
        switch (typecode) {
        case kObjects: {
            int count = 0;
            ok = archive.ReadCount(&count, 8) || reader.Fail(L"a bad object count");
            // A count of 0 skips the loop, and the section still counts as present.
            for (int i = 0; ok && i < count; ++i) {
                unsigned int objectCode = 0;
                std::uint64_t objectStart = 0;
                ok = reader.Enter(objectCode, objectStart) &&
                     (objectCode == kObject || reader.Fail(L"an object chunk was expected"));
                const std::size_t keptBefore = contents.kept_objects.size();
                ok = ok && readObject(reader, contents, objectStart);
                // An object kept whole has left its chunk already.
                if (ok && contents.kept_objects.size() == keptBefore) {
                    // Reading the object moved m_chunk on to its inner chunks; it is set back so
                    // that a failed Leave names the object.
                    reader.m_chunk = kObject;
                    reader.m_chunk_start = objectStart;
                    ok = reader.Leave();
                }
                reader.m_chunk = kObjects;
                reader.m_chunk_start = start;
            }
            objects = true;
            break;
        }
        case kPlugIn: {
            CRhinoDocFileContents::PlugInChunk chunk;
            ok = archive.ReadUuid(chunk.id) || reader.Fail(L"the plug-in id is cut short");
            if (ok) {
                const std::uint64_t bodyStart = archive.CurrentPosition();
                ok = reader.Leave();
                chunk.whole = reader.Span(start, archive.CurrentPosition());
                // The body is what follows the id, cut from the tail of the whole chunk. For a
                // chunk at 100 with an 8-byte header and a 16-byte id, bodyStart is 124; if it
                // ends at 150, whole is 50 bytes and body its last 26.
                chunk.body = std::vector<unsigned char>(
                    chunk.whole.end() - static_cast<std::ptrdiff_t>(archive.CurrentPosition() - bodyStart),
                    chunk.whole.end());
                contents.plugin_chunks.push_back(std::move(chunk));
            }
            if (ok) continue; // left already
            break;
        }
        case kEnd: ended = true; break;
        default: {
            ok = reader.Leave();
            // A typecode not handled above is not an error: Leave skips to its end and the chunk
            // is stored complete with its header.
            if (ok) contents.kept_chunks.push_back(reader.Span(start, archive.CurrentPosition()));
            continue;
        }
        }
        if (!ok) break;
        reader.m_chunk = typecode;
        reader.m_chunk_start = start;
        if (!reader.Leave()) break;
    }
    // With no error recorded, the loop ended at the end chunk, so a section not seen by now is
    // absent from the file.
    if (reader.m_error.empty() && (!settings || !layers || !objects)) {
        reader.m_chunk = kEnd;
        reader.Fail(L"the settings, layer or object section is missing");
    }
    if (reader.m_error.empty() && archive.CurrentPosition() != size) reader.Fail(L"bytes follow the end chunk");
    error = reader.m_error;
    return error.empty();
}

namespace {

// Writes one object chunk in the order readObject expects: object class, attributes, geometry
// class, geometry chunk, object data chunk, user data count, user data records. Refuses an object
// without geometry before anything is written.
bool writeObject(ON_BinaryArchive& archive, const CRhinoObject& object, bool geometry_only)
{
    const ON_Object* geometry = object.Geometry();
    if (!geometry || !geometry->ClassId()) return false;
    if (!archive.BeginWrite3dmChunk(kObject)) return false;
    bool ok = archive.WriteUuid(object.ClassId()->Uuid()) && archive.Write3dmObjectAttributes(object.Attributes()) &&
              archive.WriteUuid(geometry->ClassId()->Uuid());
    ok = ok && archive.BeginWrite3dmChunk(kGeometry) && geometry->Write(archive);
    // EndWrite3dmChunk stands to the left of && so that it runs even after the geometry's Write
    // has failed; the other order would leave the geometry chunk open.
    ok = archive.EndWrite3dmChunk() && ok;
    ok = ok && archive.BeginWrite3dmChunk(kObjectData) && object.Write(archive);
    ok = archive.EndWrite3dmChunk() && ok;
    // Collected first because the count precedes the records. With geometry_only the list stays
    // empty and a count of 0 is still written, since readObject always reads one.
    std::vector<const ON_UserData*> saved;
    if (!geometry_only)
        for (const ON_UserData* data = object.FirstUserData(); data; data = data->Next())
            if (data->Archive()) saved.push_back(data);
    ok = ok && archive.WriteInt(static_cast<int>(saved.size()));
    for (const ON_UserData* data : saved) {
        if (!ok) break;
        // The stored bytes already hold the chunk header, class id, data id and copy count, so
        // they go out raw. Changes made to those fields on a KeptUserData therefore do not reach
        // the file.
        if (const KeptUserData* kept = dynamic_cast<const KeptUserData*>(data)) {
            ok = archive.WriteChar(kept->whole.size(), kept->whole.data());
            continue;
        }
        ok = archive.BeginWrite3dmChunk(kUserData) && archive.WriteUuid(data->ClassId()->Uuid()) &&
             archive.WriteUuid(data->m_userdata_uuid) && archive.WriteInt(data->m_userdata_copycount) &&
             archive.BeginWrite3dmChunk(kUserDataBody) && data->Write(archive);
        ok = archive.EndWrite3dmChunk() && ok;
        ok = archive.EndWrite3dmChunk() && ok;
    }
    return archive.EndWrite3dmChunk() && ok;
}

// Writes the plug-in's chunk: its id, then what its WriteDocument writes, which starts at *bodyStart. False with the
// error when the plug-in answers false or leaves its chunk unbalanced.
bool writePlugInChunk(CRhinoDoc& doc, CRhinoPlugIn& plugin, const CRhinoFileWriteOptions& options,
                      ON_BinaryArchive& archive, std::wstring& error, std::uint64_t* bodyStart = nullptr)
{
    plugin.NoteWriteOptions(options);
    // Taken before the plug-in's chunk is opened, so a balanced WriteDocument leaves the depth at
    // exactly one more. From 0 the chunk makes it 1; a plug-in that leaves a chunk of its own open
    // makes it 2, and one that closes too many makes it 0, and both are refused. The archive is
    // not repaired after a failure, so callers must discard it, as both here do.
    const int depth = archive.ChunkDepth();
    if (!archive.BeginWrite3dmChunk(kPlugIn) || !archive.WriteUuid(plugin.PlugInID())) {
        error = L"a plug-in chunk could not be written";
        return false;
    }
    if (bodyStart) *bodyStart = archive.CurrentPosition();
    const bool written = plugin.WriteDocument(doc, archive, options);
    if (!written || archive.ChunkDepth() != depth + 1 || !archive.EndWrite3dmChunk()) {
        error = std::wstring(L"plug-in ") + plugin.PlugInName() + L" failed to write its data";
        return false;
    }
    return true;
}

} // namespace

// Runs one plug-in's WriteDocument into a separate archive and returns only what follows the
// plug-in id, the same part that PlugInChunk::body holds after reading. It returns false for a
// plug-in that is not loaded or declines these options, and body is then left unchanged.
bool RhinoWritePlugInData(CRhinoDoc& doc, CRhinoPlugIn& plugin, const CRhinoFileWriteOptions& options,
                          std::vector<unsigned char>& body)
{
    if (!plugin.IsLoaded() || !plugin.CallWriteDocument(options)) return false;
    ON_BinaryArchiveBuffer archive(ON::write);
    // Chosen by the same rule as in RhinoWriteDocumentBytes, so the plug-in sees the version a
    // full save with these options would give it.
    archive.SetArchive3dmVersion(options.Mode(7) ? 3 : 4);
    std::wstring error;
    std::uint64_t bodyStart = 0;
    if (!writePlugInChunk(doc, plugin, options, archive, error, &bodyStart)) return false;
    const std::vector<unsigned char>& chunk = archive.Bytes();
    if (bodyStart > chunk.size()) return false;
    body.assign(chunk.begin() + static_cast<std::ptrdiff_t>(bodyStart), chunk.end());
    return true;
}

// Builds the file in memory and assigns bytes only at the very end, so a failed save leaves the
// caller's bytes alone. The document itself does change: its revision history is updated along the
// way. Mode(0) limits the save to selected objects, Mode(6) leaves out user data and plug-in
// chunks, and Mode(7) selects version 3 instead of 4.
bool RhinoWriteDocumentBytes(CRhinoDoc& doc, const CRhinoFileWriteOptions& options, std::vector<unsigned char>& bytes,
                             std::wstring& error)
{
    ON_BinaryArchiveBuffer archive(ON::write);
    const bool selectedOnly = options.Mode(0);
    const bool geometryOnly = options.Mode(6);
    const int version = options.Mode(7) ? 3 : 4;
    archive.SetArchive3dmVersion(version);
    const auto fail = [&](const wchar_t* what) {
        error = what;
        return false;
    };
    bool ok = archive.Write3dmStartSection(version, L"");
    // The first save names its user as the creator; every save names its user as the last editor.
    CRhinoDocProperties& docProperties = doc.Properties();
    const char* login = std::getenv("USER");
    std::wstring user;
    // A missing or unconvertible login name gives an empty user and does not stop the save.
    if (login == nullptr || !WideFromUtf8(login, user)) user.clear();
    ON_3dmProperties properties;
    properties.m_notes = docProperties.Notes();
    properties.m_notes_visible = docProperties.NotesVisible();
    properties.m_created_by = docProperties.CreatedBy().IsEmpty() ? ON_wString(user) : docProperties.CreatedBy();
    properties.m_last_edited_by = user;
    ok = ok && archive.Write3dmProperties(properties);
    // The document takes over the names just written, so once a creator is known later saves find
    // it and keep it.
    if (ok) docProperties.SetRevisionHistory(properties.m_created_by, user.c_str());
    ON_3dmSettings settings;
    settings.m_ModelUnitsAndTolerances = docProperties.UnitsAndTolerances();
    settings.m_RenderMeshSettings = docProperties.RenderMeshParameters();
    ok = ok && archive.Write3dmSettings(settings);
    const CRhinoLayerTable& layers = doc.LayerTable();
    ok = ok && archive.BeginWrite3dmLayerTable(layers.CurrentLayerIndex(), layers.LayerCount());
    for (int i = 0; ok && i < layers.LayerCount(); ++i) ok = archive.Write3dmLayer(layers[i]);
    ok = ok && archive.EndWrite3dmLayerTable();
    if (!ok) return fail(L"the model could not be written");

    // Objects of no kind (a plug-in's phantom objects) are not saved.
    std::vector<const CRhinoObject*> saved;
    for (const CRhinoObject* object : doc.Objects())
        if (!object->IsDeleted() && object->ObjectType() != ON::unknown_object_type &&
            (!selectedOnly || object->IsSelected()))
            saved.push_back(object);
    const std::vector<std::vector<unsigned char>>& keptObjects = doc.KeptObjects();
    // Kept objects are plain bytes with no selection state, so a save of the selection leaves them
    // out.
    const std::size_t keptCount = selectedOnly ? 0 : keptObjects.size();
    // The count covers both loops below: 5 saved and 2 kept objects write 7. The reader enters
    // exactly that many object chunks, so the two loops must write one chunk per counted entry.
    ok = archive.BeginWrite3dmChunk(kObjects) && archive.WriteInt(static_cast<int>(saved.size() + keptCount));
    for (const CRhinoObject* object : saved)
        if (ok) ok = writeObject(archive, *object, geometryOnly);
    for (std::size_t i = 0; ok && i < keptCount; ++i)
        ok = archive.WriteChar(keptObjects[i].size(), keptObjects[i].data());
    ok = archive.EndWrite3dmChunk() && ok;
    if (!ok) return fail(L"an object could not be written");

    if (!geometryOnly) {
        // True when the document holds a chunk of this plug-in that is to be written back as it
        // is. The plug-in must then not write its own, or a full save would hold two chunks under
        // one plug-in id. A chunk marked replace works the other way round: the plug-in writes and
        // the stored bytes are dropped.
        const auto keptInstead = [&doc](const CRhinoPlugIn& plugin) {
            for (const CRhinoDoc::RefusedChunk& refused : doc.RefusedChunks())
                if (refused.plugin == plugin.PlugInID() && !refused.replace) return true;
            return false;
        };
        for (CRhinoPlugIn* plugin : CRhinoPlugInManager::Manager().PlugIns()) {
            if (!plugin->IsLoaded() || keptInstead(*plugin) || !plugin->CallWriteDocument(options)) continue;
            // One failing plug-in fails the whole save; writePlugInChunk has already set the
            // error.
            if (!writePlugInChunk(doc, *plugin, options, archive, error)) return false;
        }
        for (const std::vector<unsigned char>& chunk : doc.KeptChunks())
            if (!archive.WriteChar(chunk.size(), chunk.data())) return fail(L"a kept chunk could not be written");
        for (const CRhinoDoc::RefusedChunk& refused : doc.RefusedChunks())
            if (!selectedOnly && !refused.replace && !archive.WriteChar(refused.whole.size(), refused.whole.data()))
                return fail(L"a kept plug-in chunk could not be written");
    }
    if (!archive.Write3dmEndMark()) return fail(L"the end could not be written");
    bytes = archive.Bytes();
    return true;
}

// Hands the finished bytes to FileReplaceWhole, where a result of 0 means success. The error is
// touched only on failure, with the UTF-8 reason converted to wide text.
bool RhinoWriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::wstring& error)
{
    std::string failure;
    if (FileReplaceWhole(path, bytes.data(), bytes.size(), FileReplaceOptions(), &failure) == 0) return true;
    WideFromUtf8(failure, error);
    return false;
}
