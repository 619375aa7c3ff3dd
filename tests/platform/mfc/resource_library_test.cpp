// Language libraries loaded as resource modules: the look-ups of the plug-in's module state search the library,
// then the plug-in's own resources; a missing file is silent, a malformed one refused with its line on standard
// error; loads are counted and the last FreeLibrary frees.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/resource_library.h"
#include "platform/win32/menu.h"
#include "resources/string_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path golden = KESTROVA_TEST_DATA "/language/KestrovaResourceDEU.dll";

class ResourceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestrova-language-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        AfxGetStaticModuleState()->m_hCurrentResourceHandle = KestrovaResources();
        AfxGetAppModuleState()->m_hCurrentResourceHandle = KestrovaResources();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
        return (m_folder / name).wstring();
    }
    std::wstring CopyGolden(const std::string& name)
    {
        fs::copy_file(golden, m_folder / name);
        return (m_folder / name).wstring();
    }
    // Loads `path`, and what it printed on standard error.
    HMODULE Load(const std::wstring& path, std::string& errors)
    {
        testing::internal::CaptureStderr();
        HMODULE module = LoadLibraryW(path.c_str());
        errors = testing::internal::GetCapturedStderr();
        return module;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(ResourceLibraryTest, LookUpsOfThePluginStateSearchTheLibraryThenThePluginsOwn)
{
    std::string errors;
    HMODULE library = Load(CopyGolden("KestrovaResourceDEU.dll"), errors);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(errors, "");
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxSetResourceHandle(library);
    }

    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Strings and the tool tips after their '\n': the library's where it has them, ours where it has not.
    CString text;
    ASSERT_TRUE(text.LoadString(33001));
    EXPECT_EQ(std::wstring(text.GetString()), L"Arbeitsbereich einrichten \n Projekt einrichten");
    EXPECT_STREQ(AfxFindString(33002), L"Nach Rhino exportieren \n Exportieren");
    ASSERT_NE(FindResourceString(KestrovaResources(), 62647), nullptr);
    EXPECT_STREQ(AfxFindString(62647), FindResourceString(KestrovaResources(), 62647));
    // Its menu, template, tool bar and bitmap before ours; ours for what it lacks.
    EXPECT_EQ(AfxFindResourceHandleForMenu(6000), library);
    const ResourceMenu* menu = FindResourceMenu(library, 6000);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->items[0].text, L"&Kestrova");
    const DialogTemplate* progress = AfxFindDialogTemplate(6011);
    ASSERT_NE(progress, nullptr);
    EXPECT_STREQ(progress->caption, L"Verarbeitung...");
    EXPECT_EQ(AfxFindDialogTemplate(504), FindResourceDialog(KestrovaResources(), 504));
    ASSERT_NE(AfxFindResourceToolBar(599), nullptr);
    EXPECT_EQ(AfxFindResourceToolBar(599), FindResourceToolBar(library, 599));
    EXPECT_EQ(AfxFindResourceToolBar(588), FindResourceToolBar(KestrovaResources(), 588));
    ASSERT_NE(AfxFindResourceBitmap(137), nullptr);
    EXPECT_EQ(AfxFindResourceBitmap(137)->size, 78u);
    EXPECT_EQ(AfxFindResourceBitmap(596), FindResourceBitmap(KestrovaResources(), 596));

    // The host's module state keeps the plug-in's own resources.
    {
        AFX_MANAGE_STATE(AfxGetAppModuleState());
        EXPECT_STREQ(AfxFindString(33001), FindResourceString(KestrovaResources(), 33001));
    }
    EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(ResourceLibraryTest, MissingFileIsSilent)
{
    std::string errors;
    for (const std::wstring& path : {(m_folder / "KestrovaResourceDEU.dll").wstring(),
                                     (m_folder / "nothing" / "KestrovaResourceDEU.dll").wstring(), std::wstring()}) {
        EXPECT_EQ(Load(path, errors), nullptr);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(ResourceLibraryTest, MalformedOrUnreadableFileRefusedOnStandardError)
{
    const std::string path = (m_folder / "KestrovaResourceFRA.dll").string();
    std::string errors;
    EXPECT_EQ(Load(Write("KestrovaResourceFRA.dll",
                         "KESTROVA LANGUAGE LIBRARY 1\nstring 1 \"a\"\nmenu 5\nitem 2 \"b\"\nend\nstring 1 \"c\"\n"),
                   errors),
              nullptr);
    EXPECT_EQ(errors, path + ":6: a second string 1\n");
    // A folder of that name is no library either, and says why.
    fs::create_directory(m_folder / "KestrovaResourceITA.dll");
    EXPECT_EQ(Load((m_folder / "KestrovaResourceITA.dll").wstring(), errors), nullptr);
    EXPECT_EQ(errors.rfind((m_folder / "KestrovaResourceITA.dll").string() + ": cannot be read (", 0), 0u) << errors;
}

TEST_F(ResourceLibraryTest, LoadsAreCountedAndTheLastFreeLetsTheStatesGo)
{
    std::string errors;
    const std::wstring path = CopyGolden("KestrovaResourceDEU.dll");
    HMODULE first = Load(path, errors);
    ASSERT_NE(first, nullptr);
    // The same file under another spelling of its path is the same library, not read again.
    EXPECT_EQ(Load((m_folder / "." / "KestrovaResourceDEU.dll").wstring(), errors), first);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxSetResourceHandle(first);
    }
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(AfxGetStaticModuleState()->m_hCurrentResourceHandle, first); // one load still holds it
    EXPECT_TRUE(FreeLibrary(first));
    // Freed: the state that used it is back on the plug-in's own resources, and the handle is no longer known.
    EXPECT_EQ(AfxGetStaticModuleState()->m_hCurrentResourceHandle, KestrovaResources());
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(KestrovaResources()));
    EXPECT_FALSE(FreeLibrary(nullptr));
    // Loaded again after the free: read afresh.
    HMODULE again = Load(path, errors);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(FindResourceString(again, 1), L"Projekte");
    EXPECT_TRUE(FreeLibrary(again));
}
