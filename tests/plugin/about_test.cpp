// The About box: the splash picture and the product version of the plug-in's
// resource module, "Product Version 1,0,0,0" for version 1.0.0.0; a click on
// the picture or a press anywhere on the box closes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/mfc/snap_support.h"
#include "platform/win32/module_file.h"
#include "platform/win32/version_info.h"
#include "plugin/AboutDlg.h"
#include "resources/dialog_templates.h"

namespace {

// This test program's own record, to read a version other than the product's.
VERSION_RECORD(3, 1, 4, 15, VFT_APP);

// The About box, noting what it showed once it was set up.
class NotingAbout : public CAboutDlg {
public:
    BOOL OnInitDialog() override
    {
        answer = CAboutDlg::OnInitDialog();
        GetDlgItemText(IDC_ABOUT_VERSION, version);
        picture = SendDlgItemMessage(IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP) != 0;
        return answer;
    }
    BOOL answer = FALSE;
    CString version;
    bool picture = false;
};

class AboutBox : public snap_test::ScriptLinesTest {};

// "Product Version " and the product's version with commas, as the box shows it.
std::wstring ProductVersion()
{
    std::string numbers = KESTROVA_VERSION;
    std::replace(numbers.begin(), numbers.end(), '.', ',');
    return L"Product Version " + std::wstring(numbers.begin(), numbers.end());
}

} // namespace

TEST_F(AboutBox, ShowsThePictureAndTheProductVersionAndClosesOnAnyClick)
{
    EXPECT_EQ(ProductVersion(), L"Product Version 1,0,0,0"); // the version CMake gives the product
    const wchar_t* closings[] = {L"click 1326", L"mouse . down 20 20", L"mouse . down 400 10"};
    for (const wchar_t* closing : closings) {
        Add({closing});
        NotingAbout dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK) << std::wstring(closing).c_str();
        EXPECT_TRUE(lines.failures.empty());
        EXPECT_TRUE(dialog.answer);
        EXPECT_TRUE(dialog.picture);
        EXPECT_EQ(std::wstring(dialog.version.GetString()), ProductVersion());
    }
}

TEST(AboutVersion, TheTextNamesTheFourNumbersOfTheFilesRecord)
{
    wchar_t own[4096] = {};
    const DWORD n = GetModuleFileNameW(nullptr, own, 4096);
    ASSERT_TRUE(n > 0 && n < 4096);
    EXPECT_EQ(std::wstring(CAboutDlg::ProductVersionText(own).GetString()), L"Product Version 3,1,4,15");
    // No record: no text.
    EXPECT_TRUE(CAboutDlg::ProductVersionText(L"/proc/self/status").IsEmpty());
    EXPECT_TRUE(CAboutDlg::ProductVersionText(L"/nonexistent/Kestrova.rhp").IsEmpty());
}
