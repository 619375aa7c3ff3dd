#pragma once
// CTMenu: a (context) menu whose first item is a title bar: the title in bold
// on the active-caption colour in a sunken edge. The title item is drawn by
// the menu itself, is disabled and has command id 0, so it cannot be chosen.

#include "platform/mfc/CDC.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"

class CTMenu : public CMenu {
public:
    // The title font: the stock variable-pitch ANSI font made bold (none when that font cannot be read).
    CTMenu();
    ~CTMenu() override;

    // Stores the title and inserts its owner-drawn, disabled item (id 0) at the top.
    void AddTitle(LPCWSTR title);
    const CString& GetTitle() const { return m_title; }
    // Whether the bold title font could be made.
    BOOL HasTitleFont() const { return m_titleFont.m_hObject != nullptr; }

    // Draws the title whatever item is asked for: the menu has no other owner-drawn item.
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    // The title's size in the title font: text width + check-mark width + 10 by text height + 2.
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

private:
    CFont m_titleFont;
    CString m_title;
};
