// The open-file dialog with its picture preview, answered by `select` and
// `file` lines: where the picture is drawn in the pane (snapped and probed),
// when the pane gives way to "Preview not available", the first selection,
// also after a folder change, the template's width and the label's place.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/PreviewFileDialog.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "project/RasterImage.h"
#include "resources/dialog_templates.h"

namespace {

namespace fs = std::filesystem;
using snap_test::Png;

constexpr int paneId = 4242; // the pane is made with id 0; the test names it to snap it
constexpr LPCWSTR pictureFilter =
    L"All Files (*.bmp;*.jpg;*.gif)| *.bmp;*.jpg;*.gif|Bitmap (*.bmp)| *.bmp|JPEG (*.jpg)| *.jpg|GIF (*.gif)| *.gif|";

std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// What a `probepreview` line found.
struct PaneState {
    bool paneShown = false;
    bool labelShown = false;
    int bpp = 0;              // of the picture the pane holds; 0 for none
    int width = 0, height = 0; // of that picture
    std::wstring labelText;
    CRect pane, label, preview; // in the system dialog's client coordinates
    int templateWidth = 0;      // the child template dialog's
};

class TestPreviewDialog;
TestPreviewDialog* openDialog = nullptr;
std::vector<PaneState> probes;

class TestPreviewDialog : public CPreviewFileDialog {
public:
    TestPreviewDialog() : CPreviewFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pictureFilter)
    {
    }
    BOOL OnInitDialog() override
    {
        CRect parent;
        GetParent()->GetWindowRect(&parent);
        parentWidthAtInit = parent.Width();
        openDialog = this;
        const BOOL result = CPreviewFileDialog::OnInitDialog();
        ::SetWindowLongPtrW(m_pPreview->GetSafeHwnd(), GWLP_ID, paneId);
        return result;
    }
    int parentWidthAtInit = 0;
};

CRect InParent(HWND window, HWND parent)
{
    CRect r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

bool ProbePreview(const ScriptLine&, std::wstring* reason)
{
    if (openDialog == nullptr || openDialog->GetSafeHwnd() == nullptr) {
        *reason = L"probepreview: no preview dialog";
        return false;
    }
    // What the user sees: the template's pending paint decides between the pane and the label.
    ::UpdateWindow(openDialog->GetSafeHwnd());
    HWND parent = ::GetParent(openDialog->GetSafeHwnd());
    HWND pane = openDialog->m_pPreview->GetSafeHwnd();
    HWND label = ::GetDlgItem(openDialog->GetSafeHwnd(), IDC_FILEOPEN_NO_PREVIEW);
    PaneState state;
    state.paneShown = ::IsWindowVisible(pane) != FALSE;
    state.labelShown = ::IsWindowVisible(label) != FALSE;
    CRasterImage* picture = openDialog->m_pPreview->GetPicture();
    state.bpp = picture != nullptr ? picture->GetBpp() : 0;
    state.width = picture != nullptr ? static_cast<int>(picture->GetWidth()) : 0;
    state.height = picture != nullptr ? static_cast<int>(picture->GetHeight()) : 0;
    wchar_t text[64] = {};
    ::GetWindowTextW(label, text, 64);
    state.labelText = text;
    state.pane = InParent(pane, parent);
    state.label = InParent(label, parent);
    state.preview = openDialog->m_PreviewRect;
    state.templateWidth = InParent(openDialog->GetSafeHwnd(), parent).Width();
    probes.push_back(state);
    return true;
}

class PreviewFileDialogTest : public snap_test::ScriptLinesTest {
protected:
    static void SetUpTestSuite() { ScriptAddVerb(L"probepreview", ProbePreview, true); }

    void SetUp() override
    {
        snap_test::ScriptLinesTest::SetUp();
        probes.clear();
        openDialog = nullptr;
        root = fs::path(::testing::TempDir()) / ("kestrova_preview_" + std::to_string(getpid()));
        fs::create_directories(root / "other");
        // Wide: red over blue; tall: green left of yellow.
        Save24("wide.bmp", 400, 200, [](int, int y) { return y < 100 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0}; });
        Save24("tall.bmp", 100, 300, [](int x, int) { return x < 50 ? RGBQUAD{0, 255, 0, 0} : RGBQUAD{0, 255, 255, 0}; });
        Save24("other/second.bmp", 40, 40, [](int, int) { return RGBQUAD{255, 0, 255, 0}; });
        // An 8-bit picture whose only colour is palette entry 3, orange.
        CRasterImage palette;
        ASSERT_TRUE(palette.Create(64, 64, 8));
        palette.SetPaletteColor(3, RGBQUAD{0, 128, 255, 0});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) palette.SetPixelIndex(x, y, 3);
        ASSERT_TRUE(palette.Save(Path("palette.bmp").c_str(), CXIMAGE_FORMAT_BMP));
        std::ofstream(root / "notes.txt") << "not a picture\n";
        std::string output;
        ASSERT_TRUE(snap_test::RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/preview_picture.py jpeg " +
                                              Path("photo.JPG") + " " + Path("photo.rgb") + " 120 90",
                                          &output))
            << output;
        fs::copy_file(root / "photo.JPG", root / "photo.jpeg");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(root, error);
        snap_test::ScriptLinesTest::TearDown();
    }

    template <typename Colour>
    void Save24(const std::string& name, int width, int height, Colour colour)
    {
        CRasterImage image;
        ASSERT_TRUE(image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24));
        // Rows are stored bottom-up: y counts from the top here.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.SetPixelColor(x, height - 1 - y, colour(x, y));
        ASSERT_TRUE(image.Save(Path(name).c_str(), CXIMAGE_FORMAT_BMP));
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    std::wstring Select(const std::string& name) const { return L"select " + W(Path(name)); }

    fs::path root;
};

TEST_F(PreviewFileDialogTest, PicturesAreFittedAndCentredWithGreyAround)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    struct Case {
        const char* file;
        // (x, y) from the pane's top-left and the colour expected there; -1 for the grey around.
        std::vector<std::vector<int>> probes;
    };
    const std::vector<int> grey = {191, 191, 191};
    // The pane is 252 square. 400 x 200: full width, 126 rows from row 63. 100 x 300: full height, 84 columns
    // from column 84.
    const Case cases[] = {
        {"wide.bmp", {{126, 30, -1}, {126, 70, 0}, {126, 180, 1}, {126, 230, -1}, {2, 126, 2}, {249, 126, 2}}},
        {"tall.bmp", {{40, 126, -1}, {90, 126, 3}, {160, 126, 4}, {215, 126, -1}, {126, 2, 5}, {126, 249, 5}}},
        {"palette.bmp", {{126, 126, 6}, {126, 2, 6}, {126, 249, 6}}},
    };
    const std::vector<std::vector<int>> colours = {{255, 0, 0},   {0, 0, 255}, {-2},         {0, 255, 0},
                                                   {255, 255, 0}, {-2},        {255, 128, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        lines = ScriptLineQueue();
        probes.clear();
        const std::string png = snap_test::TempPng("preview_pane");
        // The first selection, right after the dialog entered its folder, shows the picture.
        lines.Add(L"probepreview");
        lines.Add(Select(c.file));
        lines.Add(L"probepreview");
        lines.Add(L"snap " + std::to_wstring(paneId) + L" " + W(png));
        lines.Add(L"click 2");
        TestPreviewDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(lines.failures.empty()) << (lines.failures.empty() ? "" : std::string(lines.failures[0].begin(), lines.failures[0].end()));
        ASSERT_EQ(probes.size(), 2u);
        EXPECT_FALSE(probes[0].paneShown);
        EXPECT_TRUE(probes[0].labelShown);
        EXPECT_TRUE(probes[1].paneShown);
        EXPECT_FALSE(probes[1].labelShown);
        EXPECT_EQ(probes[1].bpp, 24); // the palette picture was converted and stays so
        EXPECT_EQ(probes[1].pane.Size(), CSize(252, 252));
        EXPECT_EQ(probes[1].pane, probes[1].preview);
        Png picture;
        ASSERT_TRUE(snap_test::ReadPng(png, &picture));
        std::remove(png.c_str());
        ASSERT_EQ(picture.width, 252);
        ASSERT_EQ(picture.height, 252);
        for (const std::vector<int>& p : c.probes) {
            const std::vector<int> expected = p[2] < 0 ? grey : colours[static_cast<std::size_t>(p[2])];
            const std::vector<int> found = picture.At(p[0], p[1]);
            if (expected.size() == 1) {
                EXPECT_NE(found, grey) << "at " << p[0] << ", " << p[1]; // the picture, whatever its colour
            } else {
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(found[k], expected[k], 2) << "at " << p[0] << ", " << p[1];
            }
        }
    }
}

TEST_F(PreviewFileDialogTest, OnlyNamesEndingInAPictureExtensionAreLoadedAsPictures)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    struct Case {
        const char* file;
        bool shown;
    };
    const Case cases[] = {{"photo.JPG", true}, {"photo.jpeg", false}, {"notes.txt", false}, {"missing.bmp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        lines = ScriptLineQueue();
        probes.clear();
        lines.Add(Select("tall.bmp"));
        lines.Add(Select(c.file));
        lines.Add(L"probepreview");
        lines.Add(L"click 2");
        TestPreviewDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(lines.failures.empty());
        ASSERT_EQ(probes.size(), 1u);
        const PaneState& state = probes[0];
        EXPECT_EQ(state.paneShown, c.shown);
        EXPECT_EQ(state.labelShown, !c.shown);
        if (!c.shown) {
            // The label keeps its size, centred across the pane at half its height.
            EXPECT_EQ(state.label.left, state.preview.left + (250 - state.label.Width()) / 2);
            EXPECT_EQ(state.label.top, state.preview.top + 125);
            EXPECT_GT(state.label.Width(), 0);
            EXPECT_EQ(state.labelText, L"Preview not available");
        }
    }
}

TEST_F(PreviewFileDialogTest, EverySelectionShowsItsPictureAlsoTheFirstAfterAFolderChange)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    // The second file lies in another folder: its selection changes the folder first.
    Add({Select("wide.bmp").c_str(), L"probepreview", Select("other/second.bmp").c_str(), L"probepreview",
         Select("notes.txt").c_str(), L"probepreview", (L"file " + W(Path("tall.bmp"))).c_str()});
    TestPreviewDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty());
    ASSERT_EQ(probes.size(), 3u);
    const struct {
        bool shown;
        int width, height;
    } expected[] = {{true, 400, 200}, {true, 40, 40}, {false, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probes[i].paneShown, expected[i].shown);
        EXPECT_EQ(probes[i].labelShown, !expected[i].shown);
        EXPECT_EQ(probes[i].width, expected[i].width);
        EXPECT_EQ(probes[i].height, expected[i].height);
    }
    EXPECT_EQ(std::wstring(dialog.GetPathName()), W(Path("tall.bmp")));
    EXPECT_EQ(std::wstring(dialog.GetFileName()), L"tall.bmp");
    // The system dialog ran on the whole record and the answer came back into it.
    EXPECT_EQ(dialog.m_ofn.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(dialog.m_ofn.nFileOffset, Path("tall.bmp").size() - 8);
}

TEST_F(PreviewFileDialogTest, TheTemplateGrowsToTheParentsWidthPlus256AndCancelGivesIdCancel)
{
    Add({L"probepreview", L"click 2"});
    TestPreviewDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(lines.failures.empty());
    ASSERT_EQ(probes.size(), 1u);
    ASSERT_GT(dialog.parentWidthAtInit, 0);
    EXPECT_EQ(probes[0].templateWidth, dialog.parentWidthAtInit + 256);
    EXPECT_EQ(probes[0].preview.Size(), CSize(252, 252));
    // Nothing selected yet: no picture, the label instead.
    EXPECT_FALSE(probes[0].paneShown);
    EXPECT_TRUE(probes[0].labelShown);
    EXPECT_STREQ(dialog.m_ofn.lpstrFile, L"");
}

} // namespace
