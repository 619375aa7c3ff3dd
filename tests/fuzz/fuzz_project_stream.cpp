// Fuzz target: the project data chunk read from arbitrary bytes in a memory
// archive. Bit 0 of the first byte picks the chunk version (0: 1.5, 1: 1.0),
// bit 1 whether a curve list is given; the rest is the chunk. Reading must
// never crash or leak, must report a status the reader can give, may hand
// out only whole operations (each of a stored type with the block of its
// type alone, its picture whole, its id lists only with a curve list), and
// hands out none when it refuses the chunk.
// Seeds: chunks of both versions written by the chunk writer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kernel/foundation/array.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "picture_checks.h"
#include "project_checks.h"
#include "platform/mfc/CObList.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "project/KestrovaStream.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

using picture_fuzz::Check;
using project_fuzz::CheckOperation;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool narrow = (data[0] & 1) != 0;
    const bool withCurves = (data[0] & 2) != 0;
    ON_BinaryArchiveBuffer archive(ON::read, data + 1, size - 1);
    Ring* list = nullptr;
    Check(LSTCreate(sizeof(Rop*), &list) == KRT_OK);
    CObList curveList;
    CObList* curves = withCurves ? &curveList : nullptr;
    int status = KRT_OK;
    {
        CKestrovaStream stream;
        status =
            narrow ? stream.ReadOperationsV10(list, &archive, &curves) : stream.ReadOperations(list, &archive, &curves);
    }
    Check(status == KRT_OK || status == KRT_ERR_READ || status == KRT_ERR_SEEK || status == KRT_ERR_NOMEM);
    Check(FIOGetMode() == FIO_STDIO);
    Check(status == KRT_OK || LSTCount(list) == 0);
    for (int k = 0; k < LSTCount(list); ++k) {
        Rop* rop = nullptr;
        std::memcpy(&rop, LSTGetAt(list, k), sizeof rop);
        CheckOperation(rop, withCurves, size);
        rop->FreeData();
        std::free(rop);
    }
    LSTDestroy(&list);
    return 0;
}
