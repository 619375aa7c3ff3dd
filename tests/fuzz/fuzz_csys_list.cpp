// Fuzz target: the coordinate-system list reader on arbitrary bytes. Bit 0 of
// the first byte picks the stream kind; the rest is the stream. A read must
// never crash or leak and must hand out nothing when it fails; what it hands
// out is written back with the list's writer, and reading that again gives
// the same systems, written to the same bytes.
// Seeds: lists written by the list's writer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/Csys.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// The list written in stdio mode; empty when it cannot be.
std::vector<unsigned char> WriteBack(CObList* systems)
{
    CCsysList list;
    while (!systems->IsEmpty()) list.m_systems.AddTail(systems->RemoveHead());
    return WriteToMemory(4 + static_cast<size_t>(list.GetSize()) * CSYS_RECORD_BYTES,
                         [&list](std::FILE* fp) { return list.Write(fp) == KRT_OK; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOnStream(data, size, [](FioHandle stream, size_t streamSize) {
        CObList* systems = reinterpret_cast<CObList*>(&systems);
        const int status = CCsysList::ReadList(stream, &systems);
        if (status != KRT_OK) {
            Check(systems == nullptr);
            return;
        }
        if (!systems) return;
        Check(systems->GetCount() > 0 &&
              static_cast<size_t>(systems->GetCount()) * CSYS_RECORD_BYTES + 4 <= streamSize);
        for (POSITION at = systems->GetHeadPosition(); at != nullptr;) {
            const CCsys* system = static_cast<const CCsys*>(systems->GetNext(at));
            Check(system->GetFrameRecord() != nullptr && system->Name().GetLength() <= 128);
        }
        const std::vector<unsigned char> first = WriteBack(systems);
        delete systems;
        if (first.empty()) return;
        FioModeScope scope(FIO_STDIO);
        std::FILE* fp = fmemopen(const_cast<unsigned char*>(first.data()), first.size(), "rb");
        if (!fp) return;
        CObList* again = nullptr;
        Check(CCsysList::ReadList(fp, &again) == KRT_OK && again != nullptr);
        std::fclose(fp);
        const std::vector<unsigned char> second = WriteBack(again);
        CsysFreeList(again);
        Check(second == first);
    });
    return 0;
}
