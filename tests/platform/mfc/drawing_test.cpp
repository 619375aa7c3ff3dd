// Drawing through CDC into a window's picture, checked against numpy and
// Pillow references (tests/tools/gdi_reference.py) on `snap` pictures.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/win32/wide_text.h"

namespace {

using snap_test::RunCommand;

// Draws small scenes through CDC into a fresh white window each, snaps the window to a PNG and
// leaves it to a Python script to judge all the pictures in one run. A case's name ties the two
// sides together: it names the PNG and is the key under which the script's verdict is looked up. A
// second test measures strings with GetTextExtent and compares them, in order, with the sizes the
// same script prints for a list of fonts and texts. In both tests the files must be complete
// before the script starts.
constexpr int sceneSize = 240;

// A white 240 x 240 top-level window, painted, that a case draws into.
class Scene {
public:
    Scene()
    {
        // The class background is a system colour index plus one, the Win32 form that keeps index
        // 0 apart from a null brush. A popup without border or caption makes the client area the
        // whole 240 x 240 window. The title is what the snap line later finds the window by.
        m_window.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                          L"Drawing scene", WS_POPUP | WS_VISIBLE, 0, 0, sceneSize, sceneSize, nullptr, nullptr);
        // Pending messages run out here, so the white background is painted before a case draws
        // and cannot wipe its picture afterwards.
        ScriptRunToQuiescence();
    }
    ~Scene()
    {
        // The window has to be gone before the next Scene opens one with the same title, or the
        // title would no longer pick out a single window.
        m_window.DestroyWindow();
        ScriptRunToQuiescence();
    }
    CWnd& Window() { return m_window; }

private:
    CWnd m_window;
};

// mkdtemp replaces the six X's inside the string's own buffer, so path then holds the real name.
// On failure the result is empty, which the tests assert against before they write anything.
std::string MakeFolder()
{
    std::string path = ::testing::TempDir() + "kestrova_drawing_XXXXXX";
    return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// Fills the left and right halves of a rectangle in two colours, a background for cases that invert.
void TwoColours(CDC& dc, const CRect& rect)
{
    const int half = rect.Width() / 2;
    dc.FillSolidRect(rect.left, rect.top, half, rect.Height(), RGB(10, 200, 30));
    // The right half takes the remainder rather than half again, so an odd width leaves no
    // uncovered column: width 5 gives 2 and 3.
    dc.FillSolidRect(rect.left + half, rect.top, rect.Width() - half, rect.Height(), RGB(250, 240, 10));
}

// One picture to draw. The name must be unique and hold no blank, since the script's answer is
// split at the first one.
struct Case {
    const char* name; // the reference's case of the same name says what the picture must be
    // Returns void, which the ASSERT macros inside the cases need. A failed ASSERT there leaves
    // the drawing function but not the test that called it.
    std::function<void(CDC&)> draw;
};

const Case cases[] = {
    {"fills",
     [](CDC& dc) {
         CBrush red(RGB(200, 30, 40));
         // Right and bottom are exclusive: columns 10 to 59 and rows 10 to 39 turn red.
         dc.FillRect(CRect(10, 10, 60, 40), &red);
         // Here the last two numbers are a width and a height, not a corner.
         dc.FillSolidRect(70, 10, 20, 30, RGB(20, 40, 220));
         ::FillRect(dc, CRect(100, 10, 130, 40), reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1));
         ::FillRect(dc, CRect(140, 10, 170, 40), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
         dc.FillRect(CRect(60, 50, 40, 70), &red); // right before left: nothing
         dc.FillSolidRect(10, 50, 20, 20, PALETTERGB(1, 2, 3));
         CBrush green(RGB(0, 200, 0));
         // The window ends at 240, so 10 x 10 of the 30 x 30 pixels land in it.
         dc.FillRect(CRect(230, 230, 260, 260), &green); // partly outside
     }},
    {"lines",
     [](CDC& dc) {
         CPen green(PS_SOLID, 1, RGB(0, 160, 0));
         CPen* old = dc.SelectObject(&green);
         // Eight rays from the centre, one per direction. LineTo leaves out its end point, so the
         // ray to the right covers x 120 to 159.
         for (int sx = -1; sx <= 1; ++sx)
             for (int sy = -1; sy <= 1; ++sy) {
                 if (sx == 0 && sy == 0) continue;
                 dc.MoveTo(120, 120);
                 dc.LineTo(120 + 40 * sx, 120 + 40 * sy);
             }
         CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
         dc.SelectObject(&blue);
         // One flat slope (7 across, 3 down) and one steep (3 across, 17 down), so that each axis
         // leads once.
         dc.MoveTo(10, 10);
         dc.LineTo(17, 13);
         dc.MoveTo(30, 10);
         dc.LineTo(33, 27);
         dc.LineTo(20, 30); // on from where the last line ended
         dc.SelectStockObject(NULL_PEN);
         dc.MoveTo(0, 200);
         dc.LineTo(100, 200);
         EXPECT_EQ(dc.GetCurrentPosition(), CPoint(100, 200)) << "a null pen still moves";
         // The first pen goes back in before green and blue are destroyed at the end of the case;
         // old was taken before either was selected.
         dc.SelectObject(old);
     }},
    {"rectangles",
     [](CDC& dc) {
         dc.FillSolidRect(20, 20, 100, 60, RGB(250, 240, 10));
         dc.SelectStockObject(NULL_BRUSH);
         // With the null brush the yellow below stays visible inside the outline.
         dc.Rectangle(30, 30, 90, 70);
         CBrush red(RGB(200, 30, 40));
         CBrush* old = dc.SelectObject(&red);
         dc.SelectStockObject(NULL_PEN);
         dc.Rectangle(CRect(130, 30, 190, 70));
         dc.SelectStockObject(BLACK_PEN);
         dc.Rectangle(190, 120, 130, 80); // corners given the other way round
         dc.SelectObject(old);
     }},
    {"edges",
     [](CDC& dc) {
         // The first colour goes to the top and left sides, the second to the bottom and right.
         dc.Draw3dRect(CRect(10, 10, 60, 40), RGB(255, 0, 0), RGB(0, 0, 255));
         // A frame drawn as the colour picker frames its pictures: a grey ring, then one around it.
         dc.Draw3dRect(CRect(80, 10, 130, 40), RGB(120, 120, 120), RGB(120, 120, 120));
         dc.Draw3dRect(CRect(79, 9, 131, 41), RGB(160, 160, 160), RGB(255, 255, 255));
         CRect sunkenInner(10, 60, 60, 90), sunken(80, 60, 130, 90), raised(150, 60, 200, 90),
             etched(10, 110, 60, 140);
         dc.DrawEdge(sunkenInner, BDR_SUNKENINNER, BF_RECT);
         dc.DrawEdge(sunken, EDGE_SUNKEN, BF_RECT);
         dc.DrawEdge(raised, EDGE_RAISED, BF_RECT | BF_MIDDLE);
         // An etched edge is two rings wide. With the top and bottom sides drawn, 110 becomes 112
         // and 140 becomes 138, while left and right stay.
         EXPECT_TRUE(dc.DrawEdge(etched, EDGE_ETCHED, BF_TOP | BF_BOTTOM | BF_ADJUST));
         EXPECT_EQ(etched, CRect(10, 112, 60, 138)) << "adjusted by the rings on the sides drawn";
         CRect diagonal(80, 110, 130, 140);
         EXPECT_FALSE(dc.DrawEdge(diagonal, EDGE_RAISED, BF_RECT | 0x0010)) << "a diagonal edge is refused";
     }},
    {"focus-once",
     [](CDC& dc) {
         TwoColours(dc, CRect(20, 20, 120, 80));
         dc.DrawFocusRect(CRect(30, 30, 110, 70));
     }},
    {"focus-twice",
     [](CDC& dc) {
         TwoColours(dc, CRect(20, 20, 120, 80));
         // The frame inverts what lies below it, so a second drawing must bring the first picture
         // back. The rectangles one row high and one column wide have opposite sides on the same
         // pixels.
         for (const CRect& r : {CRect(30, 30, 110, 70), CRect(10, 100, 60, 101), CRect(70, 100, 71, 130)}) {
             dc.DrawFocusRect(r);
             dc.DrawFocusRect(r);
         }
     }},
    {"bitblt",
     [](CDC& dc) {
         CDC memory;
         ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
         CBitmap bitmap;
         // Made compatible with the window's DC, not with memory: a new memory DC holds a
         // monochrome bitmap, and the colours would be lost.
         ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 20, 10));
         CBitmap* old = memory.SelectObject(&bitmap);
         memory.FillSolidRect(0, 0, 10, 10, RGB(200, 30, 40));
         memory.FillSolidRect(10, 0, 10, 10, RGB(20, 40, 220));
         // A single marked pixel shows a shifted or flipped copy; the first BitBlt puts it at 35,
         // 45.
         memory.FillSolidRect(5, 5, 1, 1, RGB(0, 160, 0));
         dc.BitBlt(30, 40, 20, 10, &memory, 0, 0, SRCCOPY);
         dc.BitBlt(100, 40, 20, 10, &memory, 10, 5, SRCCOPY); // the source runs out past the bitmap
         // The bitmap is declared after memory and so destroyed first; it must be out of the DC by
         // then.
         memory.SelectObject(old);
     }},
    {"stretchblt",
     [](CDC& dc) {
         // One column of 190 colours, rows top-down, each padded to two bytes.
         std::vector<BYTE> column(190 * 4, 0);
         // Bytes run blue, green, red. Red equals the row number, so no two rows share a colour
         // and a misplaced row shows.
         for (int k = 0; k < 190; ++k) {
             column[4 * k] = static_cast<BYTE>(7 * k % 256);
             column[4 * k + 1] = static_cast<BYTE>(255 - k);
             column[4 * k + 2] = static_cast<BYTE>(k);
         }
         CBitmap tall, row;
         ASSERT_TRUE(tall.CreateBitmap(1, 190, 1, 24, column.data()));
         const BYTE three[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}; // blue, green, red, then padding
         ASSERT_TRUE(row.CreateBitmap(3, 1, 1, 24, three));
         CDC memory;
         ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
         CBitmap* old = memory.SelectObject(&tall);
         EXPECT_TRUE(dc.StretchBlt(10, 20, 20, 190, &memory, 0, 0, 1, 190, SRCCOPY));
         memory.SelectObject(&row);
         // Three columns into seven is no whole ratio, so the picture shows which source column
         // each target column takes.
         EXPECT_TRUE(dc.StretchBlt(60, 20, 7, 2, &memory, 0, 0, 3, 1, SRCCOPY));
         memory.SelectObject(old);
     }},
    {"opaque-text",
     [](CDC& dc) {
         dc.SetBkColor(RGB(250, 230, 60));
         dc.SetTextColor(RGB(0, 0, 0));
         dc.ExtTextOut(30, 25, ETO_OPAQUE, CRect(20, 20, 140, 50), CString(L"Opaque"), nullptr);
         // With no text, the call still fills the rectangle in the background colour.
         dc.ExtTextOut(0, 0, ETO_OPAQUE, CRect(20, 60, 60, 80), CString(), nullptr);
     }},
    {"centred-text",
     [](CDC& dc) {
         dc.SetBkMode(TRANSPARENT);
         CRect box(20, 100, 220, 160);
         EXPECT_EQ(dc.DrawText(CString(L"Centred text"), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
                   (60 - dc.GetTextExtent(L"X", 1).cy) / 2 + dc.GetTextExtent(L"X", 1).cy);
     }},
};

} // namespace

TEST(Drawing, EachCaseMatchesItsNumpyAndPillowReference)
{
    const std::string folder = MakeFolder();
    ASSERT_FALSE(folder.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        {
            // The inner block releases the DC before the window is snapped.
            CClientDC dc(&scene.Window());
            c.draw(dc);
        }
        const std::string path = folder + "/" + c.name + ".png";
        ScriptLine line;
        line.words = {L"snap", L"Drawing scene", snap_test::Wide(path)};
        std::wstring reason;
        ASSERT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
    }
    std::string output;
    const bool ran =
        RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/gdi_reference.py cases " + folder, &output);
    ASSERT_TRUE(ran) << output;
    std::map<std::string, std::string> verdicts;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        const size_t blank = text.find(' ');
        // "fills ok" becomes verdicts["fills"] = "ok"; whatever follows the first blank is kept
        // whole as the failure text.
        if (blank != std::string::npos) verdicts[text.substr(0, blank)] = text.substr(blank + 1);
    }
    // A case the script does not answer reads as an empty string here and fails too.
    for (const Case& c : cases) EXPECT_EQ(verdicts[c.name], "ok") << c.name;
    for (const Case& c : cases) std::remove((folder + "/" + c.name + ".png").c_str());
    // rmdir takes only an empty folder, hence the pictures go first. After a failed ASSERT above,
    // they stay on disk.
    rmdir(folder.c_str());
}

TEST(Drawing, TextExtentsEqualPillowsMeasureOfTheSameFont)
{
    struct Extent {
        const wchar_t* text;
        // Negative asks for a character height, positive for a cell height that includes the
        // internal leading.
        LONG height; // as a LOGFONT gives it
        LONG weight;
    };
    const Extent extents[] = {
        {L"Hello World", -11, FW_NORMAL},  {L"Create 3D Relief", -11, FW_NORMAL}, {L"Wg|", -16, FW_BOLD},
        {L"Kestrova", 14, FW_NORMAL},      {L"Tip", 20, FW_BOLD},                 {L"", -13, FW_NORMAL},
        {L"M\u00e9lange \u00e0 l'\u00e9t\u00e9", -12, FW_NORMAL},
    };
    const std::string folder = MakeFolder();
    ASSERT_FALSE(folder.empty());
    const std::string list = folder + "/extents.txt";
    std::vector<CSize> measured;
    {
        // The block closes the file, so the whole list is on disk before the script reads it.
        std::ofstream out(list);
        CClientDC screen(nullptr);
        for (const Extent& e : extents) {
            LOGFONT description{};
            description.lfHeight = e.height;
            description.lfWeight = e.weight;
            CFont font;
            ASSERT_TRUE(font.CreateFontIndirect(&description));
            CFont* old = screen.SelectObject(&font);
            measured.push_back(screen.GetTextExtent(e.text, static_cast<int>(wcslen(e.text))));
            // The font must leave the DC before it is destroyed at the end of this round.
            screen.SelectObject(old);
            // The text comes last because it may hold blanks, as in "-11 0 Hello World"; the
            // middle number is 1 for bold.
            out << e.height << ' ' << (e.weight >= FW_BOLD ? 1 : 0) << ' ' << Utf8FromWide(e.text) << '\n';
        }
    }
    std::string output;
    ASSERT_TRUE(RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/gdi_reference.py extents " + list, &output))
        << output;
    std::istringstream answers(output);
    for (size_t i = 0; i < measured.size(); ++i) {
        CSize want;
        // The answers carry no names: the n-th pair of width and height belongs to the n-th text
        // measured.
        ASSERT_TRUE(answers >> want.cx >> want.cy) << output;
        EXPECT_EQ(measured[i], want) << "case " << i << ": got " << measured[i].cx << " x " << measured[i].cy;
    }
    std::remove(list.c_str());
    rmdir(folder.c_str());
}
