// Compiled help off a desktop: a request for an existing file is printed, anything else opens nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/windows.h"

namespace {

// Runs a table of context requests and a table of topic requests against one real temporary file
// and one name expected to be missing, capturing stdout around each call. Success shows twice, as
// the caller's handle returned and as one exact printed line; a refusal is a null handle and no
// output. The desktop variable is unset before the first call, because the printed line is what
// stands in for a viewer there.
TEST(HtmlHelp, AnExistingFileOpensAtTheContextOthersNothing)
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string previous = desktop != nullptr ? desktop : "";
    unsetenv("XDG_CURRENT_DESKTOP");
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kestrova-help-test.chm";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // first request.
    std::ofstream(file) << "help";
    const std::wstring present = file.wstring();
    const std::wstring absent = (std::filesystem::temp_directory_path() / "kestrova-no-such-help.chm").wstring();
    // No window is created for this value; it only has to be recognisable when it comes back as
    // the answer.
    const HWND caller = reinterpret_cast<HWND>(0x1234);

    struct Case {
        const std::wstring* file;
        UINT command;
        bool opened;
    };
    const Case cases[] = {
        {&present, HH_HELP_CONTEXT, true},
        {&absent, HH_HELP_CONTEXT, false},
        {&present, 0x0001, false}, // a command the viewer does not carry out
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const HWND answer = HtmlHelpW(caller, c.file->c_str(), c.command, 1376);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, c.opened ? caller : nullptr);
        EXPECT_EQ(printed, c.opened ? "help: " + file.string() + " context 1376\n" : "");
    }
    EXPECT_EQ(HtmlHelpW(caller, nullptr, HH_HELP_CONTEXT, 1), nullptr);

    // Topics by name, the default topic, and texts that would print a second request.
    const std::wstring broken = present + L"\nhelp: /etc/passwd";
    struct TopicCase {
        const std::wstring* file;
        const wchar_t* topic;
        std::string printed; // empty: nothing opens
    };
    const TopicCase topics[] = {
        {&present, L"intro.htm", "help: " + file.string() + " topic intro.htm\n"},
        {&present, nullptr, "help: " + file.string() + " topic\n"},
        {&present, L"", "help: " + file.string() + " topic\n"},
        {&absent, L"intro.htm", ""},
        {&present, L"intro.htm\nhelp: x topic y", ""},
        {&broken, nullptr, ""},
    };
    for (const TopicCase& c : topics) {
        testing::internal::CaptureStdout();
        // The topic's address travels as an integer: a null topic arrives as 0 and an empty text
        // as a real address, yet both print the line that ends in "topic".
        const HWND answer = HtmlHelpW(caller, c.file->c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(c.topic));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, c.printed.empty() ? nullptr : caller) << printed;
        EXPECT_EQ(printed, c.printed);
    }
    // A folder is not a help file.
    testing::internal::CaptureStdout();
    // A null topic is accepted for the file above, so this refusal comes from the path alone.
    EXPECT_EQ(HtmlHelpW(caller, std::filesystem::temp_directory_path().wstring().c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::filesystem::remove(file);
    if (!previous.empty()) setenv("XDG_CURRENT_DESKTOP", previous.c_str(), 1);
}

} // namespace
