#pragma once
// Kernel stream switch: the raw stream operations every binary record reader
// and writer goes through. The stream mode decides what a handle is: a C
// `FILE*` opened by the caller in binary mode (stdio mode) or the host's
// `ON_BinaryArchive*` positioned inside the caller's chunk (archive mode).
// Handles are borrowed: the switch never opens, closes or frees them.
//
// The mode is kept per thread and starts as stdio mode. Code that streams into
// or out of a host document selects archive mode with a FioModeScope, which
// puts the previous mode back when it ends, so stand-alone kernel files
// (region, mesh, tool-library files) always see stdio mode afterwards and a
// worker thread's file output never sees a document's archive mode.
//
// The raw calls report short transfers as item counts. Record writers turn a
// short write into KRT_ERR_WRITE and record readers turn every short read,
// counts included, into KRT_ERR_READ: a read never reports a write failure.

#include <cstddef>
#include <cstdint>

// What a stream handle is.
enum FioMode : int {
    FIO_STDIO = 0,   // a C FILE*
    FIO_ARCHIVE = 1, // an ON_BinaryArchive*
};

// An opaque stream handle: a FILE* or an ON_BinaryArchive*, as the mode says.
typedef void* FioHandle;

// Record header in front of a record body: 8 bytes on the stream, tag first.
struct FioIndex {
    int32_t tag;    // record kind, chosen by the writer
    int32_t length; // body bytes after the header; -1 while the body is being written
};

// A record being written with a back-patched header.
struct FioRecord {
    int32_t tag;         // the record's tag
    int32_t headerStart; // position of the header
    int32_t bodyStart;   // position of the first body byte
};

// ---- Stream mode ----
// Sets the mode to FIO_STDIO or FIO_ARCHIVE; any other value is ignored.
void FIOSetMode(int mode);
// The current mode of the calling thread.
int FIOGetMode();

// Selects a mode for its lifetime and restores the previous one when it ends.
class FioModeScope {
public:
    explicit FioModeScope(int mode);
    ~FioModeScope();
    FioModeScope(const FioModeScope&) = delete;
    FioModeScope& operator=(const FioModeScope&) = delete;

private:
    int previous_;
};

// ---- Records ----
// Starts a record: notes the position, writes the header {tag, -1}; 0 or KRT_ERR_WRITE.
int FIOBeginRecord(FioHandle stream, int32_t tag, FioRecord* record);
// Ends a record: patches the header with the body length, returns to the end; 0 or KRT_ERR_WRITE.
int FIOEndRecord(FioHandle stream, const FioRecord* record);
// Reads a record header; 1 and the index filled when both words came, else 0 and it is untouched.
int FIOReadIndex(FioHandle stream, FioIndex* index);
// Writes a record header; 0, or KRT_ERR_WRITE when fewer than both words were written.
int FIOWriteIndex(FioHandle stream, const FioIndex* index);
// Passes over a record body; 0, KRT_ERR_SEEK when its length is negative, exceeds what remains or the seek fails.
int FIOSkipRecord(FioHandle stream, const FioIndex* index);

// ---- Raw stream operations: the steps of the record calls ----
// Seeks by offset from the start (origin 0) or the current position (origin 1); 0, non-zero (no status) on failure.
int FIOSeek(FioHandle stream, int32_t offset, int origin);
// The current byte position, or -1 when it cannot be told.
int FIOTell(FioHandle stream);
// Reads count items of size bytes; the number of items read (archive mode: all or 0).
size_t FIORead(void* buffer, size_t size, size_t count, FioHandle stream);
// Writes count items of size bytes; the number of items written (archive mode: all or 0).
size_t FIOWrite(const void* data, size_t size, size_t count, FioHandle stream);
// Bytes left to read from the current position (archive mode: in the open chunk); 0, KRT_ERR_ARG (null argument), KRT_ERR_SEEK.
int FIORemaining(FioHandle stream, int64_t* remaining);
