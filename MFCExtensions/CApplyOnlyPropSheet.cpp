/*
 * A property sheet whose windowed creation is handed straight to the plain window class, leaving
 * the rest to its base.
 */
#include "MFCExtensions/CApplyOnlyPropSheet.h"

IMPLEMENT_DYNAMIC(CApplyOnlyPropSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CApplyOnlyPropSheet, CPropertySheet)
END_MESSAGE_MAP()

CApplyOnlyPropSheet::CApplyOnlyPropSheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
}

CApplyOnlyPropSheet::CApplyOnlyPropSheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
}

CApplyOnlyPropSheet::~CApplyOnlyPropSheet() = default;

BOOL CApplyOnlyPropSheet::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                                 UINT id, CCreateContext* context)
{
    // The qualified name is needed: a bare Create with these arguments would pick this override
    // again and recurse without end.
    return CWnd::Create(className, windowName, style, rect, parent, id, context);
}
