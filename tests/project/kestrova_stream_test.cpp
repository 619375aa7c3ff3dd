// The project data chunk: its bytes checked by an independent decoder
// (tests/tools/project_chunk.py), round trips in both chunk versions, the
// reader's handling of odd and hostile chunks, and failing saves.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "project/KestrovaStream.h"
#include "project/RasterImage.h"
#include "tests/byte_layout.h"
#include "tests/project/rop_fixtures.h"

namespace {

using kestrova_test::Bytes;
using kestrova_test::Le32;
using kestrova_test::LeDouble;

enum class Version { V15, V10 };

const char* VersionText(Version v) { return v == Version::V15 ? "1.5" : "1.0"; }

// Bytes of the chunk header: magic text, version, two counts.
size_t HeaderBytes(Version v) { return v == Version::V15 ? 80 : 48; }

// Offsets of fields inside the chunk header.
size_t ReliefCountAt(Version v) { return HeaderBytes(v) - 8; }

// ---- Operations with a distinct value in every stored field ----

// Fills a name buffer: the text, its terminator, then `tail` (what the buffer happened to hold).
void SetBuffer(wchar_t (&buffer)[ROP_NAME_CHARS], const std::wstring& text, const std::wstring& tail = L"")
{
    std::fill(std::begin(buffer), std::end(buffer), L'\0');
    text.copy(buffer, ROP_NAME_CHARS - 1);
    if (text.size() + 1 + tail.size() <= ROP_NAME_CHARS) tail.copy(buffer + text.size() + 1, tail.size());
}

// A 3 x 2 picture, 24 bits, pixel (x, y) blue 10x + y + 1, green 20 + x, red 40 + y.
CRasterImage* SmallPicture(unsigned width = 3, unsigned height = 2)
{
    auto* image = new CRasterImage(width, height);
    EXPECT_TRUE(image->IncreaseBpp(24));
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < height; ++y)
            image->SetPixelColor(
                static_cast<long>(x), static_cast<long>(y),
                RGBQUAD{static_cast<BYTE>(10 * x + y + 1), static_cast<BYTE>(20 + x), static_cast<BYTE>(40 + y), 0},
                false);
    return image;
}

template <typename Block>
Block* ZeroBlock()
{
    return static_cast<Block*>(std::calloc(1, sizeof(Block)));
}

// Appends to the handler's list a workspace, a relief, a raster-to-vector, a sweep and a puff operation,
// each field a value of its own. Texts hold characters outside Windows-1252 and outside 16 bits.
void AddEveryKind(CROpman* opman)
{
    Rop* ws = rop_test::NewRop(ROP_WORKSPACE);
    ws->workspace = ZeroBlock<RopWorkspaceParams>();
    SetBuffer(ws->name, L"Project \u00e9\u20ac", L"ab");
    SetBuffer(ws->workspace->name, L"not stored");
    ws->workspace->reserved0 = 11;
    ws->workspace->unitIndex = 1;
    ws->workspace->length = 12.25;
    ws->workspace->width = 13.5;
    ws->workspace->resolution = 14;
    ws->workspace->corner1 = Point3{15.125, 16.25, 17.375};
    ws->workspace->corner2 = Point3{18.5, 19.625, 20.75};
    ASSERT_EQ(opman->AddOperation(ws), KRT_OK);

    Rop* relief = rop_test::NewRop(ROP_RELIEF);
    relief->relief = ZeroBlock<RopReliefParams>();
    RopReliefParams& r = *relief->relief;
    r.reserved0 = 21;
    SetBuffer(r.imagePath, L"C:\\pictures\\face\u2603.bmp", L"z");
    SetBuffer(r.name, L"Relief \U0001F600");
    r.combineMode = 2;
    r.weightRed = 22;
    r.weightGreen = 23;
    r.weightBlue = 24;
    r.invertColor = 1;
    r.height = 25.5;
    r.sizeX = 26.25;
    r.sizeY = 27.125;
    r.smoothing = 28;
    r.keepAspect = 1;
    r.position = Point3{29.5, 30.25, 31.75};
    r.filterCount = 3;
    r.useColorFilter = 1;
    for (int k = 0; k < ROP_FILTER_FLAGS; ++k) r.filterFlags[k] = k < 3 ? k % 2 : -1;
    r.image = SmallPicture();
    ASSERT_EQ(opman->AddOperation(relief), KRT_OK);

    Rop* rasVec = rop_test::NewRop(ROP_RASTER_TO_VECTOR);
    rasVec->rasVec = ZeroBlock<RopRasVecParams>();
    RopRasVecParams& v = *rasVec->rasVec;
    v.reserved0 = 41;
    SetBuffer(v.imagePath, L"D:\\scan.png");
    SetBuffer(v.name, L"Trace", L"q");
    v.combineMode = 3;
    v.keepAspect = 1;
    v.invert = 1;
    v.fitArcs = 1;
    v.sizeX = 42.5;
    v.sizeY = 43.25;
    v.tolerance = 0.0625;
    v.threshold = 127;
    v.corner1 = Point3{44.5, 45.5, 46.5};
    v.corner2 = Point3{47.25, 48.25, 49.25};
    v.checkArcFit = 1;
    v.arcFitTolerance = 0.03125;
    v.resolution = 50;
    v.filterCount = 2;
    v.useColorFilter = 1;
    for (int k = 0; k < ROP_FILTER_FLAGS; ++k) v.filterFlags[k] = k < 2 ? 1 - k : -1;
    v.image = SmallPicture();
    ASSERT_EQ(opman->AddOperation(rasVec), KRT_OK);

    Rop* sweep = rop_test::NewRop(ROP_SWEEP);
    sweep->sweep = ZeroBlock<RopSweepParams>();
    RopSweepParams& s = *sweep->sweep;
    SetBuffer(s.name, L"Sweep");
    s.combineMode = 1;
    s.reserved = 61;
    s.section = 3;
    s.secPt1 = Point3{62.5, 0.0, 63.5};
    s.secPt2 = Point3{64.5, 0.0, 65.5};
    s.sectionScale = 66.25;
    s.scale = 67.75;
    s.fill = 1;
    ASSERT_EQ(opman->AddOperation(sweep), KRT_OK);

    Rop* puff = rop_test::NewRop(ROP_PUFF);
    puff->puff = ZeroBlock<RopPuffParams>();
    RopPuffParams& p = *puff->puff;
    p.reserved0 = 81;
    p.profileH = 82.5;
    p.profileR = 83.25;
    SetBuffer(p.name, std::wstring(ROP_NAME_CHARS - 1, L'P')); // the longest name a buffer holds
    p.smoothing = 84;
    p.smooth = 1;
    p.maxHeight = 85.75;
    p.shape = 2;
    p.combineMode = 0;
    ASSERT_EQ(opman->AddOperation(puff), KRT_OK);
}

// ---- Archives ----

// A memory archive that refuses every write reaching past `limit` bytes.
class LimitedArchive : public ON_BinaryArchive {
public:
    explicit LimitedArchive(size_t limit) : ON_BinaryArchive(ON::write), m_limit(limit) {}

protected:
    std::uint64_t MediumSize() const override { return m_bytes.size(); }
    bool MediumRead(std::uint64_t, std::size_t, void*) override { return false; }
    bool MediumWrite(std::uint64_t position, std::size_t count, const void* bytes) override
    {
        if (position + count > m_limit) return false;
        if (m_bytes.size() < position + count) m_bytes.resize(position + count);
        std::memcpy(m_bytes.data() + position, bytes, count);
        return true;
    }

private:
    size_t m_limit;
    Bytes m_bytes;
};

int WriteChunk(CKestrovaStream& stream, Version v, FioHandle archive)
{
    return v == Version::V15 ? stream.WriteOperations(archive) : stream.WriteOperationsV10(archive);
}

// A list of operations read back, freed with everything in it when the test ends.
struct ReadList {
    Ring* list = nullptr;
    ReadList() { EXPECT_EQ(LSTCreate(sizeof(Rop*), &list), KRT_OK); }
    ~ReadList()
    {
        for (int k = 0; k < Count(); ++k) {
            Rop* rop = At(k);
            rop->FreeData();
            std::free(rop);
        }
        LSTDestroy(&list);
    }
    ReadList(const ReadList&) = delete;
    ReadList& operator=(const ReadList&) = delete;
    int Count() const { return LSTCount(list); }
    Rop* At(int k) const
    {
        Rop* rop = nullptr;
        std::memcpy(&rop, LSTGetAt(list, k), sizeof rop);
        return rop;
    }
};

int ReadChunk(Version v, const Bytes& bytes, ReadList& out, CObList* curves = nullptr)
{
    ON_BinaryArchiveBuffer archive(ON::read, bytes.data(), bytes.size());
    CKestrovaStream stream;
    CObList* variable = curves;
    return v == Version::V15 ? stream.ReadOperations(out.list, &archive, &variable)
                             : stream.ReadOperationsV10(out.list, &archive, &variable);
}

// Where each record starts (its header) in a chunk whose records are all well framed.
std::vector<size_t> RecordStarts(Version v, const Bytes& bytes)
{
    std::vector<size_t> starts;
    for (size_t at = HeaderBytes(v); at + 8 <= bytes.size();) {
        starts.push_back(at);
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        at += 8 + static_cast<size_t>(length);
    }
    return starts;
}

void Put32(Bytes& bytes, size_t at, int32_t value)
{
    const Bytes le = Le32(static_cast<uint32_t>(value));
    std::copy(le.begin(), le.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

int32_t Get32(const Bytes& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Replaces the empty id list at `listAt` inside the record starting at `record` by `ids`, patching its length.
void InsertIds(Bytes& bytes, size_t record, size_t listAt, const std::vector<Bytes>& ids)
{
    ASSERT_EQ(Get32(bytes, listAt), 0);
    Put32(bytes, listAt, static_cast<int32_t>(ids.size()));
    Bytes joined;
    for (const Bytes& id : ids) joined.insert(joined.end(), id.begin(), id.end());
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(listAt + 4), joined.begin(), joined.end());
    Put32(bytes, record + 4, Get32(bytes, record + 4) + static_cast<int32_t>(joined.size()));
}

// ---- Comparing operations ----

void ExpectSamePicture(const CRasterImage* read, const CRasterImage* written)
{
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetWidth(), written->GetWidth());
    ASSERT_EQ(read->GetHeight(), written->GetHeight());
    EXPECT_EQ(read->GetBpp(), 24);
    for (long x = 0; x < static_cast<long>(written->GetWidth()); ++x)
        for (long y = 0; y < static_cast<long>(written->GetHeight()); ++y) {
            const RGBQUAD a = read->GetPixelColor(x, y, false);
            const RGBQUAD b = written->GetPixelColor(x, y, false);
            EXPECT_TRUE(a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed)
                << "pixel " << x << "," << y;
        }
}

// A byte copy of a block with its owned pointers and unstored fields cleared, for comparing stored fields.
template <typename Block, typename Clear>
Bytes StoredBytes(const Block& block, Clear clear)
{
    Block copy;
    std::memcpy(&copy, &block, sizeof copy);
    clear(copy);
    Bytes bytes(sizeof copy);
    std::memcpy(bytes.data(), &copy, sizeof copy);
    return bytes;
}

// Texts as version 1.0 keeps them: Windows-1252, '?' for the rest, nothing after the terminator.
void NarrowBuffer(wchar_t (&buffer)[ROP_NAME_CHARS])
{
    std::wstring text(buffer);
    for (wchar_t& c : text)
        if (c > 0xFF && c != L'\u20ac') c = L'?';
    SetBuffer(buffer, text);
}

// Every stored field of `read` equals that of `written`; unstored ones are zero or empty.
void ExpectSameOperation(const Rop* read, const Rop* written, Version v)
{
    ASSERT_EQ(read->type, written->type);
    EXPECT_EQ(read->grid, nullptr);
    EXPECT_EQ(read->traces, nullptr);
    const auto narrow = [v](auto& buffer) {
        if (v == Version::V10) NarrowBuffer(buffer);
    };
    switch (written->type) {
    case ROP_WORKSPACE: {
        ASSERT_NE(read->workspace, nullptr);
        Rop expected = *written;
        narrow(expected.name);
        EXPECT_EQ(0, std::memcmp(read->name, expected.name, sizeof read->name));
        const auto clear = [&](RopWorkspaceParams& b) {
            SetBuffer(b.name, L"");
            b.meshVertices = nullptr;
            b.meshIndices = nullptr;
            b.meshNormals = nullptr;
            b.meshColors = nullptr;
        };
        EXPECT_EQ(read->workspace->name[0], L'\0');
        EXPECT_EQ(StoredBytes(*read->workspace, clear), StoredBytes(*written->workspace, clear));
        return;
    }
    case ROP_RELIEF: {
        ASSERT_NE(read->relief, nullptr);
        EXPECT_EQ(read->relief->keepAspect, 0);
        EXPECT_EQ(read->relief->curves, nullptr);
        ExpectSamePicture(read->relief->image, written->relief->image);
        RopReliefParams expected = *written->relief;
        narrow(expected.name);
        narrow(expected.imagePath);
        const auto clear = [](RopReliefParams& b) {
            b.image = nullptr;
            b.curves = nullptr;
            b.keepAspect = 0;
        };
        EXPECT_EQ(StoredBytes(*read->relief, clear), StoredBytes(expected, clear));
        break;
    }
    case ROP_RASTER_TO_VECTOR: {
        ASSERT_NE(read->rasVec, nullptr);
        ExpectSamePicture(read->rasVec->image, written->rasVec->image);
        RopRasVecParams expected = *written->rasVec;
        narrow(expected.name);
        narrow(expected.imagePath);
        const auto clear = [](RopRasVecParams& b) { b.image = nullptr; };
        EXPECT_EQ(StoredBytes(*read->rasVec, clear), StoredBytes(expected, clear));
        break;
    }
    case ROP_SWEEP: {
        ASSERT_NE(read->sweep, nullptr);
        EXPECT_EQ(read->sweep->rails, nullptr);
        RopSweepParams expected = *written->sweep;
        narrow(expected.name);
        const auto clear = [](RopSweepParams& b) { b.rails = nullptr; };
        EXPECT_EQ(StoredBytes(*read->sweep, clear), StoredBytes(expected, clear));
        break;
    }
    default: {
        ASSERT_NE(read->puff, nullptr);
        EXPECT_EQ(read->puff->borderCurves, nullptr);
        EXPECT_EQ(read->puff->detailCurves, nullptr);
        RopPuffParams expected = *written->puff;
        narrow(expected.name);
        const auto clear = [](RopPuffParams& b) {
            b.borderCurves = nullptr;
            b.detailCurves = nullptr;
        };
        EXPECT_EQ(StoredBytes(*read->puff, clear), StoredBytes(expected, clear));
        break;
    }
    }
    // Types 2 to 5 keep their names in their blocks; the record's own name is not stored.
    EXPECT_EQ(read->name[0], L'\0');
}

// ---- The fixture: a handler whose list holds one operation of every kind ----

class StreamTest : public rop_test::HandlerTest, public ::testing::WithParamInterface<Version> {
protected:
    void SetUp() override
    {
        rop_test::HandlerTest::SetUp();
        AddEveryKind(opman);
    }
    Version V() const { return GetParam(); }
    Bytes Written()
    {
        ON_BinaryArchiveBuffer archive(ON::write);
        CKestrovaStream stream;
        EXPECT_EQ(WriteChunk(stream, V(), &archive), KRT_OK);
        return archive.Bytes();
    }
    Rop* Written(int k) const
    {
        Rop* rop = nullptr;
        std::memcpy(&rop, LSTGetAt(handler->GetOperationList(), k), sizeof rop);
        return rop;
    }
    // The operations read equal the first ones written, in order.
    void ExpectPrefixOfWritten(const ReadList& read)
    {
        for (int k = 0; k < read.Count(); ++k) {
            SCOPED_TRACE(k);
            ExpectSameOperation(read.At(k), Written(k), V());
        }
    }
};

// ---- Golden bytes ----

// The decoder's lines for the chunk; empty when Python cannot run.
std::vector<std::string> Decoded(Version v, const Bytes& bytes)
{
    char path[] = "/tmp/kestrova_chunk_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string cmd =
        std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/project_chunk.py ") + VersionText(v) + " " + path;
    std::vector<std::string> lines;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        std::string line;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            line += buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty()) lines.push_back(line);
        pclose(pipe);
    }
    ::close(fd);
    std::remove(path);
    return lines;
}

std::string Format(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Format(const Point3& p) { return Format(p.x) + "," + Format(p.y) + "," + Format(p.z); }

// A text as the decoder prints it: code points, then the non-zero units after the terminator.
std::string Chars(const std::wstring& text, const std::wstring& tail = L"")
{
    std::string out;
    const auto add = [&out](const std::wstring& units) {
        for (size_t k = 0; k < units.size(); ++k) {
            char hex[16];
            std::snprintf(hex, sizeof hex, k ? ".%x" : "%x", static_cast<unsigned>(units[k]));
            out += hex;
        }
    };
    add(text);
    out += "|";
    add(tail);
    return out;
}

std::string Flags(const int32_t (&flags)[ROP_FILTER_FLAGS])
{
    std::string out;
    for (int k = 0; k < ROP_FILTER_FLAGS; ++k) {
        if (k) out += ',';
        out += std::to_string(flags[k]);
    }
    return out;
}

// The image lines of the 3 x 2 picture: pixels column by column, bottom row first.
std::vector<std::string> PictureLines(const std::string& prefix)
{
    return {prefix + "image 2 3", prefix + "header 40 3 2 1 24", prefix + "pixelword 00000000",
            prefix + "pixels "
                     "01142800"
                     "02142900"
                     "0b152800"
                     "0c152900"
                     "15162800"
                     "16162900"};
}

TEST_P(StreamTest, DecoderFindsEveryFieldAtItsOffset)
{
    const Bytes bytes = Written();
    const std::vector<std::string> lines = Decoded(V(), bytes);
    if (lines.empty()) GTEST_SKIP() << "python3 cannot run";
    const bool wide = V() == Version::V15;
    const RopReliefParams& r = *Written(1)->relief;
    const RopRasVecParams& v = *Written(2)->rasVec;
    const RopSweepParams& s = *Written(3)->sweep;
    // The magic text: 13 letters, then zeros to 32 characters.
    std::string magic = "magic 4b.65.73.74.72.6f.76.61.20.44.61.74.61";
    for (int k = 13; k < KESTROVA_STREAM_MAGIC_CHARS; ++k) magic += ".0";
    std::vector<std::string> expected = {magic, "version 1.5", "reliefCount 4", "rasterCount 1"};
    const auto add = [&expected](const std::vector<std::string>& more) {
        expected.insert(expected.end(), more.begin(), more.end());
    };
    add({std::string("0.type 1 length ") + (wide ? "844" : "588"), "0.reserved0 11",
         "0.name " + (wide ? Chars(L"Project \u00e9\u20ac", L"ab") : Chars(L"Project \u00e9\u20ac")), "0.unitIndex 1",
         "0.length 12.25", "0.width 13.5", "0.resolution 14", "0.corner1 " + Format(Point3{15.125, 16.25, 17.375}),
         "0.corner2 " + Format(Point3{18.5, 19.625, 20.75}), "0.reserved zero"});
    add({std::string("1.type 2 length ") + (wide ? "1992" : "1480"), "1.reserved0 21",
         "1.imagePath " + (wide ? Chars(L"C:\\pictures\\face\u2603.bmp", L"z") : Chars(L"C:\\pictures\\face?.bmp")),
         "1.name " + (wide ? Chars(L"Relief \U0001F600") : Chars(L"Relief ?")), "1.combineMode 2", "1.weightRed 22",
         "1.weightGreen 23", "1.weightBlue 24", "1.invertColor 1", "1.height 25.5", "1.sizeX 26.25", "1.sizeY 27.125",
         "1.smoothing 28", "1.position " + Format(r.position), "1.filterCount 3", "1.useColorFilter 1",
         "1.filterFlags " + Flags(r.filterFlags)});
    add(PictureLines("1."));
    add({"1.curves 0", "1.reserved zero"});
    add({std::string("2.type 3 length ") + (wide ? "2024" : "1512"),
         "2.reserved0 41",
         "2.imagePath " + Chars(L"D:\\scan.png"),
         "2.name " + (wide ? Chars(L"Trace", L"q") : Chars(L"Trace")),
         "2.combineMode 3",
         "2.keepAspect 1",
         "2.invert 1",
         "2.fitArcs 1",
         "2.sizeX 42.5",
         "2.sizeY 43.25",
         "2.tolerance 0.0625",
         "2.threshold 127",
         "2.corner1 " + Format(v.corner1),
         "2.corner2 " + Format(v.corner2),
         "2.checkArcFit 1",
         "2.arcFitTolerance 0.03125",
         "2.resolution 50",
         "2.filterCount 2",
         "2.useColorFilter 1",
         "2.filterFlags " + Flags(v.filterFlags)});
    add(PictureLines("2."));
    add({"2.reserved zero"});
    add({std::string("3.type 4 length ") + (wide ? "852" : "596"), "3.name " + Chars(L"Sweep"), "3.combineMode 1",
         "3.reserved 61", "3.section 3", "3.secPt1 " + Format(s.secPt1), "3.secPt2 " + Format(s.secPt2),
         "3.sectionScale 66.25", "3.scale 67.75", "3.fill 1", "3.rails 0", "3.reserved zero"});
    add({std::string("4.type 5 length ") + (wide ? "820" : "564"), "4.reserved0 81", "4.profileH 82.5",
         "4.profileR 83.25", "4.name " + Chars(std::wstring(ROP_NAME_CHARS - 1, L'P')), "4.smoothing 84", "4.smooth 1",
         "4.maxHeight 85.75", "4.shape 2", "4.combineMode 0", "4.borderCurves 0", "4.detailCurves 0",
         "4.reserved zero"});
    EXPECT_EQ(lines, expected);

    // Seeds for the chunk reader's fuzz target, when asked for: the first byte picks the version and
    // whether a curve list is given.
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS")) {
        for (const char curves : {0, 2}) {
            std::ofstream seed(std::string(seeds) + (curves ? "/with_curves_" : "/every_kind_") + VersionText(V()),
                               std::ios::binary);
            const char selector = static_cast<char>((V() == Version::V15 ? 0 : 1) | curves);
            seed.write(&selector, 1);
            seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

TEST_P(StreamTest, EmptyListIsTheHeaderAlone)
{
    opman->ClearOperations();
    const Bytes bytes = Written();
    ASSERT_EQ(bytes.size(), HeaderBytes(V()));
    const size_t textBytes = V() == Version::V15 ? 64 : 32;
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(textBytes), bytes.end()),
              kestrova_test::Concat({LeDouble(KRTKernelVersion()), Le32(0), Le32(0)}));
    ReadList read;
    EXPECT_EQ(ReadChunk(V(), bytes, read), KRT_OK);
    EXPECT_EQ(read.Count(), 0);
}

// ---- Round trips ----

TEST_P(StreamTest, EveryStoredFieldComesBack)
{
    const Bytes bytes = Written();
    ReadList read;
    ASSERT_EQ(ReadChunk(V(), bytes, read), KRT_OK);
    ASSERT_EQ(read.Count(), 5);
    ExpectPrefixOfWritten(read);
    // The longest name a buffer holds survives.
    EXPECT_EQ(std::wstring(read.At(4)->puff->name), std::wstring(ROP_NAME_CHARS - 1, L'P'));
}

// A relief, sweep or puff an Abort left without a grid is saved with 1 as the first word of its record's reserved
// block and read back stopped; a workspace or a tracing marked so is saved with zeros, as every other record is, and
// a first word other than 1 reads as not stopped.
TEST_P(StreamTest, TheStoppedMarkIsTheFirstWordOfTheReservedBlock)
{
    const int marked[] = {1, 1, 1, 1, 0}; // workspace, relief, tracing, sweep, puff
    for (int k = 0; k < 5; ++k) Written(k)->stopped = marked[k];
    const Bytes bytes = Written();
    const std::vector<std::string> lines = Decoded(V(), bytes);
    std::vector<std::string> reserved;
    for (const std::string& line : lines)
        if (line.ends_with(".reserved zero") || line.ends_with(".reserved set")) reserved.push_back(line);
    if (!lines.empty()) {
        EXPECT_EQ(reserved, (std::vector<std::string>{"0.reserved zero", "1.reserved set", "2.reserved zero",
                                                      "3.reserved set", "4.reserved zero"}));
    }
    ReadList read;
    ASSERT_EQ(ReadChunk(V(), bytes, read), KRT_OK);
    ASSERT_EQ(read.Count(), 5);
    std::vector<int> stopped;
    for (int k = 0; k < 5; ++k) stopped.push_back(read.At(k)->stopped);
    EXPECT_EQ(stopped, (std::vector<int>{0, 1, 0, 1, 0}));

    // The puff's record is the last: its reserved block ends the chunk.
    for (const auto& [word, expected] : {std::pair<int32_t, int>{1, 1}, {2, 0}, {-1, 0}}) {
        Bytes patched = bytes;
        const Bytes stored = Le32(static_cast<uint32_t>(word));
        std::copy(stored.begin(), stored.end(), patched.end() - KESTROVA_STREAM_RESERVED_BYTES);
        ReadList again;
        ASSERT_EQ(ReadChunk(V(), patched, again), KRT_OK);
        ASSERT_EQ(again.Count(), 5);
        EXPECT_EQ(again.At(4)->stopped, expected) << "first word " << word;
    }
}

TEST_P(StreamTest, ChunkInsideAHostChunkReadsNoFurther)
{
    ON_BinaryArchiveBuffer out(ON::write);
    {
        CKestrovaStream stream;
        ASSERT_TRUE(out.BeginWrite3dmChunk(0x40008000u));
        ASSERT_EQ(WriteChunk(stream, V(), &out), KRT_OK);
        ASSERT_TRUE(out.EndWrite3dmChunk());
        // What follows the chunk looks like one more record.
        ASSERT_TRUE(out.WriteInt(ROP_SWEEP));
        ASSERT_TRUE(out.WriteInt(852));
    }
    ON_BinaryArchiveBuffer in(ON::read, out.Bytes().data(), out.Bytes().size());
    unsigned int typecode = 0;
    int length = 0;
    ASSERT_TRUE(in.BeginRead3dmChunk(&typecode, &length));
    ReadList read;
    CKestrovaStream stream;
    CObList* curves = nullptr;
    FioModeScope scope(FIO_STDIO); // the reader selects the archive mode itself
    const int status = V() == Version::V15 ? stream.ReadOperations(read.list, &in, &curves)
                                           : stream.ReadOperationsV10(read.list, &in, &curves);
    EXPECT_EQ(status, KRT_OK);
    EXPECT_EQ(read.Count(), 5);
    EXPECT_EQ(FIOGetMode(), FIO_STDIO);
    EXPECT_TRUE(in.EndRead3dmChunk());
}

TEST_P(StreamTest, IdsReachHostIdsOnlyWithACurveList)
{
    Bytes bytes = Written();
    const std::vector<size_t> at = RecordStarts(V(), bytes);
    ASSERT_EQ(at.size(), 5u);
    const size_t body = V() == Version::V15 ? 0 : 1; // 1.0 texts are 256 bytes shorter each
    const Bytes a(16, 0xA1), b(16, 0xB2), c(16, 0xC3);
    // Back to front, so that the earlier offsets stay good.
    InsertIds(bytes, at[4], at[4] + 8 + (body ? 300 : 556) + 4, {c}); // the puff's detail curves
    InsertIds(bytes, at[3], at[3] + 8 + (body ? 336 : 592), {b, a});  // the sweep's rails
    for (CObList* curves : {static_cast<CObList*>(nullptr), new CObList}) {
        SCOPED_TRACE(curves ? "with a curve list" : "without one");
        ReadList read;
        ASSERT_EQ(ReadChunk(V(), bytes, read, curves), KRT_OK);
        ASSERT_EQ(read.Count(), 5);
        const RopObjectRefs* rails = read.At(3)->sweep->rails;
        const RopPuffParams* puff = read.At(4)->puff;
        EXPECT_EQ(puff->borderCurves, nullptr); // an empty list gives no record
        if (!curves) {
            EXPECT_EQ(rails, nullptr);
            EXPECT_EQ(puff->detailCurves, nullptr);
            continue;
        }
        ASSERT_NE(rails, nullptr);
        ASSERT_EQ(ARRCount(rails->hostIds), 2);
        EXPECT_EQ(0, std::memcmp(static_cast<const unsigned char*>(rails->hostIds->data), b.data(), 16));
        EXPECT_EQ(0, std::memcmp(static_cast<const unsigned char*>(rails->hostIds->data) + 16, a.data(), 16));
        EXPECT_EQ(rails->objects, nullptr);
        ASSERT_NE(puff->detailCurves, nullptr);
        ASSERT_EQ(ARRCount(puff->detailCurves->hostIds), 1);
        EXPECT_EQ(0, std::memcmp(puff->detailCurves->hostIds->data, c.data(), 16));
        // Ids that a read left are not written again: they are rebound to objects first.
        ON_BinaryArchiveBuffer again(ON::write);
        CKestrovaStream stream;
        ASSERT_EQ(stream.WriteSweepRecord(read.At(3), &again, nullptr), KRT_ERR_ARG);
        ElemArray* scratch = nullptr;
        ASSERT_EQ(ARRCreate(16, 1, 1, &scratch), KRT_OK);
        EXPECT_EQ(stream.WriteSweepRecord(read.At(3), &again, scratch), KRT_OK);
        ARRFree(scratch);
        EXPECT_EQ(Get32(again.Bytes(), 592), 0);
        delete curves;
    }
}

// ---- The reader's cases ----

// A list that already holds one operation of its own (a copy of the sweep written): what a refused chunk must
// leave as it was.
struct HeldList : ReadList {
    Rop* held = nullptr;
    explicit HeldList(const Rop* from)
    {
        EXPECT_EQ(from->Clone(&held), KRT_OK);
        EXPECT_EQ(LSTAppend(list, &held), KRT_OK);
    }
    // The operations read after the one held; false when the held one is gone or moved.
    bool HoldsItFirst() const { return Count() > 0 && At(0) == held; }
};

int ReadChunk(Version v, const Bytes& bytes, HeldList& out)
{
    ON_BinaryArchiveBuffer archive(ON::read, bytes.data(), bytes.size());
    CKestrovaStream stream;
    CObList* curves = nullptr;
    return v == Version::V15 ? stream.ReadOperations(out.list, &archive, &curves)
                             : stream.ReadOperationsV10(out.list, &archive, &curves);
}

TEST_P(StreamTest, ARecordThatCannotBeReadRefusesTheWholeChunk)
{
    Bytes bytes = Written();
    const std::vector<size_t> at = RecordStarts(V(), bytes);
    const size_t imageAt = at[1] + 8 + (V() == Version::V15 ? 1236 : 724);
    Put32(bytes, imageAt + 4, 4); // the relief's picture claims a column more than the record holds
    HeldList read(Written(3));
    EXPECT_EQ(ReadChunk(V(), bytes, read), KRT_ERR_READ);
    EXPECT_EQ(read.Count(), 1) << "the workspace before the relief is not kept, nor the records after it";
    EXPECT_TRUE(read.HoldsItFirst());
}

// A chunk edited by one of the cases below.
struct ReaderCase {
    const char* what;
    void (*edit)(Version v, Bytes& bytes, const std::vector<size_t>& at);
    int status;
    int count; // operations read: all five written, or none
};

void InsertAt(Bytes& bytes, size_t at, const Bytes& more)
{
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
}

const ReaderCase kReaderCases[] = {
    {"length 0 is skipped uncounted",
     [](Version, Bytes& b, const std::vector<size_t>& at) {
         InsertAt(b, at[2], kestrova_test::Concat({Le32(ROP_RELIEF), Le32(0)}));
     },
     KRT_OK, 5},
    {"another type is skipped uncounted",
     [](Version, Bytes& b, const std::vector<size_t>& at) {
         InsertAt(b, at[1], kestrova_test::Concat({Le32(9), Le32(4), Le32(ROP_WORKSPACE)}));
     },
     KRT_OK, 5},
    {"negative length", [](Version, Bytes& b, const std::vector<size_t>& at) { Put32(b, at[2] + 4, -1); }, KRT_ERR_SEEK,
     0},
    {"length past the chunk", [](Version, Bytes& b, const std::vector<size_t>& at) { Put32(b, at[3] + 4, INT_MAX); },
     KRT_ERR_READ, 0},
    {"a body longer than its fields",
     [](Version, Bytes& b, const std::vector<size_t>& at) {
         Put32(b, at[1] + 4, static_cast<int32_t>(at[2] - at[1] - 8 + 4));
         InsertAt(b, at[2], Le32(0));
     },
     KRT_ERR_READ, 0},
    {"records past the counts",
     [](Version v, Bytes& b, const std::vector<size_t>&) {
         Put32(b, ReliefCountAt(v), 2);
         Put32(b, ReliefCountAt(v) + 4, 1);
     },
     KRT_ERR_READ, 0},
    {"a record of a kind counted fewer times",
     [](Version v, Bytes& b, const std::vector<size_t>&) { Put32(b, ReliefCountAt(v) + 4, 0); }, KRT_ERR_READ, 0},
    {"fewer records than counted",
     [](Version v, Bytes& b, const std::vector<size_t>&) { Put32(b, ReliefCountAt(v), 40); }, KRT_ERR_READ, 0},
    {"a negative count", [](Version v, Bytes& b, const std::vector<size_t>&) { Put32(b, ReliefCountAt(v) + 4, -1); },
     KRT_ERR_READ, 0},
    {"bytes after the last record", [](Version, Bytes& b, const std::vector<size_t>&) { b.push_back(0); }, KRT_ERR_READ,
     0},
    {"any version is accepted",
     [](Version v, Bytes& b, const std::vector<size_t>&) {
         const Bytes seven = LeDouble(7.25);
         std::copy(seven.begin(), seven.end(), b.begin() + static_cast<std::ptrdiff_t>(ReliefCountAt(v) - 8));
     },
     KRT_OK, 5},
    {"another text: the counts follow it",
     [](Version v, Bytes& b, const std::vector<size_t>&) {
         const size_t text = ReliefCountAt(v) - 8;
         b[0] = 'k';
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(text), b.begin() + static_cast<std::ptrdiff_t>(text + 8));
     },
     KRT_OK, 5},
    {"a count cut short", [](Version v, Bytes& b, const std::vector<size_t>&) { b.resize(ReliefCountAt(v) + 6); },
     KRT_ERR_READ, 0},
};

// Every case either reads the chunk whole or leaves the list as it was.
TEST_P(StreamTest, ReaderCases)
{
    const Bytes written = Written();
    const std::vector<size_t> at = RecordStarts(V(), written);
    ASSERT_EQ(at.size(), 5u);
    for (const ReaderCase& c : kReaderCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = written;
        c.edit(V(), bytes, at);
        HeldList read(Written(3));
        EXPECT_EQ(ReadChunk(V(), bytes, read), c.status);
        ASSERT_EQ(read.Count(), 1 + c.count);
        EXPECT_TRUE(read.HoldsItFirst());
        for (int k = 0; k < c.count; ++k) ExpectSameOperation(read.At(k + 1), Written(k), V());
    }
}

// ---- Hostile chunks ----

TEST_P(StreamTest, EveryTruncationRefusesTheChunk)
{
    const Bytes written = Written();
    for (size_t size = 0; size < written.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(size));
        HeldList read(Written(3));
        EXPECT_EQ(ReadChunk(V(), bytes, read), KRT_ERR_READ);
        ASSERT_EQ(read.Count(), 1);
        EXPECT_TRUE(read.HoldsItFirst());
    }
}

TEST_P(StreamTest, SizeAndCountFieldsOutOfRangeRefuseTheChunk)
{
    const Bytes written = Written();
    const std::vector<size_t> at = RecordStarts(V(), written);
    const bool wide = V() == Version::V15;
    struct Field {
        const char* name;
        size_t at;
    };
    const size_t reliefImage = at[1] + 8 + (wide ? 1236 : 724);
    const size_t rasVecImage = at[2] + 8 + (wide ? 1272 : 760);
    const size_t pixels = 4 * 3 * 2;
    const std::vector<Field> fields = {
        {"reliefCount", ReliefCountAt(V())},
        {"rasterCount", ReliefCountAt(V()) + 4},
        {"workspace length", at[0] + 4},
        {"relief length", at[1] + 4},
        {"raster length", at[2] + 4},
        {"sweep length", at[3] + 4},
        {"puff length", at[4] + 4},
        {"relief picture height", reliefImage},
        {"relief picture width", reliefImage + 4},
        {"raster picture height", rasVecImage},
        {"raster picture width", rasVecImage + 4},
        {"relief curves", reliefImage + 472 + pixels},
        {"sweep rails", at[3] + 8 + (wide ? 592 : 336)},
        {"puff border curves", at[4] + 8 + (wide ? 556 : 300)},
        {"puff detail curves", at[4] + 8 + (wide ? 560 : 304)},
    };
    // Fields read as sizes or counts of what follows: any other value than the one written refuses the whole
    // chunk, whether it points past the record, into the next one or short of the record's end.
    for (const Field& field : fields) {
        for (int32_t value : {0, 1, -1, INT_MAX, INT_MIN, 0x10000}) {
            SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(value));
            Bytes bytes = written;
            Put32(bytes, field.at, value);
            HeldList read(Written(3));
            const int status = ReadChunk(V(), bytes, read);
            EXPECT_TRUE(read.HoldsItFirst());
            if (bytes == written) {
                EXPECT_EQ(status, KRT_OK);
                EXPECT_EQ(read.Count(), 6);
            } else {
                EXPECT_TRUE(status == KRT_ERR_READ || status == KRT_ERR_SEEK) << status;
                EXPECT_EQ(read.Count(), 1);
            }
        }
    }
}

// ---- Pictures ----

TEST(StreamImage, ZeroSizeIsNoPictureAndBadSizesFail)
{
    CKestrovaStream stream;
    ON_BinaryArchiveBuffer out(ON::write);
    ASSERT_EQ(stream.WriteImage(&out, nullptr), KRT_OK);
    ASSERT_EQ(out.Bytes(), Bytes(472, 0));
    {
        ON_BinaryArchiveBuffer in(ON::read, out.Bytes().data(), out.Bytes().size());
        CRasterImage* slot = SmallPicture();
        EXPECT_EQ(stream.ReadImage(&in, &slot), KRT_OK);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(in.CurrentPosition(), 472u);
    }
    // A single side 0, or a negative one, fails the block and leaves the slot as it was.
    for (const auto& [height, width] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 0}, {-3, 2}, {2, -3}}) {
        Bytes bytes = out.Bytes();
        Put32(bytes, 0, height);
        Put32(bytes, 4, width);
        bytes.resize(bytes.size() + 64, 0);
        ON_BinaryArchiveBuffer in(ON::read, bytes.data(), bytes.size());
        CRasterImage* slot = nullptr;
        EXPECT_EQ(stream.ReadImage(&in, &slot), KRT_ERR_READ) << height << " x " << width;
        EXPECT_EQ(slot, nullptr);
    }
}

TEST(StreamImage, PixelsComeFromTheBlockNotFromItsStoredAddress)
{
    CKestrovaStream stream;
    CRasterImage* written = SmallPicture(1, 1);
    ON_BinaryArchiveBuffer out(ON::write);
    ASSERT_EQ(stream.WriteImage(&out, written), KRT_OK);
    Bytes bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), 476u);
    // A pixel address of another process, and a header that describes something else.
    Put32(bytes, 52, 0x12345678);
    Put32(bytes, 12, 999);
    ON_BinaryArchiveBuffer in(ON::read, bytes.data(), bytes.size());
    CRasterImage* read = nullptr;
    ASSERT_EQ(stream.ReadImage(&in, &read), KRT_OK);
    ExpectSamePicture(read, written);
    delete read;
    delete written;
}

// A picture's resolution comes back with it (the rest of the header and block from its size), so that a picture
// read and written again is the block it was, byte for byte; a picture without one stays without.
TEST(StreamImage, AResolutionComesBackAndTheBlockIsWrittenAgainAsItWas)
{
    CKestrovaStream stream;
    for (const auto& [xDpi, yDpi] : std::vector<std::pair<long, long>>{{200, 200}, {96, 300}, {0, 0}}) {
        SCOPED_TRACE(::testing::Message() << xDpi << " x " << yDpi << " dpi");
        CRasterImage* written = SmallPicture(3, 2);
        written->SetXDPI(xDpi);
        written->SetYDPI(yDpi);
        ON_BinaryArchiveBuffer out(ON::write);
        ASSERT_EQ(stream.WriteImage(&out, written), KRT_OK);
        ON_BinaryArchiveBuffer in(ON::read, out.Bytes().data(), out.Bytes().size());
        CRasterImage* read = nullptr;
        ASSERT_EQ(stream.ReadImage(&in, &read), KRT_OK);
        EXPECT_EQ(read->GetXDPI(), xDpi);
        EXPECT_EQ(read->GetYDPI(), yDpi);
        ExpectSamePicture(read, written);
        ON_BinaryArchiveBuffer again(ON::write);
        ASSERT_EQ(stream.WriteImage(&again, read), KRT_OK);
        EXPECT_EQ(again.Bytes(), out.Bytes());
        delete read;
        delete written;
    }
}

// ---- Failing saves ----

TEST_P(StreamTest, EveryFailedWriteIsReported)
{
    const size_t full = Written().size();
    // Cut before each field boundary the header and records have, and inside the pictures.
    for (size_t limit = 0; limit < full; limit += (limit < 100 ? 1 : 37)) {
        SCOPED_TRACE(limit);
        LimitedArchive archive(limit);
        CKestrovaStream stream;
        EXPECT_EQ(WriteChunk(stream, V(), &archive), KRT_ERR_WRITE);
    }
    LimitedArchive archive(full);
    CKestrovaStream stream;
    EXPECT_EQ(WriteChunk(stream, V(), &archive), KRT_OK);
    EXPECT_EQ(stream.WriteOperations(nullptr), KRT_ERR_NOFILE);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, StreamTest, ::testing::Values(Version::V15, Version::V10),
                         [](const ::testing::TestParamInfo<Version>& info) {
                             return info.param == Version::V15 ? std::string("V15") : std::string("V10");
                         });

} // namespace
