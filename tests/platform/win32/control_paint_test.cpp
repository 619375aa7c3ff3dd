// The standard controls as they paint themselves in the classic look, read
// back pixel by pixel from their parent's picture: marks of check boxes and
// radio buttons by state, push buttons' frames, disabled text, progress bars,
// frames round bordered controls, the colours a parent answers, edits'
// text, selection and scrolling, word-wrapped labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "picture_support.h"
#include "platform/win32/dialog.h"
#include "platform/win32/windows.h"

using win32_test::Bgr;
using win32_test::ClientShot;
using win32_test::FromColour;
using win32_test::PaintAll;

namespace {

Bgr Sys(int index) { return FromColour(GetSysColor(index)); }

int Brightness(Bgr c) { return (c.r + c.g + c.b) / 3; }

// The brush the panel answers to WM_CTLCOLORSTATIC and WM_CTLCOLORDLG (null: the defaults), and the text
// colour it sets with it.
HBRUSH g_staticBrush = nullptr;
COLORREF g_staticText = 0;

LRESULT PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORDLG) && g_staticBrush != nullptr) {
        SetTextColor(reinterpret_cast<HDC>(wParam), g_staticText);
        return reinterpret_cast<LRESULT>(g_staticBrush);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LPCWSTR PanelClass()
{
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = PanelProc;
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        info.lpszClassName = L"KestrovaPaintPanel";
        return RegisterClassW(&info) != 0;
    }();
    EXPECT_TRUE(registered);
    return L"KestrovaPaintPanel";
}

// A 300 x 200 panel in the button face; controls are made on it at pixel places.
class ControlPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = CreateWindowExW(0, PanelClass(), L"panel", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(panel);
        PaintAll();
        g_staticBrush = nullptr;
    }
    HWND Make(LPCWSTR className, LPCWSTR text, DWORD style, RECT r, DWORD exStyle = 0)
    {
        HWND control = CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                       r.right - r.left, r.bottom - r.top, panel,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(++m_id)), nullptr, nullptr);
        EXPECT_NE(control, nullptr);
        return control;
    }
    // The measures of the controls' font.
    TEXTMETRICW FontMetrics() const
    {
        HDC dc = GetDC(panel);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(panel, dc);
        return metrics;
    }
    // The darkest pixel of a rectangle of the picture.
    static Bgr Darkest(const ClientShot& shot, RECT r)
    {
        Bgr darkest{255, 255, 255};
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (Brightness(shot.At(x, y)) < Brightness(darkest)) darkest = shot.At(x, y);
        return darkest;
    }
    // How many pixels of a rectangle have exactly the colour.
    static int Count(const ClientShot& shot, RECT r, Bgr colour)
    {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) n += shot.At(x, y) == colour;
        return n;
    }
    // How many pixels of a rectangle are brighter than the colour.
    static int CountBrighter(const ClientShot& shot, RECT r, Bgr colour)
    {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) n += Brightness(shot.At(x, y)) > Brightness(colour);
        return n;
    }
    HWND panel = nullptr;

private:
    int m_id = 100;
};

} // namespace

TEST_F(ControlPaint, CheckBoxesAndRadioButtonsShowTheirMarkByState)
{
    struct Case {
        const char* name;
        DWORD style;
        int check;
        bool enabled;
        Bgr inside; // the box or disc away from the mark
        Bgr mark;   // a pixel of the check mark or the dot
    };
    const Case cases[] = {
        {"unchecked box", BS_AUTOCHECKBOX, BST_UNCHECKED, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)},
        {"checked box", BS_AUTOCHECKBOX, BST_CHECKED, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
        {"indeterminate box", BS_AUTO3STATE, BST_INDETERMINATE, true, Sys(COLOR_BTNFACE), Sys(COLOR_BTNSHADOW)},
        {"checked, disabled", BS_AUTOCHECKBOX, BST_CHECKED, false, Sys(COLOR_BTNFACE), Sys(COLOR_BTNSHADOW)},
        {"unchecked radio", BS_AUTORADIOBUTTON, BST_UNCHECKED, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)},
        {"checked radio", BS_AUTORADIOBUTTON, BST_CHECKED, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 21 pixels high at (10, 40): the 13-pixel box starts 4 pixels down, the 12-pixel disc 4 too.
        HWND button = Make(WC_BUTTON, L"Smooth", c.style, RECT{10, 40, 110, 61});
        SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(c.check), 0);
        EnableWindow(button, c.enabled);
        PaintAll();
        ClientShot shot(panel);
        ASSERT_NE(shot.bitmap, nullptr);
        const bool radio = (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        const LONG left = 10, top = 40 + 4;
        if (radio) {
            EXPECT_EQ(shot.At(left + 5, top + 5), c.mark) << "the dot";
            EXPECT_EQ(shot.At(left + 3, top + 6), c.inside) << "inside the disc";
            EXPECT_EQ(shot.At(left + 0, top + 5), Sys(COLOR_BTNSHADOW)) << "the outer ring's left";
        } else {
            EXPECT_EQ(shot.At(left + 3 + 2, top + 3 + 4), c.mark) << "the check mark's foot";
            EXPECT_EQ(shot.At(left + 3 + 0, top + 3 + 0), c.inside) << "inside the box";
            EXPECT_EQ(shot.At(left, top + 6), Sys(COLOR_BTNSHADOW)) << "the sunken edge";
            EXPECT_EQ(shot.At(left + 12, top + 6), Sys(COLOR_BTNHIGHLIGHT));
        }
        DestroyWindow(button);
    }
}

TEST_F(ControlPaint, PushButtonsShowTheDefaultFrameThePressAndTheFocus)
{
    struct Case {
        const char* name;
        DWORD style;
        bool pushed, focused;
        Bgr outer, second; // the left column's pixel halfway down, and the one right of it
    };
    const Case cases[] = {
        {"plain", BS_PUSHBUTTON, false, false, Sys(COLOR_3DLIGHT), Sys(COLOR_BTNHIGHLIGHT)},
        {"default", BS_DEFPUSHBUTTON, false, false, Sys(COLOR_WINDOWFRAME), Sys(COLOR_3DLIGHT)},
        {"default, pressed", BS_DEFPUSHBUTTON, true, false, Sys(COLOR_WINDOWFRAME), Sys(COLOR_BTNSHADOW)},
        {"plain, pressed", BS_PUSHBUTTON, true, false, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE)},
        {"plain, focused", BS_PUSHBUTTON, false, true, Sys(COLOR_3DLIGHT), Sys(COLOR_BTNHIGHLIGHT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = Make(WC_BUTTON, L"Generate", c.style, RECT{20, 50, 95, 73});
        if (c.pushed) SendMessageW(button, BM_SETSTATE, TRUE, 0);
        if (c.focused) SetFocus(button);
        PaintAll();
        ClientShot shot(panel);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.At(20, 61), c.outer);
        EXPECT_EQ(shot.At(21, 61), c.second);
        // The caption is drawn in the button text's colour.
        EXPECT_EQ(Darkest(shot, RECT{24, 54, 91, 69}), Sys(COLOR_BTNTEXT));
        // The focus rectangle inverts every other pixel of its outline, 3 pixels inside the face.
        const int inverted = Count(shot, RECT{23, 53, 92, 54}, Bgr{15, 15, 15});
        if (c.focused)
            EXPECT_GT(inverted, 20);
        else
            EXPECT_EQ(inverted, 0);
        SetFocus(nullptr);
        DestroyWindow(button);
    }
}

TEST_F(ControlPaint, DisabledTextIsEmbossedGreyAndEnabledTextBlack)
{
    struct Case {
        LPCWSTR className;
        DWORD style;
    };
    for (const Case& c : {Case{WC_STATIC, SS_LEFT}, Case{WC_BUTTON, BS_PUSHBUTTON}, Case{WC_BUTTON, BS_AUTOCHECKBOX}}) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(testing::Message() << (c.className == WC_STATIC ? "static" : "button") << " " << c.style
                                            << (enabled ? " enabled" : " disabled"));
            HWND control = Make(c.className, L"Resolution", c.style, RECT{10, 10, 150, 33});
            EnableWindow(control, enabled);
            PaintAll();
            ClientShot shot(panel);
            // Right of a check box's box and inside a push button's edges: text only.
            const RECT text{30, 14, 146, 29};
            if (enabled) {
                EXPECT_EQ(Darkest(shot, text), Sys(COLOR_BTNTEXT));
            } else {
                EXPECT_EQ(Darkest(shot, text), Sys(COLOR_BTNSHADOW)) << "grey, never black";
                // Glyphs' edges are blended, so the highlight shows as pixels lighter than the face.
                EXPECT_GT(CountBrighter(shot, text, Sys(COLOR_BTNFACE)), 10) << "the highlight beneath";
            }
            DestroyWindow(control);
        }
    }
}

TEST_F(ControlPaint, ProgressBarsFillTheirShareInsideTheirBorder)
{
    for (int position : {0, 50, 100}) {
        SCOPED_TRACE(position);
        // 102 pixels wide with a one-pixel border: 100 inside.
        HWND bar = Make(PROGRESS_CLASS, nullptr, WS_BORDER, RECT{10, 100, 112, 114});
        SendMessageW(bar, PBM_SETRANGE32, 0, 100);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        PaintAll();
        ClientShot shot(panel);
        EXPECT_EQ(shot.At(10, 107), Sys(COLOR_WINDOWFRAME)) << "the border";
        EXPECT_EQ(shot.At(111, 107), Sys(COLOR_WINDOWFRAME));
        const int filled = Count(shot, RECT{11, 107, 111, 108}, Sys(COLOR_HIGHLIGHT));
        EXPECT_EQ(filled, position);
        if (position > 0) {
            EXPECT_EQ(shot.At(11, 107), Sys(COLOR_HIGHLIGHT));
        }
        if (position < 100) {
            EXPECT_EQ(shot.At(110, 107), Sys(COLOR_BTNFACE));
        }
        DestroyWindow(bar);
    }
}

TEST_F(ControlPaint, FramesOfBorderedChildrenAreDrawnRoundTheirClientArea)
{
    struct Case {
        const char* name;
        DWORD style, exStyle;
        Bgr left, right; // the frame's outer ring at the left and right
        int inset;       // pixels from the window's edge to its client area
    };
    const Case cases[] = {
        {"border", WS_BORDER, 0, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME), 1},
        {"client edge", 0, WS_EX_CLIENTEDGE, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), 2},
        {"static edge", 0, WS_EX_STATICEDGE, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Make(WC_EDIT, L"", c.style, RECT{30, 30, 130, 50}, c.exStyle);
        PaintAll();
        ClientShot shot(panel);
        EXPECT_EQ(shot.At(30, 40), c.left);
        EXPECT_EQ(shot.At(129, 40), c.right);
        EXPECT_EQ(shot.At(30 + c.inset, 40), Sys(COLOR_WINDOW)) << "the edit's own picture inside";
        EXPECT_EQ(shot.At(29, 40), Sys(COLOR_BTNFACE)) << "nothing outside the window";
        DestroyWindow(edit);
    }
}

TEST_F(ControlPaint, TheParentsColourAnswersAreHonoured)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    g_staticBrush = green;
    g_staticText = RGB(255, 255, 0);
    HWND label = Make(WC_STATIC, L"Height", SS_LEFT, RECT{10, 10, 110, 30});
    HWND box = Make(WC_BUTTON, L"Invert", BS_AUTOCHECKBOX, RECT{10, 40, 110, 60});
    PaintAll();
    {
        ClientShot shot(panel);
        EXPECT_EQ(shot.At(100, 25), (Bgr{0, 128, 0})) << "the label's background";
        EXPECT_GT(Count(shot, RECT{10, 10, 110, 30}, Bgr{0, 255, 255}), 5) << "its text in the colour set";
        EXPECT_EQ(shot.At(100, 55), (Bgr{0, 128, 0})) << "the check box's background";
    }
    // Without an answer the defaults come back.
    g_staticBrush = nullptr;
    InvalidateRect(label, nullptr, TRUE);
    PaintAll();
    ClientShot shot(panel);
    EXPECT_EQ(shot.At(100, 25), Sys(COLOR_BTNFACE));
    EXPECT_EQ(Darkest(shot, RECT{10, 10, 110, 30}), Sys(COLOR_WINDOWTEXT));
    DestroyWindow(label);
    DestroyWindow(box);
    DeleteObject(green);
}

TEST_F(ControlPaint, HiddenControlsAndTheInsideOfGroupBoxesShowWhatLiesBelow)
{
    // The group box is made first, so it lies above the label in the z order, as in a dialog template.
    HWND group = Make(WC_BUTTON, L"Size", BS_GROUPBOX, RECT{10, 10, 200, 120});
    HWND label = Make(WC_STATIC, L"Width", SS_LEFT, RECT{30, 50, 130, 70});
    HWND hidden = Make(WC_STATIC, L"Hidden", SS_BLACKRECT, RECT{150, 50, 190, 70});
    ShowWindow(hidden, SW_HIDE);
    PaintAll();
    ClientShot shot(panel);
    EXPECT_EQ(Darkest(shot, RECT{30, 50, 130, 70}), Sys(COLOR_WINDOWTEXT)) << "the label shows through the group";
    EXPECT_EQ(Darkest(shot, RECT{150, 50, 190, 70}), Sys(COLOR_BTNFACE)) << "nothing of the hidden control";
    EXPECT_EQ(shot.At(10, 90), Sys(COLOR_BTNSHADOW)) << "the etched frame's left side";
    EXPECT_EQ(shot.At(11, 90), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Darkest(shot, RECT{18, 10, 60, 24}), Sys(COLOR_WINDOWTEXT)) << "the caption";
    DestroyWindow(group);
    DestroyWindow(label);
    DestroyWindow(hidden);
}

TEST_F(ControlPaint, LabelsWrapAtWordsAndUnderlineTheirMnemonic)
{
    // Two words that do not fit 60 pixels side by side: the second goes to the next line.
    HWND wrapped = Make(WC_STATIC, L"Smoothing Iterations", SS_LEFT, RECT{10, 10, 70, 50});
    HWND single = Make(WC_STATIC, L"Smoothing Iterations", SS_LEFTNOWORDWRAP, RECT{10, 60, 70, 100});
    HWND mnemonic = Make(WC_STATIC, L"&Width", SS_LEFT, RECT{10, 110, 100, 130});
    HWND plain = Make(WC_STATIC, L"&Width", SS_LEFT | SS_NOPREFIX, RECT{110, 110, 200, 130});
    PaintAll();
    ClientShot shot(panel);
    const TEXTMETRICW metrics = FontMetrics();
    const LONG line = metrics.tmHeight;
    EXPECT_EQ(Darkest(shot, RECT{10, 10 + line, 70, 10 + 2 * line}), Sys(COLOR_WINDOWTEXT)) << "a second line";
    EXPECT_EQ(Darkest(shot, RECT{10, 60 + line, 70, 60 + 2 * line}), Sys(COLOR_BTNFACE)) << "one line only";
    // The underline: a row of text-coloured pixels one below the baseline, under the W only.
    const LONG under = 110 + metrics.tmAscent + 1;
    EXPECT_GE(Count(shot, RECT{10, under, 20, under + 1}, Sys(COLOR_WINDOWTEXT)), 8);
    EXPECT_EQ(Count(shot, RECT{110, under, 200, under + 1}, Sys(COLOR_WINDOWTEXT)), 0) << "no underline";
    EXPECT_LT(Darkest(shot, RECT{110, 110, 118, 124}).r, 100) << "the ampersand itself is drawn";
    for (HWND w : {wrapped, single, mnemonic, plain}) DestroyWindow(w);
}

TEST_F(ControlPaint, EditsShowTheirTextSelectionCaretAndStateColours)
{
    struct Case {
        const char* name;
        DWORD style;
        bool enabled, focused;
        Bgr background;
        Bgr darkest; // of the text area
    };
    const Case cases[] = {
        {"plain", 0, true, false, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
        {"read-only", ES_READONLY, true, false, Sys(COLOR_BTNFACE), Sys(COLOR_WINDOWTEXT)},
        {"disabled", 0, false, false, Sys(COLOR_BTNFACE), Sys(COLOR_GRAYTEXT)},
        {"focused, all selected", 0, true, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Make(WC_EDIT, L"", c.style | ES_AUTOHSCROLL, RECT{10, 10, 110, 30}, WS_EX_CLIENTEDGE);
        SetWindowTextW(edit, L"12.5");
        EnableWindow(edit, c.enabled);
        if (c.focused) {
            SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
        }
        PaintAll();
        ClientShot shot(panel);
        EXPECT_EQ(shot.At(100, 20), c.background);
        EXPECT_EQ(Darkest(shot, RECT{12, 12, 60, 28}), c.darkest);
        EXPECT_EQ(Count(shot, RECT{12, 12, 108, 28}, Sys(COLOR_HIGHLIGHT)) > 20, c.focused) << "the selection";
        SetFocus(nullptr);
        DestroyWindow(edit);
    }
    // A password shows stars: the same length of text draws other pixels than the digits.
    HWND digits = Make(WC_EDIT, L"", 0, RECT{10, 40, 110, 60});
    HWND masked = Make(WC_EDIT, L"", ES_PASSWORD, RECT{10, 70, 110, 90});
    SetWindowTextW(digits, L"1234");
    SetWindowTextW(masked, L"1234");
    PaintAll();
    ClientShot shot(panel);
    int differing = 0;
    for (LONG y = 0; y < 20; ++y)
        for (LONG x = 0; x < 60; ++x) differing += !(shot.At(10 + x, 40 + y) == shot.At(10 + x, 70 + y));
    EXPECT_GT(differing, 20);
}

TEST_F(ControlPaint, MultiLineEditsScrollByLinesAndKeepTheCaretInView)
{
    // 5 lines of text in an edit three lines high.
    const TEXTMETRICW metrics = FontMetrics();
    const LONG line = metrics.tmHeight;
    HWND edit = Make(WC_EDIT, L"", ES_MULTILINE | ES_AUTOHSCROLL, RECT{10, 10, 150, 10 + 3 * line});
    SetWindowTextW(edit, L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 11, 0), 2);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Scrolling stops at the last page: line 2 at the top.
    SendMessageW(edit, EM_LINESCROLL, 0, 1);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessageW(edit, EM_LINESCROLL, 0, 10);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessageW(edit, EM_LINESCROLL, 0, -10);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // The wheel: a notch down is three lines, held at the last page.
    SendMessageW(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessageW(edit, EM_LINESCROLL, 0, -10);
    // The caret at the end, then scrolled into view: the last line shows, at the bottom.
    SendMessageW(edit, EM_SETSEL, 27, 27);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    // Moving the caret up past the top scrolls back one line at a time.
    for (int i = 0; i < 3; ++i) SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    // What shows: the top line drawn is "two", so the rows of "five" are empty.
    PaintAll();
    ClientShot shot(panel);
    EXPECT_EQ(Darkest(shot, RECT{10, 10, 150, 10 + 3 * line}), Sys(COLOR_WINDOWTEXT));
    // Typing at the end brings the last line back into view.
    SendMessageW(edit, EM_SETSEL, 27, 27);
    SendMessageW(edit, WM_CHAR, L'!', 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    // A single-line edit has no lines to scroll.
    HWND single = Make(WC_EDIT, L"", 0, RECT{10, 100, 150, 120});
    EXPECT_EQ(SendMessageW(single, EM_LINESCROLL, 0, 1), FALSE);
    EXPECT_EQ(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(edit);
    DestroyWindow(single);
}

TEST_F(ControlPaint, ALongSingleLineScrollsSidewaysToItsCaret)
{
    HWND edit = Make(WC_EDIT, L"", ES_AUTOHSCROLL, RECT{10, 10, 60, 30});
    // Typed: the caret after the last character, which must show at the right.
    SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"1111111111111111111111118"));
    PaintAll();
    ClientShot shot(panel);
    EXPECT_EQ(Darkest(shot, RECT{40, 10, 60, 30}), Sys(COLOR_WINDOWTEXT)) << "text up to the right side";
    // Back at the start the text shows from its first character again.
    SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
    PaintAll();
    ClientShot home(panel);
    EXPECT_EQ(Darkest(home, RECT{10, 10, 18, 30}), Sys(COLOR_WINDOWTEXT)) << "the first digit at the left";
    DestroyWindow(edit);
}

TEST_F(ControlPaint, AMultiLineEditsBarFollowsItsLinesAndScrollsIt)
{
    const TEXTMETRICW metrics = FontMetrics();
    HWND edit = Make(WC_EDIT, L"", ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, RECT{10, 10, 150, 10 + 3 * metrics.tmHeight});
    auto bar = [edit] {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
        return info;
    };
    auto first = [edit] { return SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0); };
    SetWindowTextW(edit, L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
    SCROLLINFO info = bar();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 4);
    EXPECT_EQ(info.nPage, 3u);
    EXPECT_EQ(info.nPos, 0);
    struct Step {
        WPARAM code;
        LRESULT first;
    };
    // The last page starts at line 2.
    const Step steps[] = {{SB_LINEDOWN, 1}, {SB_LINEDOWN, 2}, {SB_LINEDOWN, 2}, {SB_LINEUP, 1},
                          {SB_PAGEUP, 0},   {SB_PAGEDOWN, 2}, {SB_TOP, 0},      {MAKEWPARAM(SB_THUMBTRACK, 1), 1},
                          {SB_BOTTOM, 2}};
    for (const Step& step : steps) {
        SendMessageW(edit, WM_VSCROLL, step.code, 0);
        EXPECT_EQ(first(), step.first) << LOWORD(step.code);
        EXPECT_EQ(bar().nPos, step.first) << "the bar follows";
    }
    // Scrolled by the caret too.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(bar().nPos, 0);
    DestroyWindow(edit);
}
