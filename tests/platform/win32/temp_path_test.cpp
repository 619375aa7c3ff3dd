// The folder for temporary files, from TMPDIR or the system's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/windows.h"

namespace {

// Sets TMPDIR (or removes it for null) for the life of the object.
class TmpDir {
public:
    explicit TmpDir(const char* value)
    {
        if (const char* old = std::getenv("TMPDIR")) m_old = old, m_had = true;
        if (value != nullptr)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    ~TmpDir()
    {
        if (m_had)
            setenv("TMPDIR", m_old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(TempPath, TmpDirElseTheSystemFolderAlwaysWithASeparator)
{
    struct Case {
        const char* tmpdir;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {nullptr, L"/tmp/"},
        {"", L"/tmp/"},
        {"/var/scratch", L"/var/scratch/"},
        {"/var/scratch/", L"/var/scratch/"},
        // A relative folder would move with the working folder.
        {"scratch", L"/tmp/"},
        {"/data/\xc3\xa9t\xc3\xa9", L"/data/\u00e9t\u00e9/"},
        // Not UTF-8: the system's folder, never a mangled name.
        {"/data/\xff", L"/tmp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir != nullptr ? c.tmpdir : "(unset)");
        TmpDir tmpdir(c.tmpdir);
        wchar_t buffer[64];
        const DWORD length = GetTempPathW(64, buffer);
        EXPECT_STREQ(buffer, c.folder);
        EXPECT_EQ(length, std::wcslen(c.folder));
    }
}

TEST(TempPath, ABufferTooSmallIsLeftAloneAndToldTheSizeItNeeds)
{
    TmpDir tmpdir("/var/scratch");
    const std::wstring folder = L"/var/scratch/";
    const DWORD needed = static_cast<DWORD>(folder.size() + 1);
    struct Case {
        DWORD length;
        DWORD result;
        bool written;
    };
    const Case cases[] = {
        {0, needed, false},
        {needed - 1, needed, false}, // room for the text but not its terminator
        {needed, needed - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        wchar_t buffer[32];
        std::wmemset(buffer, L'#', 32);
        EXPECT_EQ(GetTempPathW(c.length, buffer), c.result);
        if (c.written)
            EXPECT_EQ(std::wstring(buffer), folder);
        else
            EXPECT_EQ(buffer[0], L'#');
    }
    EXPECT_EQ(GetTempPathW(0, nullptr), needed);
    EXPECT_EQ(GetTempPathW(8, nullptr), 0u);
}

} // namespace
