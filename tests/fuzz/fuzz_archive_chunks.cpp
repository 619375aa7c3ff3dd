// Fuzz target: sequences of archive calls (nested chunk begins and ends,
// reads, writes, seeks) on a memory buffer or a file, each call's answer,
// position, depth and remaining bytes checked against a small model of the
// archive's rules, and the medium's bytes against the model's at the end.
//
// Input: byte 0 picks the mode (bits 0-1: unset, read, write, readwrite) and
// the medium (bit 2: file, else buffer); byte 1 % 64 is the number of bytes
// after it that the medium holds before the first call; then each call is an
// operation byte followed by its argument bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

#include "platform/opennurbs/ON_BinaryArchive.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// The rules as the archive's header states them, over a plain byte vector.
class Model {
public:
    Model(ON::archive_mode mode, std::vector<uint8_t> medium) : mode_(mode), medium_(std::move(medium)) {}

    uint64_t Position() const { return pos_; }
    int Depth() const { return static_cast<int>(chunks_.size()); }
    uint64_t Remaining() const { return Limit() - pos_; }
    const std::vector<uint8_t>& Medium() const { return medium_; }

    bool Write(const uint8_t* bytes, size_t count)
    {
        // Writes need write mode and are refused inside a chunk being read.
        if (!CanWrite() || (!chunks_.empty() && !chunks_.back().writing)) return false;
        if (pos_ + count > medium_.size()) medium_.resize(pos_ + count);
        std::copy(bytes, bytes + count, medium_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ += count;
        if (!chunks_.empty()) chunks_.back().end = std::max(chunks_.back().end, pos_);
        return true;
    }

    // Reads need read mode and every byte inside the innermost chunk (or the medium).
    bool Read(size_t count, std::vector<uint8_t>* bytes)
    {
        if (!CanRead()) return false;
        if (count == 0) return true;
        if (count > Remaining()) return false;
        bytes->assign(medium_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      medium_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return true;
    }

    // Seeks stay between the innermost chunk's body start and its end (read: the body's end, written: what was
    // written into it), or inside the medium when no chunk is open.
    bool SeekTo(int64_t target)
    {
        if (mode_ == ON::unset_archive_mode || target < 0) return false;
        const uint64_t to = static_cast<uint64_t>(target);
        if (to < Lower() || to > Limit()) return false;
        pos_ = to;
        return true;
    }

    bool BeginWrite(uint32_t typecode)
    {
        const uint8_t header[8] = {static_cast<uint8_t>(typecode),
                                   static_cast<uint8_t>(typecode >> 8),
                                   static_cast<uint8_t>(typecode >> 16),
                                   static_cast<uint8_t>(typecode >> 24),
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF};
        const uint64_t at = pos_;
        if (!Write(header, sizeof header)) return false;
        chunks_.push_back({true, at, pos_, pos_});
        return true;
    }

    // The length patched is what was written into the body; the position moves to the chunk's end.
    bool EndWrite()
    {
        if (chunks_.empty() || !chunks_.back().writing) return false;
        const Chunk chunk = chunks_.back();
        const uint64_t length = chunk.end - chunk.body;
        if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        for (int i = 0; i < 4; ++i) medium_[chunk.header + 4 + i] = static_cast<uint8_t>(length >> (8 * i));
        chunks_.pop_back();
        pos_ = chunk.end;
        if (!chunks_.empty()) chunks_.back().end = std::max(chunks_.back().end, chunk.end);
        return true;
    }

    // A header whose length is negative or more than remains is refused with the position left alone.
    bool BeginRead(uint32_t* typecode, int32_t* length)
    {
        if (!CanRead() || Remaining() < 8) return false;
        const uint8_t* h = medium_.data() + pos_;
        const uint32_t code = h[0] | (h[1] << 8) | (h[2] << 16) | (static_cast<uint32_t>(h[3]) << 24);
        const int32_t stored =
            static_cast<int32_t>(h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<uint32_t>(h[7]) << 24));
        if (stored < 0 || static_cast<uint64_t>(stored) > Remaining() - 8) return false;
        chunks_.push_back({false, pos_, pos_ + 8, pos_ + 8 + static_cast<uint64_t>(stored)});
        pos_ += 8;
        *typecode = code;
        *length = stored;
        return true;
    }

    bool EndRead()
    {
        if (chunks_.empty() || chunks_.back().writing) return false;
        pos_ = chunks_.back().end;
        chunks_.pop_back();
        return true;
    }

private:
    struct Chunk {
        bool writing;
        uint64_t header;
        uint64_t body;
        uint64_t end;
    };

    bool CanRead() const { return mode_ == ON::read || mode_ == ON::readwrite; }
    bool CanWrite() const { return mode_ == ON::write || mode_ == ON::readwrite; }
    uint64_t Limit() const { return chunks_.empty() ? medium_.size() : chunks_.back().end; }
    uint64_t Lower() const { return chunks_.empty() ? 0 : chunks_.back().body; }

    ON::archive_mode mode_;
    std::vector<uint8_t> medium_;
    uint64_t pos_ = 0;
    std::vector<Chunk> chunks_;
};

// Takes input bytes one by one; zeros once they run out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One file of this process, emptied before each run.
std::FILE* ScratchFile()
{
    static std::FILE* file = std::tmpfile();
    return file;
}

std::vector<uint8_t> FileContents(std::FILE* file)
{
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    Check(std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size());
    return bytes;
}

void CheckState(ON_BinaryArchive& archive, const Model& model)
{
    Check(archive.CurrentPosition() == model.Position());
    Check(archive.ChunkDepth() == model.Depth());
    Check(archive.BytesRemaining() == model.Remaining());
}

void Run(ON_BinaryArchive& archive, Model& model, Input& input)
{
    while (input.More()) {
        const uint8_t op = input.Byte();
        switch (op % 10) {
        case 0: { // raw write
            uint8_t bytes[24];
            const size_t count = input.Byte() % sizeof bytes;
            for (size_t i = 0; i < count; ++i) bytes[i] = input.Byte();
            Check(archive.WriteChar(count, bytes) == model.Write(bytes, count));
            break;
        }
        case 1: { // raw read
            uint8_t bytes[24] = {};
            const size_t count = input.Byte() % sizeof bytes;
            std::vector<uint8_t> expected;
            const bool read = model.Read(count, &expected);
            Check(archive.ReadString(count, bytes) == read);
            if (read) Check(std::equal(expected.begin(), expected.end(), bytes));
            break;
        }
        case 2: { // integer write
            const uint32_t value = input.Word();
            const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
            Check(archive.WriteInt(static_cast<int>(value)) == model.Write(bytes, 4));
            break;
        }
        case 3: { // integer read
            int value = 0;
            std::vector<uint8_t> expected;
            const bool read = model.Read(4, &expected);
            Check(archive.ReadInt(&value) == read);
            if (read) {
                const uint32_t want =
                    expected[0] | (expected[1] << 8) | (expected[2] << 16) | (static_cast<uint32_t>(expected[3]) << 24);
                Check(static_cast<uint32_t>(value) == want);
            }
            break;
        }
        case 4: { // chunk begun for writing
            const uint32_t typecode = input.Byte();
            Check(archive.BeginWrite3dmChunk(typecode) == model.BeginWrite(typecode));
            break;
        }
        case 5: Check(archive.EndWrite3dmChunk() == model.EndWrite()); break;
        case 6: { // chunk begun for reading
            unsigned int typecode = 0;
            int length = 0;
            uint32_t wantCode = 0;
            int32_t wantLength = 0;
            const bool begun = model.BeginRead(&wantCode, &wantLength);
            Check(archive.BeginRead3dmChunk(&typecode, &length) == begun);
            if (begun) Check(typecode == wantCode && length == wantLength);
            break;
        }
        case 7: Check(archive.EndRead3dmChunk() == model.EndRead()); break;
        case 8: { // seek from the start, around the medium's size
            const uint64_t target = input.Byte() % (model.Medium().size() + 16);
            Check(archive.SeekFromStart(target) == model.SeekTo(static_cast<int64_t>(target)));
            break;
        }
        default: { // seek from the current position, either way
            const int64_t offset = static_cast<int8_t>(input.Byte());
            Check(archive.SeekFromCurrentPosition(offset) ==
                  model.SeekTo(static_cast<int64_t>(model.Position()) + offset));
            break;
        }
        }
        CheckState(archive, model);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    const uint8_t setup = input.Byte();
    const auto mode = static_cast<ON::archive_mode>(setup & 3);
    const bool onFile = (setup & 4) != 0;
    std::vector<uint8_t> initial(input.Byte() % 64);
    for (uint8_t& byte : initial) byte = input.Byte();

    Model model(mode, initial);
    if (!onFile) {
        ON_BinaryArchiveBuffer archive(mode, initial.data(), initial.size());
        Run(archive, model, input);
        Check(archive.Bytes() == model.Medium());
        return 0;
    }
    std::FILE* file = ScratchFile();
    if (file == nullptr || ftruncate(fileno(file), 0) != 0) {
        return 0;
    }
    std::rewind(file);
    Check(std::fwrite(initial.data(), 1, initial.size(), file) == initial.size());
    std::rewind(file);
    {
        ON_BinaryFile archive(mode, file);
        Run(archive, model, input);
    }
    Check(FileContents(file) == model.Medium());
    return 0;
}
