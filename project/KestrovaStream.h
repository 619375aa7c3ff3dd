#pragma once
// The project data chunk: every operation of the document, saved inside the
// host document and read back from it. The host hands over its archive,
// positioned inside the plug-in's chunk; all bytes go through the kernel
// stream layer in archive mode (each public call selects that mode for its
// own duration).
//
// Layout. Little-endian, packed; int32, double, Point3 = three doubles.
// Texts come in two forms: chunk version 1.5 stores a 256-character buffer as
// 256 UTF-16 units (512 bytes: the text, its terminator, then what the buffer
// holds after it); chunk version 1.0 stores 256 Windows-1252 bytes (the text,
// terminated, zeros after it). Offsets below are for 1.5; 1.0 is the same
// with every text 256 bytes long.
//
//   chunk    magic text (32 units "Kestrova Data", zero-filled; 1.0: 32 bytes), double version 1.5,
//            int32 count of operations of types 1, 2, 4, 5, int32 count of type 3, then the records
//   record   int32 type, int32 body length, body (ends with the 256 reserved bytes)
//   1 workspace     reserved0, Rop name, unitIndex, length, width, resolution, corner1, corner2
//   2 relief        reserved0, imagePath, name, combineMode, weightRed, weightGreen, weightBlue,
//                   invertColor, height, sizeX, sizeY, smoothing, position, filterCount, useColorFilter,
//                   filterFlags[32], image, curves
//   3 raster to vector  reserved0, imagePath, name, combineMode, keepAspect, invert, fitArcs, sizeX, sizeY,
//                   tolerance, threshold, corner1, corner2, checkArcFit, arcFitTolerance, resolution,
//                   filterCount, useColorFilter, filterFlags[32], image
//   4 sweep         name, combineMode, reserved, section, secPt1, secPt2, sectionScale, scale, fill, rails
//   5 puff          reserved0, profileH, profileR, name, smoothing, smooth, maxHeight, shape, combineMode,
//                   borderCurves, detailCurves
//   image    int32 height, int32 width, the picture's 40-byte header and 424-byte information block,
//            then 4 bytes (blue, green, red, 0) per pixel, column by column: x from 0, within it y from 0
//            (the bottom row). Height and width 0: no picture.
//   id list  int32 count, then count 16-byte host object ids.
//   reserved 256 bytes, zeros but for the first int32 of a relief, sweep or puff record: 1 when an Abort left
//            the operation not computed (Rop::stopped), which the opening then leaves so; a reader that looks
//            at none of these bytes reads every record as before, and a file without the mark opens as before.
//
// Not stored: grids, traces, display meshes, the Rop name of types 2 to 5, the relief's keepAspect, the
// workspace block's own name and the model objects an operation refers to (their host ids are).
//
// Reading trusts nothing: every size and count is checked against what the record holds before anything
// is allocated, and a record reader reads only inside its body. A chunk is taken whole or not at all: a
// record that cannot be read, a body whose fields end before its length, fewer or more records than the
// counts say, or bytes after the counted records refuse the whole chunk, and the caller's list is left as
// it was. Records of another type, and records of length 0, are passed over uncounted.

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"

class CObList;
class CRasterImage;
struct Rop;

// The text at the start of the chunk.
constexpr const char* KESTROVA_STREAM_MAGIC = "Kestrova Data";
// Characters (1.5: UTF-16 units; 1.0: bytes) of the magic text field.
constexpr int KESTROVA_STREAM_MAGIC_CHARS = 32;
// Bytes of the reserved block at the end of every record body.
constexpr int KESTROVA_STREAM_RESERVED_BYTES = 256;
// Bytes of a stored host object id.
constexpr int KESTROVA_STREAM_ID_BYTES = 16;

class CKestrovaStream {
public:
    // A stream object with a zero-filled reserved block.
    CKestrovaStream();
    virtual ~CKestrovaStream();
    CKestrovaStream(const CKestrovaStream&) = delete;
    CKestrovaStream& operator=(const CKestrovaStream&) = delete;

    // ---- Chunks ----
    // Writes the chunk (1.5) of the command handler's operations list in list order; operations of a type
    // outside 1 to 5 get no record. KRT_OK; KRT_ERR_NOFILE for no archive (nothing written); KRT_ERR_NOMEM
    // without a handler; otherwise the first failure: KRT_ERR_WRITE for a short write or a failed seek, or
    // a record writer's status. What reached the archive before a failure stays there.
    int WriteOperations(FioHandle archive);
    // Reads a chunk (1.5), appending one operation per record to `list` once every counted record has been
    // read whole and the chunk ends after them. *curveList is the model database's curve list or null:
    // stored curve ids reach the operations' hostIds only with a list. A record of another type, or of
    // length 0, is passed over and not counted. KRT_OK; KRT_ERR_ARG for no archive or list; KRT_ERR_READ when
    // the header or counts are cut short or negative, a record's length passes the chunk's end, a record
    // cannot be read or holds more than its fields, the records are fewer or more than counted, bytes follow
    // them or a seek fails; KRT_ERR_SEEK for a negative record length; KRT_ERR_NOMEM. On any failure the
    // list is as it was.
    int ReadOperations(Ring* list, FioHandle archive, CObList** curveList);
    // WriteOperations with 8-bit texts (chunk version 1.0).
    int WriteOperationsV10(FioHandle archive);
    // ReadOperations with 8-bit texts (chunk version 1.0).
    int ReadOperationsV10(Ring* list, FioHandle archive, CObList** curveList);

    // ---- Record bodies (1.5), as the chunk calls them ----
    // Writers: the body of `rop` (a missing block is written as a zero-filled one); regionguids is the
    // scratch array of 16-byte ids the id lists are gathered in. KRT_OK; KRT_ERR_ARG for no operation or
    // scratch array; KRT_ERR_WRITE at the first short write (nothing further is written).
    int WriteWorkspaceRecord(const Rop* rop, FioHandle archive);
    int WriteReliefRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    int WriteRasVecRecord(const Rop* rop, FioHandle archive);
    int WriteSweepRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    int WritePuffRecord(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    // Readers: a new operation from the body at the archive's position, appended to `list` only when the
    // whole body was read; `curves` as for ReadOperations (null: ids are read past). Inside the chunk
    // reader a body is read no further than its length, else no further than the archive's end. KRT_OK;
    // KRT_ERR_ARG for no list; KRT_ERR_READ for a short body or a size or count it cannot hold;
    // KRT_ERR_NOMEM.
    int ReadWorkspaceRecord(Ring* list, FioHandle archive);
    int ReadReliefRecord(Ring* list, FioHandle archive, CObList* curves);
    int ReadRasVecRecord(Ring* list, FioHandle archive);
    int ReadSweepRecord(Ring* list, FioHandle archive, CObList* curves);
    int ReadPuffRecord(Ring* list, FioHandle archive, CObList* curves);

    // ---- Record bodies (1.0): the same with 8-bit texts ----
    int WriteWorkspaceRecordV10(const Rop* rop, FioHandle archive);
    int WriteReliefRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    int WriteRasVecRecordV10(const Rop* rop, FioHandle archive);
    int WriteSweepRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    int WritePuffRecordV10(const Rop* rop, FioHandle archive, ElemArray* regionguids);
    int ReadWorkspaceRecordV10(Ring* list, FioHandle archive);
    int ReadReliefRecordV10(Ring* list, FioHandle archive, CObList* curves);
    int ReadRasVecRecordV10(Ring* list, FioHandle archive);
    int ReadSweepRecordV10(Ring* list, FioHandle archive, CObList* curves);
    int ReadPuffRecordV10(Ring* list, FioHandle archive, CObList* curves);

    // ---- Pictures ----
    // Writes the picture's image block (null or empty: height and width 0, header and block zero; a
    // picture of fewer bits is described and written as 24 bits). KRT_OK or KRT_ERR_WRITE.
    int WriteImage(FioHandle archive, const CRasterImage* image);
    // Reads an image block into a new 24-bit picture built from its width, height and pixels (the stored
    // header and information block are read past) and puts it into *slot, deleting what was there; height
    // and width 0 leave *slot null. KRT_OK; KRT_ERR_ARG for no slot; KRT_ERR_READ for a short block or a
    // size that is negative, past the picture limits or past the record (*slot untouched); KRT_ERR_NOMEM.
    int ReadImage(FioHandle archive, CRasterImage** slot);

    unsigned char* reservedBlock; // the 256 bytes ending every record; owned; zeros, overwritten by each read

    // How a chunk stores its texts: UTF-16 units (1.5) or Windows-1252 bytes (1.0).
    enum class TextForm { Utf16, Narrow };

private:
    int WriteChunk(FioHandle archive, TextForm form);
    int ReadChunk(Ring* list, FioHandle archive, CObList** curveList, TextForm form);
    // The counted records after the chunk's header, each into `read`; then the chunk must end.
    int ReadRecords(Ring* read, FioHandle archive, CObList* curves, TextForm form, int32_t reliefCount,
                    int32_t rasterCount);
    // Appends the operations of `read` to `list` in order: all of them, or none (the status of the failure).
    static int AppendAll(Ring* read, Ring* list);
    int WriteBody(int type, const Rop* rop, FioHandle archive, ElemArray* regionguids, TextForm form);
    int ReadBody(int type, Ring* list, FioHandle archive, CObList* curves, TextForm form);
    // Where the body being read ends: the record's end inside the chunk reader, else the archive's end.
    int64_t BodyEnd(FioHandle archive) const;

    int64_t m_bodyEnd = -1; // end of the record the chunk reader is in; -1 outside one
};
