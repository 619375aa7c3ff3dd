/*
 * Writes a named file through a caller's function and sorts failures into three kinds: not opened,
 * refused by the writer, or lost while writing or replacing.
 */
#include "kernel/foundation/file_write.h"

#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "platform/win32/file_access.h"

int KRTWriteFile(const wchar_t* fileName, int openFailure, const std::function<int(std::FILE*)>& write)
{
    if (fileName == nullptr || fileName[0] == L'\0') return openFailure;
    bool opened = false;
    int status = KRT_OK;
    const int error = FileWriteStream(
        KRTUtf8(fileName),
        [&](std::FILE* stream) {
            opened = true;
            status = write(stream);
            return status == KRT_OK;
        },
        FileReplaceOptions(), nullptr);
    // The writer's own status comes first, as it is more exact than the general write error.
    if (status != KRT_OK) return status;
    if (error == 0) return KRT_OK;
    return opened ? KRT_ERR_WRITE_TEXT : openFailure;
}
