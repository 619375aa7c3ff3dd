// The project data chunk. One visitor per record type names the fields in
// their stored order; the writer and the reader both walk it, so the two
// directions cannot disagree on the layout. Values go out as they lie in
// memory, which is the little-endian layout of the chunk.

#include "project/KestrovaStream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "database/MDataBase.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "platform/mfc/CObList.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

static_assert(std::endian::native == std::endian::little, "the chunk layout is little-endian");
static_assert(sizeof(Point3) == 24 && sizeof(double) == 8, "a point is stored as three doubles");

namespace {

using TextForm = CKestrovaStream::TextForm;

// Bytes of an image block between its two sizes and its pixels.
constexpr int64_t kImageRecordBytes = static_cast<int64_t>(CXIMAGE_HEADER_BYTES + CXIMAGE_INFO_BYTES);
// Characters of the magic text and its terminator.
constexpr int kMagicLength = 13;

// The magic text as stored: 32 UTF-16 units or 32 bytes, the text, its terminator and zeros.
void magicUnits(uint16_t (&units)[KESTROVA_STREAM_MAGIC_CHARS])
{
    std::fill(std::begin(units), std::end(units), uint16_t{0});
    for (int i = 0; i < kMagicLength; ++i) units[i] = static_cast<unsigned char>(KESTROVA_STREAM_MAGIC[i]);
}

void magicBytes(unsigned char (&bytes)[KESTROVA_STREAM_MAGIC_CHARS])
{
    std::fill(std::begin(bytes), std::end(bytes), static_cast<unsigned char>(0));
    for (int i = 0; i < kMagicLength; ++i) bytes[i] = static_cast<unsigned char>(KESTROVA_STREAM_MAGIC[i]);
}

// 8-bit texts are Windows-1252 whatever the process's locale, so that a document reads the same on every
// machine; the text is always terminated within its field and zeros follow it.
void encodeNarrow(const wchar_t (&text)[ROP_NAME_CHARS], unsigned char (&field)[ROP_NAME_CHARS])
{
    std::fill(std::begin(field), std::end(field), static_cast<unsigned char>(0));
    for (int i = 0; i + 1 < ROP_NAME_CHARS && text[i] != L'\0'; ++i) field[i] = Cp1252FromWide(text[i]);
}

void decodeNarrow(const unsigned char (&field)[ROP_NAME_CHARS], wchar_t (&text)[ROP_NAME_CHARS])
{
    std::fill(std::begin(text), std::end(text), L'\0');
    for (int i = 0; i + 1 < ROP_NAME_CHARS && field[i] != 0; ++i) text[i] = WideFromCp1252(field[i]);
}

// Empties the scratch array and gathers into it, in list order, the 16-byte ids of the host objects behind
// the model objects `refs` lists, as the handler's model database gives them. An object that is deleted, is
// no curve of that database or has no host object has no id and is left out. The ids a document read left
// in `hostIds` are not carried over: they were rebound to objects first.
int gatherCurveIds(const RopObjectRefs* refs, ElemArray* regionguids)
{
    const int cleared = ARRClear(regionguids);
    if (cleared != KRT_OK || !refs || !refs->objects) return cleared;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler ? handler->GetModelDataBase() : nullptr;
    if (!db) return KRT_OK;
    return LSTForEachNodeWhileOk(refs->objects->head, [db, regionguids](RNode* node) {
        const MObject* object = RopObjectFromNode(node);
        unsigned char id[KESTROVA_STREAM_ID_BYTES];
        if (!db->GetCurveHostObjectId(object, id)) return static_cast<int>(KRT_OK);
        return ARRAppend(id, regionguids);
    });
}

// Writes fields one after the other; after the first failure it writes nothing more and keeps its status.
class FieldWriter {
public:
    FieldWriter(CKestrovaStream& owner, FioHandle stream, TextForm form, ElemArray* regionguids)
        : m_owner(owner), m_stream(stream), m_form(form), m_ids(regionguids)
    {
    }

    int Status() const { return m_status; }

    void Bytes(const void* data, size_t count)
    {
        if (m_status == KRT_OK && count > 0 && FIOWrite(data, 1, count, m_stream) != count) m_status = KRT_ERR_WRITE;
    }
    void Zeros(size_t count)
    {
        const std::vector<unsigned char> zeros(count, 0);
        Bytes(zeros.data(), count);
    }

    void Field(const int32_t& value) { Bytes(&value, sizeof value); }
    void Field(const double& value) { Bytes(&value, sizeof value); }
    void Field(const Point3& point)
    {
        const double xyz[3] = {point.x, point.y, point.z};
        Bytes(xyz, sizeof xyz);
    }
    void Field(const int32_t (&flags)[ROP_FILTER_FLAGS]) { Bytes(flags, sizeof flags); }
    void Field(const wchar_t (&text)[ROP_NAME_CHARS])
    {
        if (m_form == TextForm::Utf16) {
            uint16_t units[ROP_NAME_CHARS];
            U16EncodeBuffer(text, ROP_NAME_CHARS, units, ROP_NAME_CHARS);
            Bytes(units, sizeof units);
        } else {
            unsigned char bytes[ROP_NAME_CHARS];
            encodeNarrow(text, bytes);
            Bytes(bytes, sizeof bytes);
        }
    }
    void Magic()
    {
        if (m_form == TextForm::Utf16) {
            uint16_t units[KESTROVA_STREAM_MAGIC_CHARS];
            magicUnits(units);
            Bytes(units, sizeof units);
        } else {
            unsigned char bytes[KESTROVA_STREAM_MAGIC_CHARS];
            magicBytes(bytes);
            Bytes(bytes, sizeof bytes);
        }
    }

    void Image(CRasterImage* const& image)
    {
        if (m_status == KRT_OK) m_status = m_owner.WriteImage(m_stream, image);
    }
    void Ids(RopObjectRefs* const& refs)
    {
        if (m_status != KRT_OK) return;
        const int status = gatherCurveIds(refs, m_ids);
        if (status != KRT_OK) {
            m_status = status;
            return;
        }
        const int32_t count = ARRCount(m_ids);
        Field(count);
        if (count > 0) Bytes(m_ids->data, static_cast<size_t>(count) * KESTROVA_STREAM_ID_BYTES);
    }
    // The reserved block with the operation's stopped mark as its first word: zeros for every record but that of an
    // operation an Abort left without a grid, so that a reader that looks at none of it reads the record as before.
    void Reserved(int32_t stopped)
    {
        unsigned char block[KESTROVA_STREAM_RESERVED_BYTES];
        std::memcpy(block, m_owner.reservedBlock, sizeof block);
        std::memcpy(block, &stopped, sizeof stopped);
        Bytes(block, sizeof block);
    }

private:
    CKestrovaStream& m_owner;
    FioHandle m_stream;
    TextForm m_form;
    ElemArray* m_ids; // the writer's scratch array for id lists; borrowed
    int m_status = KRT_OK;
};

// Reads fields one after the other, never past `end`; after the first failure it reads nothing more and
// keeps its status.
class FieldReader {
public:
    FieldReader(CKestrovaStream& owner, FioHandle stream, int64_t end, TextForm form, CObList* curves)
        : m_owner(owner), m_stream(stream), m_end(end), m_form(form), m_curves(curves)
    {
    }

    int Status() const { return m_status; }
    void Fail(int status)
    {
        if (m_status == KRT_OK) m_status = status;
    }
    // Bytes between the position and the end.
    int64_t Left() const
    {
        const int position = FIOTell(m_stream);
        return position < 0 || m_end < position ? 0 : m_end - position;
    }

    void Bytes(void* data, size_t count)
    {
        if (m_status != KRT_OK || count == 0) return;
        if (static_cast<uint64_t>(Left()) < count || FIORead(data, 1, count, m_stream) != count) Fail(KRT_ERR_READ);
    }
    void Skip(int64_t count)
    {
        if (m_status != KRT_OK || count == 0) return;
        if (count < 0 || Left() < count || count > INT32_MAX || FIOSeek(m_stream, static_cast<int32_t>(count), 1) != 0)
            Fail(KRT_ERR_READ);
    }

    void Field(int32_t& value) { Bytes(&value, sizeof value); }
    void Field(double& value) { Bytes(&value, sizeof value); }
    void Field(Point3& point)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        Bytes(xyz, sizeof xyz);
        if (m_status == KRT_OK) point = Point3{xyz[0], xyz[1], xyz[2]};
    }
    void Field(int32_t (&flags)[ROP_FILTER_FLAGS]) { Bytes(flags, sizeof flags); }
    void Field(wchar_t (&text)[ROP_NAME_CHARS])
    {
        if (m_form == TextForm::Utf16) {
            uint16_t units[ROP_NAME_CHARS];
            Bytes(units, sizeof units);
            if (m_status == KRT_OK) U16DecodeBuffer(units, ROP_NAME_CHARS, text, ROP_NAME_CHARS);
        } else {
            unsigned char bytes[ROP_NAME_CHARS];
            Bytes(bytes, sizeof bytes);
            if (m_status == KRT_OK) decodeNarrow(bytes, text);
        }
    }
    // True when the magic text was read and matches up to its terminator.
    bool Magic()
    {
        bool matches = true;
        if (m_form == TextForm::Utf16) {
            uint16_t units[KESTROVA_STREAM_MAGIC_CHARS] = {};
            uint16_t expected[KESTROVA_STREAM_MAGIC_CHARS];
            Bytes(units, sizeof units);
            magicUnits(expected);
            for (int i = 0; i <= kMagicLength; ++i) matches = matches && units[i] == expected[i];
        } else {
            unsigned char bytes[KESTROVA_STREAM_MAGIC_CHARS] = {};
            unsigned char expected[KESTROVA_STREAM_MAGIC_CHARS];
            Bytes(bytes, sizeof bytes);
            magicBytes(expected);
            matches = std::memcmp(bytes, expected, kMagicLength + 1) == 0;
        }
        return m_status == KRT_OK && matches;
    }

    void Image(CRasterImage*& slot)
    {
        if (m_status == KRT_OK) Fail(m_owner.ReadImage(m_stream, &slot));
    }
    // An id list: the ids become the field's hostIds when there is a curve list and at least one id.
    void Ids(RopObjectRefs*& refs)
    {
        int32_t count = 0;
        Field(count);
        if (m_status == KRT_OK && count < 0) Fail(KRT_ERR_READ);
        if (m_status != KRT_OK || count == 0) return;
        const int64_t bytes = static_cast<int64_t>(count) * KESTROVA_STREAM_ID_BYTES;
        if (bytes > Left()) {
            Fail(KRT_ERR_READ);
            return;
        }
        if (!m_curves) {
            Skip(bytes);
            return;
        }
        ElemArray* ids = nullptr;
        int status = ARRCreate(KESTROVA_STREAM_ID_BYTES, count, 1, &ids);
        unsigned char id[KESTROVA_STREAM_ID_BYTES];
        for (int32_t i = 0; status == KRT_OK && i < count; ++i) {
            Bytes(id, sizeof id);
            status = m_status != KRT_OK ? m_status : ARRAppend(id, ids);
        }
        if (status == KRT_OK && !refs) {
            refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
            if (!refs) status = KRT_ERR_NOMEM;
        }
        if (status != KRT_OK) {
            ARRFree(ids);
            Fail(status);
            return;
        }
        ARRFree(refs->hostIds);
        refs->hostIds = ids;
    }
    void Reserved() { Bytes(m_owner.reservedBlock, KESTROVA_STREAM_RESERVED_BYTES); }

private:
    CKestrovaStream& m_owner;
    FioHandle m_stream;
    int64_t m_end;
    TextForm m_form;
    CObList* m_curves; // the model database's curve list; borrowed; null: ids are read past
    int m_status = KRT_OK;
};

// ---- The record bodies, field by field in stored order (the reserved block follows each) ----

template <typename Io, typename Name, typename Block>
void visitWorkspace(Io& io, Name& ropName, Block& b)
{
    io.Field(b.reserved0);
    io.Field(ropName);
    io.Field(b.unitIndex);
    io.Field(b.length);
    io.Field(b.width);
    io.Field(b.resolution);
    io.Field(b.corner1);
    io.Field(b.corner2);
}

template <typename Io, typename Block>
void visitRelief(Io& io, Block& b)
{
    io.Field(b.reserved0);
    io.Field(b.imagePath);
    io.Field(b.name);
    io.Field(b.combineMode);
    io.Field(b.weightRed);
    io.Field(b.weightGreen);
    io.Field(b.weightBlue);
    io.Field(b.invertColor);
    io.Field(b.height);
    io.Field(b.sizeX);
    io.Field(b.sizeY);
    io.Field(b.smoothing);
    io.Field(b.position);
    io.Field(b.filterCount);
    io.Field(b.useColorFilter);
    io.Field(b.filterFlags);
    io.Image(b.image);
    io.Ids(b.curves);
}

template <typename Io, typename Block>
void visitRasVec(Io& io, Block& b)
{
    io.Field(b.reserved0);
    io.Field(b.imagePath);
    io.Field(b.name);
    io.Field(b.combineMode);
    io.Field(b.keepAspect);
    io.Field(b.invert);
    io.Field(b.fitArcs);
    io.Field(b.sizeX);
    io.Field(b.sizeY);
    io.Field(b.tolerance);
    io.Field(b.threshold);
    io.Field(b.corner1);
    io.Field(b.corner2);
    io.Field(b.checkArcFit);
    io.Field(b.arcFitTolerance);
    io.Field(b.resolution);
    io.Field(b.filterCount);
    io.Field(b.useColorFilter);
    io.Field(b.filterFlags);
    io.Image(b.image);
}

template <typename Io, typename Block>
void visitSweep(Io& io, Block& b)
{
    io.Field(b.name);
    io.Field(b.combineMode);
    io.Field(b.reserved);
    io.Field(b.section);
    io.Field(b.secPt1);
    io.Field(b.secPt2);
    io.Field(b.sectionScale);
    io.Field(b.scale);
    io.Field(b.fill);
    io.Ids(b.rails);
}

template <typename Io, typename Block>
void visitPuff(Io& io, Block& b)
{
    io.Field(b.reserved0);
    io.Field(b.profileH);
    io.Field(b.profileR);
    io.Field(b.name);
    io.Field(b.smoothing);
    io.Field(b.smooth);
    io.Field(b.maxHeight);
    io.Field(b.shape);
    io.Field(b.combineMode);
    io.Ids(b.borderCurves);
    io.Ids(b.detailCurves);
}

// The block of a record, or a zero-filled one when the record has none.
template <typename Block>
const Block& blockOrZero(const Block* block)
{
    static const Block zero{};
    return block ? *block : zero;
}

// *slot := a new zero-filled block; false without memory.
template <typename Block>
bool newBlock(Block*& slot)
{
    slot = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    return slot != nullptr;
}

bool needsIds(int type) { return type == ROP_RELIEF || type == ROP_SWEEP || type == ROP_PUFF; }

bool isStoredType(int type) { return type >= ROP_WORKSPACE && type <= ROP_PUFF; }

// The kinds whose grid joins their project's, which an Abort can leave without one (Rop::stopped).
bool stopsWithoutGrid(int type) { return type == ROP_RELIEF || type == ROP_SWEEP || type == ROP_PUFF; }

} // namespace

CKestrovaStream::CKestrovaStream()
    : reservedBlock(static_cast<unsigned char*>(std::calloc(KESTROVA_STREAM_RESERVED_BYTES, 1)))
{
    if (!reservedBlock) throw std::bad_alloc();
}

CKestrovaStream::~CKestrovaStream() { std::free(reservedBlock); }

// ---- Chunks ----

int CKestrovaStream::WriteOperations(FioHandle archive) { return WriteChunk(archive, TextForm::Utf16); }

int CKestrovaStream::WriteOperationsV10(FioHandle archive) { return WriteChunk(archive, TextForm::Narrow); }

int CKestrovaStream::ReadOperations(Ring* list, FioHandle archive, CObList** curveList)
{
    return ReadChunk(list, archive, curveList, TextForm::Utf16);
}

int CKestrovaStream::ReadOperationsV10(Ring* list, FioHandle archive, CObList** curveList)
{
    return ReadChunk(list, archive, curveList, TextForm::Narrow);
}

int CKestrovaStream::WriteChunk(FioHandle archive, TextForm form)
{
    if (!archive) return KRT_ERR_NOFILE;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!handler) return KRT_ERR_NOMEM;
    Ring* list = handler->GetOperationList();
    FioModeScope scope(FIO_ARCHIVE);

    FieldWriter out(*this, archive, form, nullptr);
    out.Magic();
    out.Field(KRTKernelVersion());
    if (out.Status() != KRT_OK) return out.Status();

    // One scratch array serves every id list; it grows as ids are gathered.
    ElemArray* regionguids = nullptr;
    int status = ARRCreate(KESTROVA_STREAM_ID_BYTES, 1, 1, &regionguids);
    if (status != KRT_OK) return status;

    // The counts are of the records written, so that the reader stops after the last of them.
    int32_t reliefCount = 0;
    int32_t rasterCount = 0;
    if (list) {
        LSTForEachNode(list->head, [&](RNode* node) {
            const Rop* rop = RopFromNode(node);
            if (!rop || !isStoredType(rop->type)) return;
            ++(rop->type == ROP_RASTER_TO_VECTOR ? rasterCount : reliefCount);
        });
    }
    out.Field(reliefCount);
    out.Field(rasterCount);
    status = out.Status();

    if (status == KRT_OK && list) {
        status = LSTForEachNodeWhileOk(list->head, [&](RNode* node) {
            const Rop* rop = RopFromNode(node);
            if (!rop || !isStoredType(rop->type)) return static_cast<int>(KRT_OK);
            FioRecord record{};
            int recordStatus = FIOBeginRecord(archive, rop->type, &record);
            if (recordStatus != KRT_OK) return recordStatus;
            recordStatus = WriteBody(rop->type, rop, archive, regionguids, form);
            // A body cut short is still framed by what reached the archive.
            const int framed = FIOEndRecord(archive, &record);
            return recordStatus != KRT_OK ? recordStatus : framed;
        });
    }
    ARRFree(regionguids);
    return status;
}

int CKestrovaStream::ReadChunk(Ring* list, FioHandle archive, CObList** curveList, TextForm form)
{
    if (!archive || !list) return KRT_ERR_ARG;
    FioModeScope scope(FIO_ARCHIVE);
    CObList* curves = curveList ? *curveList : nullptr;

    m_bodyEnd = -1;
    FieldReader in(*this, archive, BodyEnd(archive), form, nullptr);
    // Another text is no reason to refuse the chunk: its counts are read where the version would be.
    if (in.Magic()) {
        double version = 0.0;
        in.Field(version);
    }
    int32_t reliefCount = 0;
    int32_t rasterCount = 0;
    in.Field(reliefCount);
    in.Field(rasterCount);
    if (in.Status() != KRT_OK || reliefCount < 0 || rasterCount < 0) return KRT_ERR_READ;

    // The chunk is read into a ring of its own: the caller's list takes its operations only once the whole
    // chunk has been read, so that a damaged chunk leaves nothing of it behind.
    Ring* read = nullptr;
    int status = LSTCreate(static_cast<int>(sizeof(Rop*)), &read);
    if (status != KRT_OK) return status;
    status = ReadRecords(read, archive, curves, form, reliefCount, rasterCount);
    if (status == KRT_OK) status = AppendAll(read, list);
    if (status != KRT_OK) CROpman::FreeOperationList(read);
    LSTDestroy(&read);
    return status;
}

int CKestrovaStream::ReadRecords(Ring* read, FioHandle archive, CObList* curves, TextForm form, int32_t reliefCount,
                                 int32_t rasterCount)
{
    int32_t reliefRead = 0;
    int32_t rasterRead = 0;
    while (reliefRead < reliefCount || rasterRead < rasterCount) {
        FioIndex index{};
        // The chunk ends before the records it counts: some of them are lost.
        if (FIOReadIndex(archive, &index) != 1) return KRT_ERR_READ;
        if (index.length < 0) return KRT_ERR_SEEK;
        int64_t remaining = 0;
        const int start = FIOTell(archive);
        if (start < 0 || FIORemaining(archive, &remaining) != KRT_OK || index.length > remaining) return KRT_ERR_READ;
        if (!isStoredType(index.tag) || index.length == 0) {
            // A record of no kind stored here is passed over and not counted.
            const int skipped = FIOSkipRecord(archive, &index);
            if (skipped != KRT_OK) return skipped;
            continue;
        }
        const bool raster = index.tag == ROP_RASTER_TO_VECTOR;
        if (++(raster ? rasterRead : reliefRead) > (raster ? rasterCount : reliefCount)) return KRT_ERR_READ;
        const int64_t end = static_cast<int64_t>(start) + index.length;
        if (end > INT32_MAX) return KRT_ERR_READ;
        m_bodyEnd = end;
        int status = ReadBody(index.tag, read, archive, curves, form);
        m_bodyEnd = -1;
        // A body whose fields end before its length holds bytes nothing reads: it is not the record written.
        if (status == KRT_OK && FIOTell(archive) != end) status = KRT_ERR_READ;
        if (status != KRT_OK) return status;
    }
    // Bytes after the counted records would be records the counts do not know of, dropped by the next save.
    int64_t remaining = 0;
    if (FIORemaining(archive, &remaining) != KRT_OK || remaining != 0) return KRT_ERR_READ;
    return KRT_OK;
}

int CKestrovaStream::AppendAll(Ring* read, Ring* list)
{
    int appended = 0;
    int status = LSTForEachNodeWhileOk(read->head, [&](RNode* node) {
        Rop* rop = RopFromNode(node);
        const int linked = LSTAppend(list, &rop);
        if (linked == KRT_OK) ++appended;
        return linked;
    });
    // Out of memory part-way: the list gives back what it took, and the read ring still holds every operation.
    if (status != KRT_OK)
        for (; appended > 0; --appended) LSTRemove(list->head->prev, list);
    return status;
}

int64_t CKestrovaStream::BodyEnd(FioHandle archive) const
{
    if (m_bodyEnd >= 0) return m_bodyEnd;
    const int position = FIOTell(archive);
    int64_t remaining = 0;
    if (position < 0 || FIORemaining(archive, &remaining) != KRT_OK) return 0;
    return position + remaining;
}

// ---- Record bodies ----

int CKestrovaStream::WriteBody(int type, const Rop* rop, FioHandle archive, ElemArray* regionguids, TextForm form)
{
    if (!rop || !archive || (needsIds(type) && !regionguids)) return KRT_ERR_ARG;
    FioModeScope scope(FIO_ARCHIVE);
    FieldWriter out(*this, archive, form, regionguids);
    switch (type) {
    case ROP_WORKSPACE: visitWorkspace(out, rop->name, blockOrZero(rop->workspace)); break;
    case ROP_RELIEF: visitRelief(out, blockOrZero(rop->relief)); break;
    case ROP_RASTER_TO_VECTOR: visitRasVec(out, blockOrZero(rop->rasVec)); break;
    case ROP_SWEEP: visitSweep(out, blockOrZero(rop->sweep)); break;
    case ROP_PUFF: visitPuff(out, blockOrZero(rop->puff)); break;
    default: return KRT_ERR_ARG;
    }
    out.Reserved(rop->stopped == 1 && stopsWithoutGrid(type) ? 1 : 0);
    return out.Status();
}

int CKestrovaStream::ReadBody(int type, Ring* list, FioHandle archive, CObList* curves, TextForm form)
{
    if (!list || !archive || !isStoredType(type)) return KRT_ERR_ARG;
    FioModeScope scope(FIO_ARCHIVE);
    Rop* rop = static_cast<Rop*>(std::calloc(1, sizeof(Rop)));
    if (!rop) return KRT_ERR_NOMEM;
    rop->type = type;
    FieldReader in(*this, archive, BodyEnd(archive), form, curves);
    bool made = false;
    switch (type) {
    case ROP_WORKSPACE:
        if ((made = newBlock(rop->workspace))) visitWorkspace(in, rop->name, *rop->workspace);
        break;
    case ROP_RELIEF:
        if ((made = newBlock(rop->relief))) visitRelief(in, *rop->relief);
        break;
    case ROP_RASTER_TO_VECTOR:
        if ((made = newBlock(rop->rasVec))) visitRasVec(in, *rop->rasVec);
        break;
    case ROP_SWEEP:
        if ((made = newBlock(rop->sweep))) visitSweep(in, *rop->sweep);
        break;
    default:
        if ((made = newBlock(rop->puff))) visitPuff(in, *rop->puff);
        break;
    }
    if (!made) in.Fail(KRT_ERR_NOMEM);
    in.Reserved();
    int32_t stopped = 0;
    std::memcpy(&stopped, reservedBlock, sizeof stopped);
    rop->stopped = stopped == 1 && stopsWithoutGrid(type) ? 1 : 0;
    // Only a whole operation enters the list.
    int status = in.Status();
    if (status == KRT_OK) status = LSTAppend(list, &rop);
    if (status != KRT_OK) {
        rop->FreeData();
        std::free(rop);
    }
    return status;
}

int CKestrovaStream::WriteWorkspaceRecord(const Rop* rop, FioHandle archive)
{
    return WriteBody(ROP_WORKSPACE, rop, archive, nullptr, TextForm::Utf16);
}

int CKestrovaStream::WriteReliefRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_RELIEF, rop, archive, regionguids, TextForm::Utf16);
}

int CKestrovaStream::WriteRasVecRecord(const Rop* rop, FioHandle archive)
{
    return WriteBody(ROP_RASTER_TO_VECTOR, rop, archive, nullptr, TextForm::Utf16);
}

int CKestrovaStream::WriteSweepRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_SWEEP, rop, archive, regionguids, TextForm::Utf16);
}

int CKestrovaStream::WritePuffRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_PUFF, rop, archive, regionguids, TextForm::Utf16);
}

int CKestrovaStream::ReadWorkspaceRecord(Ring* list, FioHandle archive)
{
    return ReadBody(ROP_WORKSPACE, list, archive, nullptr, TextForm::Utf16);
}

int CKestrovaStream::ReadReliefRecord(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_RELIEF, list, archive, curves, TextForm::Utf16);
}

int CKestrovaStream::ReadRasVecRecord(Ring* list, FioHandle archive)
{
    return ReadBody(ROP_RASTER_TO_VECTOR, list, archive, nullptr, TextForm::Utf16);
}

int CKestrovaStream::ReadSweepRecord(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_SWEEP, list, archive, curves, TextForm::Utf16);
}

int CKestrovaStream::ReadPuffRecord(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_PUFF, list, archive, curves, TextForm::Utf16);
}

int CKestrovaStream::WriteWorkspaceRecordV10(const Rop* rop, FioHandle archive)
{
    return WriteBody(ROP_WORKSPACE, rop, archive, nullptr, TextForm::Narrow);
}

int CKestrovaStream::WriteReliefRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_RELIEF, rop, archive, regionguids, TextForm::Narrow);
}

int CKestrovaStream::WriteRasVecRecordV10(const Rop* rop, FioHandle archive)
{
    return WriteBody(ROP_RASTER_TO_VECTOR, rop, archive, nullptr, TextForm::Narrow);
}

int CKestrovaStream::WriteSweepRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_SWEEP, rop, archive, regionguids, TextForm::Narrow);
}

int CKestrovaStream::WritePuffRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids)
{
    return WriteBody(ROP_PUFF, rop, archive, regionguids, TextForm::Narrow);
}

int CKestrovaStream::ReadWorkspaceRecordV10(Ring* list, FioHandle archive)
{
    return ReadBody(ROP_WORKSPACE, list, archive, nullptr, TextForm::Narrow);
}

int CKestrovaStream::ReadReliefRecordV10(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_RELIEF, list, archive, curves, TextForm::Narrow);
}

int CKestrovaStream::ReadRasVecRecordV10(Ring* list, FioHandle archive)
{
    return ReadBody(ROP_RASTER_TO_VECTOR, list, archive, nullptr, TextForm::Narrow);
}

int CKestrovaStream::ReadSweepRecordV10(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_SWEEP, list, archive, curves, TextForm::Narrow);
}

int CKestrovaStream::ReadPuffRecordV10(Ring* list, FioHandle archive, CObList* curves)
{
    return ReadBody(ROP_PUFF, list, archive, curves, TextForm::Narrow);
}

// ---- Pictures ----

int CKestrovaStream::WriteImage(FioHandle archive, const CRasterImage* image)
{
    if (!archive) return KRT_ERR_WRITE;
    FioModeScope scope(FIO_ARCHIVE);
    FieldWriter out(*this, archive, TextForm::Utf16, nullptr);
    if (!image || !image->IsValid()) {
        out.Field(int32_t{0});
        out.Field(int32_t{0});
        out.Zeros(static_cast<size_t>(kImageRecordBytes));
        return out.Status();
    }
    // The block describes a 24-bit picture whatever depth the picture has.
    const CxImage* picture = image;
    CxImage raised;
    if (image->GetBpp() != 24) {
        raised = *image;
        if (!raised.IncreaseBpp(24)) return KRT_ERR_NOMEM;
        picture = &raised;
    }
    BYTE header[CXIMAGE_HEADER_BYTES];
    BYTE info[CXIMAGE_INFO_BYTES];
    picture->GetHeaderBytes(header);
    picture->GetInfoBytes(info);
    const DWORD width = picture->GetWidth();
    const DWORD height = picture->GetHeight();
    out.Field(static_cast<int32_t>(height));
    out.Field(static_cast<int32_t>(width));
    out.Bytes(header, sizeof header);
    out.Bytes(info, sizeof info);
    // Column by column, bottom row first within a column.
    std::vector<unsigned char> column(size_t(4) * height);
    for (DWORD x = 0; x < width && out.Status() == KRT_OK; ++x) {
        for (DWORD y = 0; y < height; ++y) {
            const RGBQUAD c = picture->GetPixelColor(static_cast<long>(x), static_cast<long>(y), false);
            unsigned char* pixel = column.data() + size_t(4) * y;
            pixel[0] = c.rgbBlue;
            pixel[1] = c.rgbGreen;
            pixel[2] = c.rgbRed;
            pixel[3] = 0;
        }
        out.Bytes(column.data(), column.size());
    }
    return out.Status();
}

int CKestrovaStream::ReadImage(FioHandle archive, CRasterImage** slot)
{
    if (!slot) return KRT_ERR_ARG;
    if (!archive) return KRT_ERR_READ;
    FioModeScope scope(FIO_ARCHIVE);
    FieldReader in(*this, archive, BodyEnd(archive), TextForm::Utf16, nullptr);
    int32_t height = 0;
    int32_t width = 0;
    in.Field(height);
    in.Field(width);
    if (in.Status() != KRT_OK) return in.Status();
    if (height == 0 && width == 0) {
        in.Skip(kImageRecordBytes);
        if (in.Status() != KRT_OK) return in.Status();
        delete *slot;
        *slot = nullptr;
        return KRT_OK;
    }
    // Sizes are checked against the limits and the bytes present before anything is allocated.
    if (height <= 0 || width <= 0 || !CxImage::FitsLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return KRT_ERR_READ;
    const int64_t pixelBytes = int64_t(4) * width * height;
    if (kImageRecordBytes + pixelBytes > in.Left()) return KRT_ERR_READ;

    // Size and pixels define the picture; of the stored header and information block only its resolution is taken
    // over (the header's pixels per metre follow from it), so that a picture read and written again is the same.
    BYTE info[CXIMAGE_INFO_BYTES];
    in.Skip(static_cast<int64_t>(CXIMAGE_HEADER_BYTES));
    in.Bytes(info, sizeof info);
    if (in.Status() != KRT_OK) return in.Status();
    const auto le32 = [&info](size_t at) {
        return static_cast<int32_t>(uint32_t(info[at]) | uint32_t(info[at + 1]) << 8 | uint32_t(info[at + 2]) << 16 |
                                    uint32_t(info[at + 3]) << 24);
    };
    CRasterImage* image = nullptr;
    std::vector<unsigned char> column;
    try {
        image = new CRasterImage(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
        column.resize(size_t(4) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        delete image;
        return KRT_ERR_NOMEM;
    }
    if (!image->IsValid() || !image->IncreaseBpp(24)) {
        delete image;
        return KRT_ERR_NOMEM;
    }
    image->SetXDPI(le32(20));
    image->SetYDPI(le32(24));
    for (int32_t x = 0; x < width && in.Status() == KRT_OK; ++x) {
        in.Bytes(column.data(), column.size());
        if (in.Status() != KRT_OK) break;
        for (int32_t y = 0; y < height; ++y) {
            const unsigned char* pixel = column.data() + size_t(4) * static_cast<size_t>(y);
            image->SetPixelColor(x, y, RGBQUAD{pixel[0], pixel[1], pixel[2], 0}, false);
        }
    }
    if (in.Status() != KRT_OK) {
        delete image;
        return in.Status();
    }
    delete *slot;
    *slot = image;
    return KRT_OK;
}
