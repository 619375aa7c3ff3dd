#pragma once
// CColorDialog: the standard colour dialog, titled "Color". Its colour is
// typed as red, green and blue numbers into edits 706, 707 and 708 (what a
// script answers with `set`), then OK (1) or Cancel (2). OK keeps the colour
// in m_cc.rgbResult, each number cut to 0..255 (a text that is not a number
// counts 0); Cancel keeps the colour it started with.

#include "platform/mfc/CDialog.h"

// Ids of the dialog's controls.
enum : UINT { COLOR_RED = 706, COLOR_GREEN = 707, COLOR_BLUE = 708 };

// Flags of CHOOSECOLORW.
constexpr DWORD CC_RGBINIT = 0x0001; // the edits start from rgbResult (else black)
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
constexpr DWORD CC_SHOWHELP = 0x0008;
constexpr DWORD CC_ANYCOLOR = 0x0100;
constexpr DWORD CC_SOLIDCOLOR = 0x0080;

// What a colour dialog is run with.
struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     // the colour at the start (with CC_RGBINIT) and the one chosen
    COLORREF* lpCustColors; // 16 custom colours; kept as given
    DWORD Flags;            // CC_*
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
};

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    // Starts from `initial` (CC_RGBINIT is added when it is not black) with the flags, owned by `parent`.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // The colour chosen (or the starting one while none was).
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF colour);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CHOOSECOLORW m_cc{};

protected:
    DECLARE_MESSAGE_MAP()
};
