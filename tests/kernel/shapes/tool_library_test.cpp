// The tool-library text, byte for byte.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_library.h"
#include "tests/kernel/shapes/tool_fixture.h"

namespace {

// A memory text stream; Text() is everything written so far.
class TextStream {
public:
    TextStream() : fp_(open_memstream(&data_, &size_)) {}
    // Closing comes before freeing, because it still flushes into the buffer. The buffer of
    // open_memstream belongs to the caller, so closing the stream does not release it.
    ~TextStream()
    {
        if (fp_) std::fclose(fp_);
        std::free(data_);
    }
    // A copy would close the same stream and free the same buffer a second time.
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    std::FILE* File() { return fp_; }
    std::string Text()
    {
        // The buffer's address and size are valid only after a flush or a close, so both are read
        // after it. A later write may move the buffer, which is why the text is returned as a
        // copy.
        std::fflush(fp_);
        return std::string(data_, size_);
    }

private:
    // These two stand before fp_, since members are initialised in the order of their declaration.
    // The other way round, their defaults would overwrite whatever open_memstream had stored.
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* fp_;
};

// Sets the process's time zone for one test and puts the old one back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied before the variable is set, because setenv may invalidate the string that getenv
        // returned.
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read, and localtime_r need not look at the variable
        // again, so the change is announced here and once more when it is undone.
        tzset();
    }
    ~TimeZoneScope()
    {
        // A variable that did not exist before is removed again and not left behind with a value.
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// Frames the header above and below and also closes each tool entry.
const std::string kRule = "----------------------------------------------\n";

// 2009-02-13 23:31:30 UTC.
constexpr std::time_t kFixedTime = 1234567890;

TEST(ToolLibrary, MetricAndInchHeadersAtAFixedTime)
{
    TimeZoneScope utc("UTC0");
    TextStream metric;
    // The second argument picks the units: 1 writes metric, 0 inches. The wide-character name must
    // come out as UTF-8, so the accented letter becomes the two bytes c3 a9.
    ASSERT_EQ(TOOLWriteLibraryHeaderAt(metric.File(), 1, L"Kestrova \u00e9", kFixedTime), KRT_OK);
    EXPECT_EQ(metric.Text(), kRule +
                                 "  Ostravelin Mill Tool Library file \n"
                                 "  Created: Kestrova \xc3\xa9\n"
                                 "  Date:    Fri Feb 13 23:31:30 2009\n"
                                 "  Units:   Metric (mm)\n" +
                                 kRule + "\n");
    TextStream inch;
    // Twenty days after 13 February 2009 is 5 March. A day of one digit is padded with a space, so
    // the date keeps its width.
    ASSERT_EQ(TOOLWriteLibraryHeaderAt(inch.File(), 0, L"", kFixedTime + 86400 * 20), KRT_OK);
    EXPECT_EQ(inch.Text(), kRule +
                               "  Ostravelin Mill Tool Library file \n"
                               "  Created: \n"
                               "  Date:    Thu Mar  5 23:31:30 2009\n"
                               "  Units:   English (inches)\n" +
                               kRule + "\n");
}

TEST(ToolLibrary, HeaderIsDatedInLocalTime)
{
    // In a TZ string the sign counts westward, so -2 is two hours ahead of UTC. 23:31:30 on Friday
    // becomes 01:31:30 on Saturday, which shifts the weekday and the day as well as the hour.
    TimeZoneScope east("XST-2");
    TextStream text;
    ASSERT_EQ(TOOLWriteLibraryHeaderAt(text.File(), 1, L"x", kFixedTime), KRT_OK);
    EXPECT_NE(text.Text().find("  Date:    Sat Feb 14 01:31:30 2009\n"), std::string::npos);
    // Dated now, the header carries this year.
    TextStream now;
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(TOOLWriteLibraryHeader(now.File(), 1, L"x"), KRT_OK);
    std::tm local{};
    localtime_r(&before, &local);
    // Searching for the year together with the line that follows ties the match to the end of the
    // date; tm_year counts from 1900.
    EXPECT_NE(now.Text().find(std::to_string(1900 + local.tm_year) + "\n  Units:"), std::string::npos);
}

TEST(ToolLibrary, TaperedBullEntry)
{
    CutterArgs args;
    args.name = L"Bull 10 \u4e2d";
    args.corner = 2;
    args.taper = 10;
    args.tip = 118;
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    // The type has to be the tapered one for this test to mean anything: its entry still says
    // plain Bull, and the taper shows only in the angle line.
    ASSERT_EQ(tool.t->type, TOOL_TAPER_BULL);
    // These fields are set on the finished cutter, not through the arguments; left alone they are
    // written as 0 and as an empty material, as the next test shows.
    tool.t->toolNumber = 12;
    tool.t->flutes = 4;
    std::wcscpy(tool.t->material, L"Carbide");
    TextStream text;
    ASSERT_EQ(TOOLWriteLibraryEntry(text.File(), tool.t), KRT_OK);
    // Lengths and angles are written with six decimals, counts without any, and the Chinese
    // character as its three UTF-8 bytes.
    EXPECT_EQ(text.Text(), "Milling Tool\n"
                           "{\n"
                           " NAME:  Bull 10 \xe4\xb8\xad\n"
                           " TYPE:  Bull\n"
                           " DIAMETER:  10.000000\n"
                           " CORNER RADIUS:  2.000000\n"
                           " TAPER ANGLE:  10.000000\n"
                           " TIP ANGLE:  118.000000\n"
                           " FLUTE LENGTH:  30.000000\n"
                           " TOTAL LENGTH:  50.000000\n"
                           " TOOL NUMBER:  12\n"
                           " DIRECTION:  CW\n"
                           " NUMBER OF FLUTES:  4\n"
                           " MATERIAL:  Carbide\n"
                           "}\n\n" +
                               kRule);
}

TEST(ToolLibrary, NeckedFlatEntryHasNoTypeLine)
{
    CutterArgs args;
    args.name = L"N";
    args.type = TOOL_NECKED_FLAT;
    // Zero turns the direction line into CCW; the default in the test above gives CW.
    args.clockwise = 0;
    args.diameter = 6.35;
    // The neck appears nowhere in the expected text, so an entry alone does not describe this
    // cutter completely.
    args.neck = 5;
    args.flute = 12.7;
    args.total = 38.1;
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    TextStream text;
    ASSERT_EQ(TOOLWriteLibraryEntry(text.File(), tool.t), KRT_OK);
    EXPECT_EQ(text.Text(), "Milling Tool\n"
                           "{\n"
                           " NAME:  N\n"
                           " DIAMETER:  6.350000\n"
                           " CORNER RADIUS:  0.000000\n"
                           " TAPER ANGLE:  0.000000\n"
                           " TIP ANGLE:  0.000000\n"
                           " FLUTE LENGTH:  12.700000\n"
                           " TOTAL LENGTH:  38.100000\n"
                           " TOOL NUMBER:  0\n"
                           " DIRECTION:  CCW\n"
                           " NUMBER OF FLUTES:  0\n"
                           " MATERIAL:  \n"
                           "}\n\n" +
                               kRule);
}

TEST(ToolLibrary, FailedWritesAndMissingArguments)
{
    OwnedTool tool;
    ASSERT_EQ(createTool(CutterArgs{}, &tool.t), KRT_OK);
    // A stream open only for reading takes no text.
    std::FILE* readOnly = std::fopen("/dev/null", "r");
    // Without this stop a failed open would pass a null stream on, which is refused with a
    // different status.
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(TOOLWriteLibraryEntry(readOnly, tool.t), KRT_ERR_WRITE_TEXT);
    EXPECT_EQ(TOOLWriteLibraryHeader(readOnly, 1, L"x"), KRT_ERR_WRITE_TEXT);
    std::fclose(readOnly);
    // A full device refuses the text when it is flushed.
    if (std::FILE* full = std::fopen("/dev/full", "w")) {
        // A short text fits into the stream's buffer, so the separate writes can succeed and the
        // error appears only at the flush. The writer has to flush and report it. Where the device
        // does not exist the check is skipped.
        EXPECT_EQ(TOOLWriteLibraryEntry(full, tool.t), KRT_ERR_WRITE_TEXT);
        std::fclose(full);
    }
    TextStream text;
    EXPECT_EQ(TOOLWriteLibraryEntry(text.File(), nullptr), KRT_ERR_ARG);
    EXPECT_EQ(TOOLWriteLibraryEntry(nullptr, tool.t), KRT_ERR_ARG);
    EXPECT_EQ(TOOLWriteLibraryHeader(nullptr, 1, L"x"), KRT_ERR_ARG);
    // The only call that got this stream had no cutter, so the arguments are checked before the
    // first line is written.
    EXPECT_TRUE(text.Text().empty());
}

} // namespace
