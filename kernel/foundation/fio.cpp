/*
 * Routes seek, tell, read and write to a C FILE* or an ON_BinaryArchive* according to a per-thread
 * mode, and builds tagged records on top. The handle is untyped and cast by the mode alone, so the
 * mode must match the handle at each call. A record is written by FIOBeginRecord, the body, then
 * FIOEndRecord, which goes back to fill in the length. A reader takes the header with FIOReadIndex
 * and then reads the body or passes over it with FIOSkipRecord.
 */
#include "kernel/foundation/fio.h"

#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <limits>

#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

namespace {

// Per thread, so that a document streamed on one thread never redirects
// another thread's file output.
thread_local int g_fioMode = FIO_STDIO;

bool InArchiveMode() { return g_fioMode == FIO_ARCHIVE; }

ON_BinaryArchive* AsArchive(FioHandle stream) { return static_cast<ON_BinaryArchive*>(stream); }

std::FILE* AsFile(FioHandle stream) { return static_cast<std::FILE*>(stream); }

// Total bytes of count items of size, or false when the product overflows.
bool ByteCount(size_t size, size_t count, size_t* bytes)
{
    // Dividing the limit avoids forming a product that could wrap; size 0 is tested first because
    // it cannot divide.
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return false;
    }
    *bytes = size * count;
    return true;
}

// Measures by seeking to the end and back: at position 40 of a 100-byte file the result is 60. The
// stream must therefore be seekable.
int StdioRemaining(std::FILE* fp, int64_t* remaining)
{
    const off_t position = ftello(fp);
    if (position < 0 || fseeko(fp, 0, SEEK_END) != 0) {
        return KRT_ERR_SEEK;
    }
    const off_t end = ftello(fp);
    // The seek back comes before `end` is judged, so a failed tell still returns the stream to its
    // old position.
    if (fseeko(fp, position, SEEK_SET) != 0 || end < 0) {
        return KRT_ERR_SEEK;
    }
    *remaining = end > position ? static_cast<int64_t>(end - position) : 0;
    return KRT_OK;
}

} // namespace

void FIOSetMode(int mode)
{
    if (mode == FIO_STDIO || mode == FIO_ARCHIVE) {
        g_fioMode = mode;
    }
}

int FIOGetMode() { return g_fioMode; }

// `previous_` is read before the mode changes. Scopes on a thread must end in reverse order, and
// each on the thread that made it, because the mode is thread-local.
FioModeScope::FioModeScope(int mode) : previous_(g_fioMode) { FIOSetMode(mode); }

FioModeScope::~FioModeScope() { g_fioMode = previous_; }

int FIOSeek(FioHandle stream, int32_t offset, int origin)
{
    if (stream == nullptr) {
        return 1;
    }
    if (InArchiveMode()) {
        ON_BinaryArchive* archive = AsArchive(stream);
        bool moved = false;
        if (origin == 0) {
            // A negative offset is refused before the cast, which would turn -1 into a huge
            // unsigned position. Origin 2 has no archive branch and so reports failure, though
            // stdio mode accepts it.
            moved = offset >= 0 && archive->SeekFromStart(static_cast<std::uint64_t>(offset));
        } else if (origin == 1) {
            moved = archive->SeekFromCurrentPosition(offset);
        }
        return moved ? 0 : 1;
    }
    int whence = 0;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return 1;
    }
    return std::fseek(AsFile(stream), offset, whence);
}

int FIOTell(FioHandle stream)
{
    if (stream == nullptr) {
        return -1;
    }
    if (InArchiveMode()) {
        const std::uint64_t position = AsArchive(stream)->CurrentPosition();
        // Positions are kept as int, so one past INT_MAX is reported as -1, and a record cannot
        // begin or end there.
        return position <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(position) : -1;
    }
    const long position = std::ftell(AsFile(stream));
    return position >= 0 && position <= INT_MAX ? static_cast<int>(position) : -1;
}

size_t FIORead(void* buffer, size_t size, size_t count, FioHandle stream)
{
    if (stream == nullptr || buffer == nullptr) {
        return 0;
    }
    if (!InArchiveMode()) {
        return std::fread(buffer, size, count, AsFile(stream));
    }
    size_t bytes = 0;
    if (!ByteCount(size, count, &bytes)) {
        return 0;
    }
    // The archive call only tells success or failure, so there is no partial count to return.
    return AsArchive(stream)->ReadString(bytes, static_cast<unsigned char*>(buffer)) ? count : 0;
}

size_t FIOWrite(const void* data, size_t size, size_t count, FioHandle stream)
{
    if (stream == nullptr || data == nullptr) {
        return 0;
    }
    if (!InArchiveMode()) {
        return std::fwrite(data, size, count, AsFile(stream));
    }
    size_t bytes = 0;
    if (!ByteCount(size, count, &bytes)) {
        return 0;
    }
    return AsArchive(stream)->WriteChar(bytes, static_cast<const unsigned char*>(data)) ? count : 0;
}

int FIORemaining(FioHandle stream, int64_t* remaining)
{
    if (stream == nullptr || remaining == nullptr) {
        return KRT_ERR_ARG;
    }
    if (InArchiveMode()) {
        const std::uint64_t left = AsArchive(stream)->BytesRemaining();
        *remaining = left <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<int64_t>(left) : INT64_MAX;
        return KRT_OK;
    }
    return StdioRemaining(AsFile(stream), remaining);
}

int FIOReadIndex(FioHandle stream, FioIndex* index)
{
    int32_t words[2] = {0, 0};
    // Read into a local pair so that a short read leaves `index` alone; bytes already taken from
    // the stream are not put back.
    if (index == nullptr || FIORead(words, sizeof words[0], 2, stream) != 2) {
        return 0;
    }
    index->tag = words[0];
    index->length = words[1];
    return 1;
}

int FIOWriteIndex(FioHandle stream, const FioIndex* index)
{
    if (index == nullptr) {
        return KRT_ERR_WRITE;
    }
    // The words go out in the machine's own byte order, and FIOReadIndex takes them back the same
    // way.
    const int32_t words[2] = {index->tag, index->length};
    return FIOWrite(words, sizeof words[0], 2, stream) == 2 ? KRT_OK : KRT_ERR_WRITE;
}

int FIOSkipRecord(FioHandle stream, const FioIndex* index)
{
    // This also refuses the -1 of a record that was begun but never ended.
    if (index == nullptr || index->length < 0) {
        return KRT_ERR_SEEK;
    }
    if (index->length == 0) {
        return KRT_OK;
    }
    // A length beyond the end of the stream is a corrupt header: a plain file
    // would accept the seek and the damage would show only at the next read.
    int64_t remaining = 0;
    // When the remaining size cannot be told, the check is passed over and the seek alone decides.
    if (FIORemaining(stream, &remaining) == KRT_OK && index->length > remaining) {
        return KRT_ERR_SEEK;
    }
    return FIOSeek(stream, index->length, 1) == 0 ? KRT_OK : KRT_ERR_SEEK;
}

int FIOBeginRecord(FioHandle stream, int32_t tag, FioRecord* record)
{
    if (record == nullptr) {
        return KRT_ERR_WRITE;
    }
    const int headerStart = FIOTell(stream);
    if (headerStart < 0) {
        return KRT_ERR_WRITE;
    }
    // Length -1 holds the place of the real length, which is known only after the body is written.
    const FioIndex open = {tag, -1};
    const int status = FIOWriteIndex(stream, &open);
    if (status != KRT_OK) {
        return status;
    }
    // Taken after the header, so with the header at 100 the body starts at 108. `record` is filled
    // only when every step succeeded.
    const int bodyStart = FIOTell(stream);
    if (bodyStart < 0) {
        return KRT_ERR_WRITE;
    }
    *record = FioRecord{tag, headerStart, bodyStart};
    return KRT_OK;
}

int FIOEndRecord(FioHandle stream, const FioRecord* record)
{
    if (record == nullptr) {
        return KRT_ERR_WRITE;
    }
    const int bodyEnd = FIOTell(stream);
    // This catches a failed FIOTell too, since -1 is below any valid bodyStart.
    if (bodyEnd < record->bodyStart) {
        return KRT_ERR_WRITE;
    }
    // A body from 108 to 150 gives length 42. A record nested in this one must be ended first, so
    // that its bytes are counted.
    const FioIndex patched = {record->tag, bodyEnd - record->bodyStart};
    if (FIOSeek(stream, record->headerStart, 0) != 0) {
        return KRT_ERR_WRITE;
    }
    const int status = FIOWriteIndex(stream, &patched);
    if (status != KRT_OK) {
        return status;
    }
    // Back to the end of the body; otherwise the next write would land on the body just written.
    return FIOSeek(stream, bodyEnd, 0) == 0 ? KRT_OK : KRT_ERR_WRITE;
}
