// Fuzz target: the layer-list reader on arbitrary bytes. Bit 0 of the first
// byte picks the stream kind; the rest is the stream. A read must never
// crash or leak and must hand out nothing when it fails; a list read is
// written back by the list's writer, and reading that again gives a list
// written to the same bytes.
// Seeds: lists written by the list's writer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/Layer.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

std::vector<unsigned char> WriteBack(const CLayerList& list)
{
    return WriteToMemory(4 + static_cast<size_t>(list.GetCount()) * LAYER_FILE_RECORD_BYTES,
                         [&list](std::FILE* fp) { return list.Write(fp) == KRT_OK; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOnStream(data, size, [](FioHandle stream, size_t streamSize) {
        CLayerList* list = reinterpret_cast<CLayerList*>(&list);
        const int status = CLayerList::Read(stream, &list);
        if (status != KRT_OK) {
            Check(list == nullptr);
            return;
        }
        if (!list) return;
        Check(list->GetCount() > 0 &&
              static_cast<size_t>(list->GetCount()) * LAYER_FILE_RECORD_BYTES + 4 <= streamSize);
        for (int k = 0; k < list->GetCount(); ++k) {
            CString name;
            list->GetAt(k)->GetName(name);
            Check(name.GetLength() <= 128);
        }
        const std::vector<unsigned char> first = WriteBack(*list);
        delete list;
        if (first.empty()) return;
        FioModeScope scope(FIO_STDIO);
        std::FILE* fp = fmemopen(const_cast<unsigned char*>(first.data()), first.size(), "rb");
        if (!fp) return;
        CLayerList* again = nullptr;
        Check(CLayerList::Read(fp, &again) == KRT_OK && again != nullptr);
        std::fclose(fp);
        const std::vector<unsigned char> second = WriteBack(*again);
        delete again;
        Check(second == first);
    });
    return 0;
}
