// The welcome window, driven by script lines: its start-up box and the flag
// the plug-in saves, the banner on its picture button, and the documents and
// addresses its buttons open (printed as `open:` and `help:` lines: no
// desktop under the tests). The plug-in has no folder of its own here (no
// host loaded it), so its documents are looked up in the current folder,
// which each test makes a fresh one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MFCExtensions/CEvaluationDialog.h"
#include "framework/PlugInEnvironment.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "registry_folder.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

namespace {

namespace fs = std::filesystem;
using snap_test::Png;

constexpr wchar_t kSettingsKey[] = L"Software\\Kestrova Test\\Welcome";

class WelcomeWindow : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        if (desktop != nullptr) m_desktop = desktop;
        unsetenv("XDG_CURRENT_DESKTOP");
        char pattern[] = "/tmp/kestrova_welcome_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_previousFolder = fs::current_path();
        fs::current_path(m_folder);
        CKestrovaCmdHandler::ReleaseInstance();
    }
    void TearDown() override
    {
        if (m_dialog != nullptr && ::IsWindow(m_window)) m_dialog->DestroyWindow();
        ScriptRunToQuiescence();
        CKestrovaCmdHandler::ReleaseInstance();
        fs::current_path(m_previousFolder);
        fs::remove_all(m_folder);
        if (!m_desktop.empty()) setenv("XDG_CURRENT_DESKTOP", m_desktop.c_str(), 1);
        ScriptLinesTest::TearDown();
    }
    // Opens the window as the plug-in does: modeless, no parent, centred, shown.
    void Open()
    {
        m_dialog = new CEvaluationDialog;
        ASSERT_TRUE(m_dialog->Create(IDD_EVALUATION));
        m_window = m_dialog->GetSafeHwnd();
        m_dialog->CenterWindow();
        m_dialog->ShowWindow(SW_SHOW);
        ScriptRunToQuiescence();
    }
    // Runs the lines; what they printed on standard output.
    std::string Run(std::initializer_list<const wchar_t*> texts)
    {
        testing::internal::CaptureStdout();
        for (const wchar_t* text : texts) {
            ScriptLine line;
            std::wstring reason;
            EXPECT_TRUE(ScriptSplitLine(text, &line.words, &reason));
            EXPECT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
            ScriptRunToQuiescence();
        }
        return testing::internal::GetCapturedStdout();
    }
    void MakeFile(const std::string& relative)
    {
        fs::create_directories((fs::path(m_folder) / relative).parent_path());
        std::ofstream(fs::path(m_folder) / relative) << "document";
    }
    bool Checked() const { return ::IsDlgButtonChecked(m_window, IDC_EVAL_DO_NOT_SHOW) == BST_CHECKED; }
    // Loads the settings as the plug-in does at load; the start-up flag.
    static int Load()
    {
        CKestrovaCmdHandler::GetInstance()->LoadSettings(kSettingsKey);
        return CKestrovaCmdHandler::GetInstance()->gettingStarted;
    }
    // The stored "GettingStartedKES" value; -1 when it cannot be read as a DWORD.
    static long Stored()
    {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(kSettingsKey) + L"\\Settings";
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
        DWORD type = 0, value = 0, size = sizeof value;
        const LSTATUS status =
            RegQueryValueExW(key, L"GettingStartedKES", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
    }
    // Saves them as the plug-in does at unload and forgets the handler.
    static void Unload()
    {
        EXPECT_TRUE(CKestrovaCmdHandler::GetInstance()->SaveSettings());
        CKestrovaCmdHandler::ReleaseInstance();
    }

    kestrova_test::RegistryFolder m_registry;
    std::string m_folder, m_desktop;
    fs::path m_previousFolder;
    CEvaluationDialog* m_dialog = nullptr;
    HWND m_window = nullptr;
};

TEST_F(WelcomeWindow, TheBoxFollowsTheStartUpFlagThroughUnloadAndLoad)
{
    // Stored 0: the window shows at load with the box clear; ticking it and unloading stores 1.
    EXPECT_EQ(Load(), 1) << "no stored value: the window is not shown";
    CKestrovaCmdHandler::GetInstance()->gettingStarted = 0;
    Unload();
    ASSERT_EQ(Load(), 0);
    Open();
    EXPECT_FALSE(Checked());
    Run({L"click 6035"});
    EXPECT_TRUE(Checked());
    EXPECT_EQ(CKestrovaCmdHandler::GetInstance()->gettingStarted, 1);
    Run({L"close"});
    EXPECT_FALSE(::IsWindow(m_window)) << "closing destroys the window, and the object with it";
    Unload();
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Load(), 1);

    // Opened again while the flag is 1: the box is ticked; two clicks leave the flag as it was.
    Open();
    EXPECT_TRUE(Checked());
    Run({L"click 6035", L"click 6035"});
    EXPECT_TRUE(Checked());
    EXPECT_EQ(CKestrovaCmdHandler::GetInstance()->gettingStarted, 1);
    Run({L"click 6035"});
    EXPECT_FALSE(Checked());
    Run({L"key escape"});
    EXPECT_FALSE(::IsWindow(m_window));
    Unload();
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Load(), 0);
}

TEST_F(WelcomeWindow, TheBannerShowsWithItsGreyCornersSeeThrough)
{
    Load();
    Open();
    Png png;
    ASSERT_TRUE(snap_test::Snap(L"6037", "welcome_banner", &png));
    ASSERT_GE(png.width, 433);
    ASSERT_GE(png.height, 69);
    const int left = (png.width - 433) / 2, top = (png.height - 69) / 2;
    CBitmap banner;
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        ASSERT_TRUE(banner.LoadBitmap(IDB_WELCOME));
    }
    DIBSECTION section{};
    ASSERT_EQ(banner.GetObject(sizeof section, &section), static_cast<int>(sizeof section));
    const auto bannerAt = [&](int x, int y) {
        const BYTE* p = static_cast<const BYTE*>(section.dsBm.bmBits) +
                        static_cast<size_t>(section.dsBm.bmHeight - 1 - y) * section.dsBm.bmWidthBytes + 3 * x;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    const std::vector<int> face = snap_test::Rgb(GetSysColor(COLOR_BTNFACE));
    struct Probe {
        int x, y;
        bool seeThrough;
    };
    const Probe probes[] = {{1, 1, true}, {431, 67, true}, {100, 4, false}, {216, 34, false}, {10, 12, false}};
    for (const Probe& p : probes) {
        ASSERT_EQ(bannerAt(p.x, p.y) == std::vector<int>({192, 192, 192}), p.seeThrough);
        EXPECT_EQ(png.At(left + p.x, top + p.y), p.seeThrough ? face : bannerAt(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(WelcomeWindow, DocumentsOpenOnlyWhenPresentAndAddressesOnlyOfTheirKind)
{
    Load();
    Open();
    // Nothing present: the document buttons open nothing.
    EXPECT_EQ(Run({L"click 6030", L"click 6031", L"click \"On-Line Help\""}), "");
    // The addresses of the resources.
    EXPECT_EQ(Run({L"click 6033", L"click 6034"}),
              "open: https://www.kestrova.example/\nopen: mailto:support@kestrova.example\n");

    MakeFile("FeaturePresentation/KestrovaFeaturePresentation.htm");
    MakeFile("Tutorials/KestrovaGSG.pdf");
    MakeFile("Help/Kestrova.chm");
    // The help file's path as the environment gives it: the plug-in folder (none here), then Help/.
    EXPECT_STREQ(CPlugInEnvironment::GetInstance()->GetHelpFilePath().GetString(), L"Help/Kestrova.chm");
    const std::string help = "Help/Kestrova.chm";
    EXPECT_EQ(Run({L"click 6030", L"click 6031", L"click 6032"}),
              "open: " + m_folder + "/FeaturePresentation/KestrovaFeaturePresentation.htm\nopen: " + m_folder +
                  "/Tutorials/KestrovaGSG.pdf\nhelp: " + help + " topic\n");

    // Strings that hold addresses of other kinds open nothing.
    struct Case {
        const wchar_t* web;
        const wchar_t* mail;
        std::string printed;
    };
    const Case cases[] = {
        {L"file:///etc/passwd", L"ftp://kestrova.example/support", ""},
        {L"http://www.kestrova.example/", L"https://www.kestrova.example/", ""},
        {L"mailto:support@kestrova.example", L"support@kestrova.example", ""},
        {L"https://", L"mailto:", ""},
        {L"HTTPS://www.kestrova.example/", L"MAILTO:help@kestrova.example",
         "open: HTTPS://www.kestrova.example/\nopen: MAILTO:help@kestrova.example\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.web).size());
        const ResourceString strings[] = {{62103, c.web}, {62627, c.mail}};
        const ResourceModule module{strings, 2};
        HINSTANCE previous = nullptr;
        {
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            previous = AfxGetResourceHandle();
            AfxSetResourceHandle(&module);
        }
        EXPECT_EQ(Run({L"click 6033", L"click 6034"}), c.printed);
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxSetResourceHandle(previous);
    }
}

} // namespace
