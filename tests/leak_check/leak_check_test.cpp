// The leak checker, run as the suite runs every test process (its environment, a display), still reports a leak of
// ours in a program that draws, and reports nothing of the OpenGL driver's set-up, whether or not this processor
// makes the driver keep blocks: a library closed with blocks in its globals stands in for the driver.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

struct ProbeRun {
    int status = -1; // the exit status, or -1 when the probe did not exit by itself
    std::string output;
};

ProbeRun runProbe(const std::string& arguments)
{
    ProbeRun run;
    FILE* pipe = popen((std::string(KESTROVA_LEAK_PROBE) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int wait = pclose(pipe);
    if (WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
    return run;
}

bool says(const ProbeRun& run, const std::string& text)
{
    return run.output.find(text) != std::string::npos;
}

class LeakCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // The suite always runs under a display: without one this test would prove nothing.
        ASSERT_TRUE(display != nullptr && *display != '\0') << "run under xvfb-run -a, as scripts/test does";
    }
};

TEST_F(LeakCheck, AProgramThatOnlyDrawsEndsClean)
{
    const ProbeRun run = runProbe("display");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, "probe: drew")) << run.output;
    EXPECT_FALSE(says(run, "LeakSanitizer")) << run.output;
}

// A suppression naming realloc, our libraries or frames of no known module would hide one of these reports.
TEST_F(LeakCheck, ALeakOfOursInAProgramThatDrawsIsReportedWithItsStack)
{
    const ProbeRun run = runProbe("leak");
    EXPECT_TRUE(says(run, "probe: lost two blocks")) << run.output;
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, "ERROR: LeakSanitizer: detected memory leaks")) << run.output;
    EXPECT_TRUE(says(run, "Direct leak of 77 byte(s) in 1 object(s)")) << run.output;
    // Grown with realloc, as the driver grows its blocks: the stack starts in realloc.
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(Direct leak of 77 byte\(s\) in 1 object\(s\) allocated from:\s+#0 [^\n]*realloc)")))
        << run.output;
    EXPECT_TRUE(says(run, "in loseBlocks")) << run.output;
    // The array's storage, grown inside our string library.
    EXPECT_TRUE(says(run, "Indirect leak of")) << run.output;
    EXPECT_TRUE(says(run, "CStringArray::Add")) << run.output;
    EXPECT_TRUE(says(run, "platform/mfc/CStringArray.cpp")) << run.output;
}

TEST_F(LeakCheck, BlocksKeptInTheGlobalsOfAClosedLibraryAreNotLeaks)
{
    const ProbeRun run = runProbe(std::string("unloaded ") + KESTROVA_UNLOADED_DRIVER);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, "is still mapped")) << run.output;
    EXPECT_FALSE(says(run, "LeakSanitizer")) << run.output;
}

} // namespace
