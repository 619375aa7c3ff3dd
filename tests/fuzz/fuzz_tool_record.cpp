// Fuzz target: the cutter record and cutter list readers on arbitrary bytes.
// The first byte picks the stream kind (bit 0: archive mode, else a memory
// file in stdio mode); the rest is the stream. It is read as one record and
// as one list in each record version (2, 2.5, 4, 5). A reader must never
// crash or leak and must hand out nothing when it fails; what it hands out
// must be a whole cutter, which is written again as a record and as
// tool-library text, and a record it wrote must read back as the same cutter.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/foundation/fio.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_library.h"
#include "kernel/shapes/tool_stream.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// Streams of one kind over memory: readers over given bytes, one writer whose bytes can be taken.
class Medium {
public:
    explicit Medium(bool archive) : archive_(archive), scope_(archive ? FIO_ARCHIVE : FIO_STDIO) {}
    ~Medium() { CloseWriter(); }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    // Runs fn on a read stream over the bytes.
    template <typename Fn>
    void Reading(const uint8_t* bytes, size_t size, Fn fn)
    {
        if (archive_) {
            ON_BinaryArchiveBuffer buffer(ON::read, bytes, size);
            fn(static_cast<FioHandle>(&buffer));
            return;
        }
        // fmemopen refuses an empty buffer: give it one byte it never sees.
        static uint8_t none = 0;
        std::FILE* fp = size > 0 ? fmemopen(const_cast<uint8_t*>(bytes), size, "rb") : fmemopen(&none, 1, "rb");
        if (!fp) return;
        if (size == 0) std::fgetc(fp);
        fn(static_cast<FioHandle>(fp));
        std::fclose(fp);
    }

    // A fresh write stream.
    FioHandle Writer()
    {
        CloseWriter();
        if (archive_) {
            buffer_ = std::make_unique<ON_BinaryArchiveBuffer>(ON::readwrite);
            return buffer_.get();
        }
        file_ = open_memstream(&data_, &size_);
        return file_;
    }

    // What the writer holds.
    std::vector<uint8_t> Written()
    {
        if (archive_) return buffer_ ? buffer_->Bytes() : std::vector<uint8_t>{};
        if (!file_) return {};
        std::fflush(file_);
        return std::vector<uint8_t>(data_, data_ + size_);
    }

private:
    void CloseWriter()
    {
        if (file_) std::fclose(file_);
        std::free(data_);
        file_ = nullptr;
        data_ = nullptr;
        size_ = 0;
        buffer_.reset();
    }

    bool archive_;
    FioModeScope scope_;
    std::unique_ptr<ON_BinaryArchiveBuffer> buffer_;
    std::FILE* file_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// Dimensions of a cutter one could hold: at the far ends of the number range a type derived again from rounded
// values may differ.
bool Physical(const MTool& tool)
{
    const double values[] = {tool.radius,      tool.cornerRadius, tool.fluteLength,
                             tool.totalLength, tool.ringWidth,    tool.neckDiameter};
    for (double v : values)
        if (!(std::fabs(v) < 1e6)) return false;
    return tool.radius >= 1e-3 && std::fabs(tool.taperAngle) <= 80.0;
}

void CheckWhole(const MTool& tool)
{
    Check(std::isfinite(tool.radius) && tool.radius > 0);
    Check(tool.direction == TOOL_CLOCKWISE || tool.direction == TOOL_COUNTER_CLOCKWISE);
    Check(TOOLIsStandardType(tool.type) || (tool.type >= TOOL_FLAT_OUTLINE && tool.type <= TOOL_FROM_TRACE));
    Check(tool.type != TOOL_DERIVED);
    Check(tool.strokedProfile != nullptr && tool.exactProfile != nullptr);
    Check(std::wmemchr(tool.name, L'\0', TOOL_NAME_CHARS) != nullptr);
    Check(std::wmemchr(tool.material, L'\0', TOOL_MATERIAL_CHARS) != nullptr);
}

// Writes the cutter as a record and as library text; the record reads back as the same cutter.
void WriteAgain(Medium& medium, const MTool& tool)
{
    Check(TOOLWrite(medium.Writer(), &tool) == KRT_OK);
    const std::vector<uint8_t> record = medium.Written();
    Check(record.size() >= static_cast<size_t>(TOOL_RECORD_BYTES));
    MTool* back = nullptr;
    int status = KRT_OK;
    medium.Reading(record.data(), record.size(), [&](FioHandle stream) { status = TOOLRead(5.0, stream, &back); });
    Check(status == KRT_OK && back != nullptr);
    Check(back->id == tool.id && std::wcscmp(back->name, tool.name) == 0 &&
          std::wcscmp(back->material, tool.material) == 0 && back->toolNumber == tool.toolNumber);
    if (Physical(tool)) Check(TOOLCompare(back, &tool) == 1);
    TOOLFree(&back);

    char* text = nullptr;
    size_t textSize = 0;
    std::FILE* fp = open_memstream(&text, &textSize);
    if (fp) {
        Check(TOOLWriteLibraryEntry(fp, &tool) == KRT_OK);
        std::fclose(fp);
        Check(textSize > 0 && std::strncmp(text, "Milling Tool\n{\n", 15) == 0);
    }
    std::free(text);
}

void ReadAll(bool archive, const uint8_t* bytes, size_t size)
{
    Medium medium(archive);
    for (double version : {2.0, 2.5, 4.0, 5.0}) {
        MTool* tool = nullptr;
        int status = KRT_OK;
        medium.Reading(bytes, size, [&](FioHandle stream) { status = TOOLRead(version, stream, &tool); });
        if (status != KRT_OK) {
            Check(tool == nullptr);
        } else if (tool) {
            CheckWhole(*tool);
            WriteAgain(medium, *tool);
            TOOLFree(&tool);
        }

        ToolNode* list = nullptr;
        medium.Reading(bytes, size, [&](FioHandle stream) { status = TOOLReadList(version, stream, &list); });
        if (status != KRT_OK) {
            Check(list == nullptr);
            continue;
        }
        int count = 0;
        for (ToolNode* node = list; node; node = node->next == list ? nullptr : node->next) {
            Check(node->tool != nullptr);
            CheckWhole(*node->tool);
            ++count;
        }
        Check(static_cast<size_t>(count) * 842 <= size);
        if (list) {
            Check(TOOLWriteList(medium.Writer(), list) == KRT_OK);
            WriteAgain(medium, *list->tool);
        }
        TOOLFreeList(&list);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    ReadAll((data[0] & 1) != 0, data + 1, size - 1);
    return 0;
}
