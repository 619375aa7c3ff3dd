// Opening documents and addresses: only an existing file or an http, https or mailto address is opened, printed
// off a desktop and handed whole to xdg-open on one; anything else opens nothing and prints nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/win32/windows.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class ShellExecute : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("kestrova-shell-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "sub");
        std::ofstream(folder_ / "guide.pdf") << "guide";
        std::ofstream(folder_ / "sub" / "page.html") << "page";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(ShellExecute, OffADesktopOpensOnlyFilesAndWebAndMailAddresses)
{
    const ScopedEnv noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    const std::string guide = (folder_ / "guide.pdf").string();
    const std::wstring guideW = (folder_ / "guide.pdf").wstring();
    const std::wstring folderW = folder_.wstring();
    const std::wstring missingW = (folder_ / "missing.pdf").wstring();

    struct Case {
        const wchar_t* verb;
        std::wstring file;
        const wchar_t* parameters;
        const wchar_t* directory;
        INT_PTR refusal; // 0 when the target opens
        std::string printed;
    };
    const Case cases[] = {
        // Addresses the shell opens, printed as given.
        {nullptr, L"https://www.kestrova.example/", nullptr, nullptr, 0, "https://www.kestrova.example/"},
        {L"open", L"http://kestrova.example/a?b=c&d", nullptr, nullptr, 0, "http://kestrova.example/a?b=c&d"},
        {nullptr, L"HTTPS://kestrova.example", nullptr, nullptr, 0, "HTTPS://kestrova.example"},
        {nullptr, L"mailto:support@kestrova.example", L"", L"", 0, "mailto:support@kestrova.example"},
        // Files that exist, by whole path, inside a given directory, and with a redundant step.
        {nullptr, guideW, nullptr, nullptr, 0, guide},
        {nullptr, L"guide.pdf", nullptr, folderW.c_str(), 0, guide},
        {nullptr, L"sub/../guide.pdf", nullptr, folderW.c_str(), 0, guide},
        {nullptr, L"sub/page.html", nullptr, folderW.c_str(), 0, (folder_ / "sub" / "page.html").string()},
        // Missing files, a folder, nothing at all.
        {nullptr, missingW, nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"guide.pdf", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, folderW, nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        // Schemes other than http, https and mailto, even naming a file that exists.
        {nullptr, L"file://" + guideW, nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"ftp://kestrova.example/a", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"javascript:alert(1)", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        // Addresses without a host or recipient, or that would print more than one request.
        {nullptr, L"https://", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"https:///etc/passwd", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"mailto:", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"https://a.example/\nopen: https://b.example", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, L"https://a.example/ x", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        {nullptr, guideW + L"\n", nullptr, nullptr, ERROR_FILE_NOT_FOUND, ""},
        // Verbs other than opening, and arguments for a program, are never carried out.
        {L"print", guideW, nullptr, nullptr, SE_ERR_NOASSOC, ""},
        {L"runas", L"https://kestrova.example", nullptr, nullptr, SE_ERR_NOASSOC, ""},
        {nullptr, guideW, L"--evil", nullptr, ERROR_INVALID_PARAMETER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
        testing::internal::CaptureStdout();
        const HINSTANCE answer = ShellExecuteW(nullptr, c.verb, c.file.c_str(), c.parameters, c.directory, SW_SHOWNORMAL);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.refusal == 0) {
            EXPECT_GT(ShellExecuteResult(answer), 32);
            EXPECT_EQ(printed, "open: " + c.printed + "\n");
        } else {
            EXPECT_EQ(ShellExecuteResult(answer), c.refusal);
            EXPECT_EQ(printed, "");
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShellExecuteResult(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, SW_SHOWNORMAL)),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// On a desktop the target reaches the opener as its one argument, untouched by any shell; the opener here is a
// recording program put first on the search path.
TEST_F(ShellExecute, OnADesktopTheOpenerGetsTheTargetAsOneArgument)
{
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    const fs::path record = folder_ / "record.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string searchPath = bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", "Test");
    const ScopedEnv search("PATH", searchPath.c_str());

    const std::wstring address = L"https://kestrova.example/a;touch${IFS}injected&b=`touch${IFS}injected`";
    const std::string expected = "1|https://kestrova.example/a;touch${IFS}injected&b=`touch${IFS}injected`\n1|" +
                                 (folder_ / "guide.pdf").string() + "\n";
    testing::internal::CaptureStdout();
    EXPECT_GT(ShellExecuteResult(ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    // The two openers run one after the other so that the record keeps their order.
    std::string recorded;
    const auto waitFor = [&](std::size_t lines) {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(record);
            std::stringstream text;
            text << in.rdbuf();
            recorded = text.str();
            if (static_cast<std::size_t>(std::count(recorded.begin(), recorded.end(), '\n')) >= lines) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    waitFor(1);
    EXPECT_GT(ShellExecuteResult(ShellExecuteW(nullptr, L"open", L"guide.pdf", nullptr, folder_.wstring().c_str(),
                                               SW_SHOWNORMAL)),
              32);
    waitFor(2);
    // A refused target starts nothing on a desktop either.
    EXPECT_EQ(ShellExecuteResult(ShellExecuteW(nullptr, nullptr, L"ftp://x.example", nullptr, nullptr, SW_SHOWNORMAL)),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waitFor(2);
    EXPECT_EQ(recorded, expected);
    EXPECT_FALSE(fs::exists("injected"));
}

TEST_F(ShellExecute, OnADesktopWithoutAnOpenerNothingOpens)
{
    const fs::path empty = folder_ / "empty-bin";
    fs::create_directories(empty);
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", "Test");
    const ScopedEnv search("PATH", empty.string().c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShellExecuteResult(
                  ShellExecuteW(nullptr, nullptr, L"https://kestrova.example", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
