// The user's locale from LANG, its abbreviated language name, and splitting paths into their parts.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/win32/windows.h"

namespace {

// Sets LANG (or removes it for null) for the life of the object.
class Lang {
public:
    explicit Lang(const char* value)
    {
        // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("LANG")) m_old = old, m_had = true;
        if (value != nullptr)
            setenv("LANG", value, 1);
        else
            unsetenv("LANG");
    }
    ~Lang()
    {
        if (m_had)
            setenv("LANG", m_old.c_str(), 1);
        else
            unsetenv("LANG");
    }

private:
    std::string m_old;
    // Tells a LANG that was set but empty from one that was not set, so the destructor restores
    // either state.
    bool m_had = false;
};

// Language and region are looked up together, then the language alone, then US English: de_AT has
// its own 0x0C07, de_LU falls back to 0x0407, xx_YY to 0x0409. An encoding after the dot or a
// modifier after the @ plays no part.
TEST(Locale, LangGivesTheLocaleAndItsThreeLetterName)
{
    struct Case {
        const char* lang;
        LCID id;
        const wchar_t* name;
    };
    const Case cases[] = {
        {nullptr, 0x0409, L"ENU"},
        {"C", 0x0409, L"ENU"},
        {"POSIX", 0x0409, L"ENU"},
        {"de_DE.UTF-8", 0x0407, L"DEU"},
        {"de_AT", 0x0C07, L"DEA"},
        {"de_LU.UTF-8", 0x0407, L"DEU"},
        {"fr_CA.UTF-8@x", 0x0C0C, L"FRC"},
        {"en_GB.ISO-8859-1", 0x0809, L"ENG"},
        {"ja", 0x0411, L"JPN"},
        {"xx_YY.UTF-8", 0x0409, L"ENU"},
        {"", 0x0409, L"ENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang != nullptr ? c.lang : "(unset)");
        Lang lang(c.lang);
        const LCID id = GetUserDefaultLCID();
        EXPECT_EQ(id, c.id);
        // Filled with question marks, so the comparison also proves that a terminator was written.
        wchar_t name[4] = {L'?', L'?', L'?', L'?'};
        EXPECT_EQ(GetLocaleInfoW(id, LOCALE_SABBREVLANGNAME, name, 4), 4);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(Locale, TheNameFitsItsBufferOrNothingIsCopied)
{
    wchar_t name[4] = {L'x', L'x', L'x', L'x'};
    // A size of 0 asks for the room needed: three letters and the terminator.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
    // Three characters would hold the letters but not the terminator, so the call gives 0 and
    // leaves the buffer as it was.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SABBREVLANGNAME, name, 3), 0);
    EXPECT_EQ(name[0], L'x');
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SABBREVLANGNAME, name, -1), 0);
    EXPECT_EQ(GetLocaleInfoW(0x9999, LOCALE_SABBREVLANGNAME, name, 4), 0);
    EXPECT_EQ(GetLocaleInfoW(0x0407, 0x0002, name, 4), 0);
}

TEST(SplitPath, PartsOfAPath)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* directory;
        const wchar_t* name;
        const wchar_t* extension;
    };
    // The directory keeps its closing separator, and the extension starts at the last dot after
    // it: "name.tar.gz" gives ".gz", while the dot in "dir.d/file" does not count.
    const Case cases[] = {
        {L"/opt/kestrova/Kestrova.rhp", L"", L"/opt/kestrova/", L"Kestrova", L".rhp"},
        {L"/opt/kestrova/", L"", L"/opt/kestrova/", L"", L""},
        {L"C:\\Program Files\\Kestrova\\", L"C:", L"\\Program Files\\Kestrova\\", L"", L""},
        {L"c:name.tar.gz", L"c:", L"", L"name.tar", L".gz"},
        {L"dir.d/file", L"", L"dir.d/", L"file", L""},
        {L"/mixed\\seps/x.y", L"", L"/mixed\\seps/", L"x", L".y"},
        {L".hidden", L"", L"", L"", L".hidden"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path).size());
        wchar_t drive[3], directory[64], name[64], extension[64];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, 3, directory, 64, name, 64, extension, 64), 0);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(directory, c.directory);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(extension, c.extension);
    }
    // Parts not asked for are left out.
    wchar_t directory[64];
    ASSERT_EQ(_wsplitpath_s(L"/a/b.c", nullptr, 0, directory, 64, nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(directory, L"/a/");
}

TEST(SplitPath, APartThatDoesNotFitEmptiesEveryBuffer)
{
    // Non-empty at the start, so that an empty buffer afterwards shows the call cleared it.
    wchar_t drive[3] = L"x", directory[8] = L"x", name[8] = L"x", extension[8] = L"x";
    // "/a/b/c/d/" needs ten characters with the terminator.
    EXPECT_EQ(_wsplitpath_s(L"/a/b/c/d/e.f", drive, 3, directory, 8, name, 8, extension, 8), ERANGE);
    for (const wchar_t* part : {drive, directory, name, extension}) EXPECT_STREQ(part, L"");
    // Exactly fitting is fine.
    EXPECT_EQ(_wsplitpath_s(L"/a/b/c/e.fgh", drive, 3, directory, 8, name, 8, extension, 5), 0);
    // Seven characters and the terminator fill all 8; the extension's four and its terminator fill
    // the 5 allowed.
    EXPECT_STREQ(directory, L"/a/b/c/");
    EXPECT_STREQ(extension, L".fgh");
    EXPECT_EQ(_wsplitpath_s(nullptr, drive, 3, directory, 8, name, 8, extension, 8), EINVAL);
    // A null buffer is accepted only with size 0; here it claims room for 3.
    EXPECT_EQ(_wsplitpath_s(L"/a", nullptr, 3, directory, 8, name, 8, extension, 8), EINVAL);
    // The fitting call had left "/a/b/c/" here, so invalid arguments empty the buffers too.
    EXPECT_STREQ(directory, L"");
}

} // namespace
