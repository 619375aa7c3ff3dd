/*
 * Checks how archives store values and chunks byte for byte, how far reads and seeks may go, and
 * what a refused call leaves behind. Each parameterised test runs once on a temporary file and
 * once on a memory buffer: ArchiveOn sets up the medium, the test works through the common
 * ON_BinaryArchive interface, and positions or Contents are compared with bytes laid out by hand.
 * Chunks nest, and the innermost open one bounds reads and seeks until its matching end call.
 * Damaged chunk headers have a fixture that combines both media with a table of cases, and the
 * last tests use ON_BinaryFile directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "platform/opennurbs/ON_BinaryArchive.h"

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;

enum class Medium { File, Buffer };

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// Medium.
void PrintTo(Medium medium, std::ostream* os) { *os << (medium == Medium::File ? "file" : "buffer"); }

// One archive over a temporary file or a memory buffer, so that every test
// runs on both media.
class ArchiveOn {
public:
    // Both media start at position 0 with the initial bytes in place. The file must be rewound
    // after they are written, because ON_BinaryFile begins at the file's current position.
    ArchiveOn(Medium medium, ON::archive_mode mode, const Bytes& initial = {}) : medium_(medium)
    {
        if (medium == Medium::Buffer) {
            archive_ = std::make_unique<ON_BinaryArchiveBuffer>(mode, initial.data(), initial.size());
            return;
        }
        fp_ = std::tmpfile();
        if (fp_ != nullptr && !initial.empty()) {
            std::fwrite(initial.data(), 1, initial.size(), fp_);
            std::rewind(fp_);
        }
        // If no temporary file could be made, fp_ is null and the archive refuses its calls, so
        // the test fails on its assertions.
        archive_ = std::make_unique<ON_BinaryFile>(mode, fp_);
    }
    ~ArchiveOn()
    {
        // The archive uses fp_ but does not close it, so it goes first, while the file is still
        // open.
        archive_.reset();
        if (fp_ != nullptr) {
            std::fclose(fp_);
        }
    }
    ON_BinaryArchive& operator*() { return *archive_; }
    ON_BinaryArchive* operator->() { return archive_.get(); }

    // Everything the medium holds.
    Bytes Contents()
    {
        if (medium_ == Medium::Buffer) {
            return static_cast<ON_BinaryArchiveBuffer&>(*archive_).Bytes();
        }
        // Flushing brings buffered writes into the file before its size is taken and it is read
        // back. This uses the archive's own FILE and leaves it at the end, so a test that cares
        // about an earlier position must check it before calling Contents.
        std::fflush(fp_);
        std::fseek(fp_, 0, SEEK_END);
        Bytes bytes(static_cast<size_t>(std::ftell(fp_)));
        std::rewind(fp_);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), fp_), bytes.size());
        return bytes;
    }

private:
    // Tells Contents which concrete type archive_ has, on which the static_cast there depends.
    Medium medium_;
    std::FILE* fp_ = nullptr;
    std::unique_ptr<ON_BinaryArchive> archive_;
};

class BinaryArchiveTest : public ::testing::TestWithParam<Medium> {};

TEST_P(BinaryArchiveTest, WritesEachValueInItsDocumentedLayout)
{
    ArchiveOn archive(GetParam(), ON::write);
    // The zero in the middle shows that WriteChar goes by the count and does not stop at a
    // terminator.
    const char raw[3] = {'a', '\0', 'z'};
    ASSERT_TRUE(archive->WriteChar(3, raw));
    ASSERT_TRUE(archive->WriteInt(-2));
    ASSERT_TRUE(archive->WriteDouble(1.0));
    // Text is stored as a count and UTF-16 units, low byte first. U+1F600 lies beyond 16 bits and
    // becomes the pair D83D DE00, so three characters make a count of 4.
    ASSERT_TRUE(archive->WriteString(L"A\u00e9\U0001F600"));
    ASSERT_TRUE(archive->Write3dmChunkVersion(1, 5));

    const Bytes expected = Concat({
        {'a', 0, 'z'},
        {0xFE, 0xFF, 0xFF, 0xFF},
        {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
        Le32(4),
        {0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE},
        Le32(1),
        Le32(5),
    });
    EXPECT_EQ(archive.Contents(), expected);
    EXPECT_EQ(archive->CurrentPosition(), expected.size());
}

TEST_P(BinaryArchiveTest, ReadsBackWhatItWrote)
{
    ArchiveOn archive(GetParam(), ON::readwrite);
    const unsigned char raw[4] = {1, 2, 3, 4};
    ASSERT_TRUE(archive->WriteChar(4, raw));
    ASSERT_TRUE(archive->WriteInt(std::numeric_limits<int>::min()));
    ASSERT_TRUE(archive->WriteDouble(-0.125));
    ASSERT_TRUE(archive->WriteString(L"Kestrova \U0001F600"));
    // The cast picks the pointer overload, which a bare nullptr would not settle. A null pointer
    // is stored like an empty string.
    ASSERT_TRUE(archive->WriteString(static_cast<const wchar_t*>(nullptr)));
    ASSERT_TRUE(archive->Write3dmChunkVersion(1, 0));
    // Reading and writing share one position, so it has to go back to the start before anything
    // can be read.
    ASSERT_TRUE(archive->SeekFromStart(0));

    unsigned char back[4] = {};
    int number = 0;
    double real = 0.0;
    // Both strings start with text, so the checks show that reading replaces what was there, even
    // with an empty string.
    std::wstring text = L"old";
    std::wstring empty = L"old";
    int major = -1;
    int minor = -1;
    ASSERT_TRUE(archive->ReadString(4, back));
    ASSERT_TRUE(archive->ReadInt(&number));
    ASSERT_TRUE(archive->ReadDouble(&real));
    ASSERT_TRUE(archive->ReadString(text));
    ASSERT_TRUE(archive->ReadString(empty));
    ASSERT_TRUE(archive->Read3dmChunkVersion(&major, &minor));
    EXPECT_EQ(0, std::memcmp(back, raw, 4));
    EXPECT_EQ(number, std::numeric_limits<int>::min());
    EXPECT_EQ(real, -0.125);
    EXPECT_EQ(text, L"Kestrova \U0001F600");
    EXPECT_EQ(empty, L"");
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(archive->BytesRemaining(), 0u);
    // With no bytes left, a read fails even though the archive's mode allows reading.
    EXPECT_FALSE(archive->ReadInt(&number));
}

TEST_P(BinaryArchiveTest, TextThatIsNoUnicodeIsRefusedWithoutWritingAnything)
{
    ArchiveOn archive(GetParam(), ON::write);
    // 0x110000 is one past the last Unicode code point. The valid letter before it shows that the
    // whole text is checked first: neither the count nor the letter may reach the medium.
    const std::wstring bad = {L'a', static_cast<wchar_t>(0x110000)};
    EXPECT_FALSE(archive->WriteString(bad));
    EXPECT_EQ(archive->CurrentPosition(), 0u);
    EXPECT_TRUE(archive.Contents().empty());
}

TEST_P(BinaryArchiveTest, LoneSurrogateUnitsReadBackAsTheyAre)
{
    // Two units: the high surrogate D800 with no partner, then the letter A. The lone unit must
    // come through unchanged and must not swallow the letter after it.
    const Bytes stored = Concat({Le32(2), {0x00, 0xD8, 0x41, 0x00}});
    ArchiveOn archive(GetParam(), ON::read, stored);
    std::wstring text;
    ASSERT_TRUE(archive->ReadString(text));
    EXPECT_EQ(text, (std::wstring{static_cast<wchar_t>(0xD800), L'A'}));
}

TEST_P(BinaryArchiveTest, ChunksAreBackPatchedAndNest)
{
    ArchiveOn archive(GetParam(), ON::write);
    ASSERT_TRUE(archive->BeginWrite3dmChunk(0x40008000u));
    ASSERT_TRUE(archive->WriteInt(7));
    ASSERT_TRUE(archive->BeginWrite3dmChunk(5));
    ASSERT_TRUE(archive->WriteDouble(2.0));
    EXPECT_EQ(archive->ChunkDepth(), 2);
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    EXPECT_EQ(archive->ChunkDepth(), 0);
    // With no chunk open there is nothing to end, so an unmatched call is refused.
    EXPECT_FALSE(archive->EndWrite3dmChunk());

    // A header is a typecode and a length of 4 bytes each, and the length leaves out its own
    // header. The outer 20 is the int (4), the inner header (8) and the double (8).
    const Bytes expected = Concat({
        Le32(0x40008000u),
        Le32(20),
        Le32(7),
        Le32(5),
        Le32(8),
        {0, 0, 0, 0, 0, 0, 0, 0x40},
    });
    EXPECT_EQ(archive.Contents(), expected);
    EXPECT_EQ(archive->CurrentPosition(), expected.size());
}

TEST_P(BinaryArchiveTest, ChunkLengthCountsBytesPatchedInsideTheBody)
{
    // Writers inside a chunk go back to patch their own headers; the chunk
    // still ends after the last byte written, wherever the position stands.
    ArchiveOn archive(GetParam(), ON::write);
    ASSERT_TRUE(archive->BeginWrite3dmChunk(9));
    ASSERT_TRUE(archive->WriteInt(-1));
    ASSERT_TRUE(archive->WriteInt(3));
    // Goes back to the first int of the body, which starts after the 8-byte header. Writing there
    // leaves the position at 12, yet the end call must move to 16 and store a length of 8, not 4.
    ASSERT_TRUE(archive->SeekFromStart(8));
    ASSERT_TRUE(archive->WriteInt(4));
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    EXPECT_EQ(archive->CurrentPosition(), 16u);
    EXPECT_EQ(archive.Contents(), Concat({Le32(9), Le32(8), Le32(4), Le32(3)}));
}

TEST_P(BinaryArchiveTest, SeeksInAChunkBeingWrittenStopAtItsWrittenEnd)
{
    // The medium already holds bytes past what the chunks write: stale bytes
    // that a seek inside a chunk must not reach, or the patched length would
    // take them in.
    const Bytes stale(40, 0xEE);
    ArchiveOn archive(GetParam(), ON::write, stale);
    ASSERT_TRUE(archive->BeginWrite3dmChunk(7)); // header at 0, body at 8
    ASSERT_TRUE(archive->WriteInt(1));
    // The written end is 12. The target 16 lies within the 40 bytes of the medium but past that
    // end, so it is refused.
    EXPECT_FALSE(archive->SeekFromCurrentPosition(4));
    EXPECT_FALSE(archive->SeekFromStart(20));
    EXPECT_FALSE(archive->SeekFromStart(4)); // nor before the body
    EXPECT_EQ(archive->CurrentPosition(), 12u);
    EXPECT_TRUE(archive->SeekFromStart(8)); // anywhere in what was written
    EXPECT_TRUE(archive->SeekFromCurrentPosition(4));

    ASSERT_TRUE(archive->BeginWrite3dmChunk(8)); // header at 12, body at 20
    ASSERT_TRUE(archive->WriteInt(2));
    EXPECT_FALSE(archive->SeekFromStart(28));
    EXPECT_FALSE(archive->SeekFromStart(8)); // the outer chunk's body is out of reach too
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    // The outer chunk now ends at 24, where the inner one ended, and even one byte further is
    // refused.
    EXPECT_FALSE(archive->SeekFromCurrentPosition(1));
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    EXPECT_EQ(archive->CurrentPosition(), 24u);
    // Outside every chunk the medium bounds seeks, stale bytes and all.
    EXPECT_TRUE(archive->SeekFromStart(40));

    // The outer length is 4 for the int, 8 for the inner header and 4 for its int, 16 in all. The
    // chunks cover 24 bytes, and the 16 stale ones after them must be untouched.
    const Bytes written = Concat({Le32(7), Le32(16), Le32(1), Le32(8), Le32(4), Le32(2)});
    EXPECT_EQ(archive.Contents(), Concat({written, Bytes(stale.begin() + written.size(), stale.end())}));
}

TEST_P(BinaryArchiveTest, ReadsInAChunkBeingWrittenStopAtItsWrittenEnd)
{
    ArchiveOn archive(GetParam(), ON::readwrite, Bytes(32, 0xEE));
    ASSERT_TRUE(archive->BeginWrite3dmChunk(7));
    ASSERT_TRUE(archive->WriteInt(5));
    // The medium has 20 more bytes, but inside the open chunk only written ones count. Once the
    // chunk is ended, the same position reports those 20.
    EXPECT_EQ(archive->BytesRemaining(), 0u);
    int value = 0;
    EXPECT_FALSE(archive->ReadInt(&value));
    ASSERT_TRUE(archive->SeekFromStart(8));
    EXPECT_EQ(archive->BytesRemaining(), 4u);
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(archive->ReadInt(&value));
    ASSERT_TRUE(archive->EndWrite3dmChunk());
    EXPECT_EQ(archive->BytesRemaining(), 20u);
}

TEST_P(BinaryArchiveTest, ReaderSkipsAChunkItDoesNotKnow)
{
    const Bytes stored = Concat({Le32(77), Le32(12), Le32(1), Le32(2), Le32(3), Le32(42)});
    ArchiveOn archive(GetParam(), ON::read, stored);
    unsigned int typecode = 0;
    int length = 0;
    ASSERT_TRUE(archive->BeginRead3dmChunk(&typecode, &length));
    EXPECT_EQ(typecode, 77u);
    EXPECT_EQ(length, 12);
    int value = 0;
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(archive->BytesRemaining(), 8u);
    // Ending the chunk skips the two ints that were not read, moving from 12 to 20, where the
    // value after the chunk starts.
    ASSERT_TRUE(archive->EndRead3dmChunk());
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 42);
}

TEST_P(BinaryArchiveTest, ReadsAndSeeksStayInsideTheChunkBeingRead)
{
    const Bytes stored = Concat({Le32(1), Le32(4), Le32(10), Le32(20)});
    ArchiveOn archive(GetParam(), ON::read, stored);
    unsigned int typecode = 0;
    int length = 0;
    ASSERT_TRUE(archive->BeginRead3dmChunk(&typecode, &length));
    // The body runs from 8 to 12, so 13 is one byte too far, and position 0 below lies in the
    // chunk's header.
    EXPECT_FALSE(archive->SeekFromCurrentPosition(5));
    EXPECT_FALSE(archive->SeekFromStart(0));
    EXPECT_EQ(archive->CurrentPosition(), 8u);
    double real = 0.0;
    // Eight bytes remain in the medium but only four in the chunk. The read is refused as a whole
    // and takes nothing.
    EXPECT_FALSE(archive->ReadDouble(&real));
    EXPECT_EQ(archive->CurrentPosition(), 8u);
    int value = 0;
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(archive->ReadInt(&value));
    ASSERT_TRUE(archive->EndRead3dmChunk());
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 20);
}

TEST_P(BinaryArchiveTest, SeeksFromStartAndFromCurrentPosition)
{
    ArchiveOn archive(GetParam(), ON::read, Concat({Le32(1), Le32(2), Le32(3)}));
    int value = 0;
    ASSERT_TRUE(archive->SeekFromStart(8));
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 3);
    // The read ended at 12, so this lands on 4, the second int.
    ASSERT_TRUE(archive->SeekFromCurrentPosition(-8));
    ASSERT_TRUE(archive->ReadInt(&value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(archive->SeekFromStart(12)); // the end itself is a position
    EXPECT_FALSE(archive->SeekFromStart(13));
    EXPECT_FALSE(archive->SeekFromCurrentPosition(1));
    EXPECT_FALSE(archive->SeekFromCurrentPosition(-13));
    // Adding these extremes to the position must not wrap round to a place that looks valid: 12
    // plus the largest value does not fit in 64 bits.
    EXPECT_FALSE(archive->SeekFromCurrentPosition(std::numeric_limits<std::int64_t>::min()));
    EXPECT_FALSE(archive->SeekFromCurrentPosition(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(archive->CurrentPosition(), 12u);
}

struct CorruptCase {
    const char* name;
    Bytes stored;
};

void PrintTo(const CorruptCase& corrupt, std::ostream* os) { *os << corrupt.name; }

class CorruptChunkTest : public ::testing::TestWithParam<std::tuple<Medium, CorruptCase>> {};

TEST_P(CorruptChunkTest, BadChunkHeaderFailsAndLeavesThePosition)
{
    ArchiveOn archive(std::get<0>(GetParam()), ON::read, std::get<1>(GetParam()).stored);
    // 99 does not occur in the stored headers, so finding it afterwards shows that the outputs
    // were not written.
    unsigned int typecode = 99;
    int length = 99;
    EXPECT_FALSE(archive->BeginRead3dmChunk(&typecode, &length));
    EXPECT_EQ(typecode, 99u);
    EXPECT_EQ(length, 99);
    EXPECT_EQ(archive->CurrentPosition(), 0u);
    EXPECT_EQ(archive->ChunkDepth(), 0);
}

// Each entry spoils one thing in the 8-byte header: it is missing, it stops after 6 bytes, its
// length reads as -1, it promises 5 bytes where 4 follow, or it holds the largest int, which would
// overflow if added to a position in 32 bits.
const CorruptCase kCorruptChunks[] = {
    {"Empty", {}},
    {"HeaderCut", {1, 0, 0, 0, 4, 0}},
    {"NegativeLength", Concat({Le32(1), Le32(0xFFFFFFFFu)})},
    {"LengthBeyondEnd", Concat({Le32(1), Le32(5), Le32(0)})},
    {"HugeLength", Concat({Le32(1), Le32(0x7FFFFFFFu), Le32(0)})},
};

INSTANTIATE_TEST_SUITE_P(Media, CorruptChunkTest,
                         ::testing::Combine(::testing::Values(Medium::File, Medium::Buffer),
                                            ::testing::ValuesIn(kCorruptChunks)),
                         [](const auto& info) {
                             // The result becomes part of the test's name, so the case names must
                             // be unique and hold only letters, digits or underscores.
                             return std::string(std::get<0>(info.param) == Medium::File ? "File" : "Buffer") +
                                    std::get<1>(info.param).name;
                         });

TEST_P(BinaryArchiveTest, CorruptTextCountsFailWithoutReading)
{
    // In the second case, three units need 6 bytes and only 3 follow. Where the count itself can
    // be read, the position must still go back to 0 after the failure.
    const Bytes cases[] = {
        Le32(0xFFFFFFFFu),                  // negative count
        Concat({Le32(3), {0x41, 0, 0x42}}), // count beyond the bytes that remain
        Le32(0x7FFFFFFFu),                  // huge count
        {2, 0},                             // count itself cut
    };
    for (const Bytes& stored : cases) {
        ArchiveOn archive(GetParam(), ON::read, stored);
        std::wstring text = L"kept";
        EXPECT_FALSE(archive->ReadString(text));
        EXPECT_EQ(text, L"kept");
        EXPECT_EQ(archive->CurrentPosition(), 0u);
    }
}

TEST_P(BinaryArchiveTest, ShortValuesFailAndLeaveOutputsAlone)
{
    ArchiveOn archive(GetParam(), ON::read, Bytes{1, 2, 3});
    int value = 5;
    double real = 5.0;
    int major = 5;
    int minor = 5;
    char bytes[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(archive->ReadInt(&value));
    EXPECT_FALSE(archive->ReadDouble(&real));
    EXPECT_FALSE(archive->Read3dmChunkVersion(&major, &minor));
    EXPECT_FALSE(archive->ReadString(4, bytes));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(real, 5.0);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(archive->CurrentPosition(), 0u);
    // The refused reads took nothing, so all three bytes are still there for a read that asks for
    // just three.
    EXPECT_TRUE(archive->ReadString(3, bytes));
    EXPECT_EQ(bytes[2], 3);
}

TEST_P(BinaryArchiveTest, ModeDecidesWhatIsAllowed)
{
    ArchiveOn reader(GetParam(), ON::read, Le32(1));
    EXPECT_FALSE(reader->WriteInt(2));
    EXPECT_FALSE(reader->BeginWrite3dmChunk(1));
    EXPECT_EQ(reader.Contents(), Le32(1));

    ArchiveOn writer(GetParam(), ON::write);
    ASSERT_TRUE(writer->WriteInt(1));
    // Going back to the start puts a whole int ahead of the position, so the read below is refused
    // for the mode and not for lack of bytes.
    ASSERT_TRUE(writer->SeekFromStart(0));
    int value = 0;
    EXPECT_FALSE(writer->ReadInt(&value));
    unsigned int typecode = 0;
    int length = 0;
    EXPECT_FALSE(writer->BeginRead3dmChunk(&typecode, &length));
}

TEST_P(BinaryArchiveTest, KeepsTheDocumentVersion)
{
    ArchiveOn archive(GetParam(), ON::write);
    EXPECT_EQ(archive->Archive3dmVersion(), 0);
    archive->SetArchive3dmVersion(3);
    EXPECT_EQ(archive->Archive3dmVersion(), 3);
}

INSTANTIATE_TEST_SUITE_P(Media, BinaryArchiveTest, ::testing::Values(Medium::File, Medium::Buffer),
                         [](const auto& info) { return info.param == Medium::File ? "File" : "Buffer"; });

TEST(BinaryFileTest, StartsWhereTheFileStands)
{
    std::FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    const Bytes prefix = {9, 9, 9};
    std::fwrite(prefix.data(), 1, prefix.size(), fp);
    {
        ON_BinaryFile archive(ON::readwrite, fp);
        EXPECT_EQ(archive.CurrentPosition(), 3u);
        ASSERT_TRUE(archive.WriteInt(0x01020304));
        // Positions count from the start of the file, not from where the archive began: 3 is the
        // first byte after the prefix.
        ASSERT_TRUE(archive.SeekFromStart(3));
        int value = 0;
        ASSERT_TRUE(archive.ReadInt(&value));
        EXPECT_EQ(value, 0x01020304);
    }
    std::fclose(fp);
}

TEST(BinaryFileTest, NullFileFailsEveryCall)
{
    // An archive may be made over a null file; the failure shows in its calls, each of which
    // returns false.
    ON_BinaryFile archive(ON::readwrite, nullptr);
    int value = 0;
    EXPECT_FALSE(archive.WriteInt(1));
    EXPECT_FALSE(archive.ReadInt(&value));
    EXPECT_FALSE(archive.BeginWrite3dmChunk(1));
    EXPECT_FALSE(archive.SeekFromCurrentPosition(1));
}

} // namespace
