/*
 * Passes its constructor arguments straight to CPropertySheet and adds only runtime class
 * information and an empty message map.
 */
#include "MFCExtensions/COptSetUp.h"

IMPLEMENT_DYNAMIC(COptSetUp, CPropertySheet)

BEGIN_MESSAGE_MAP(COptSetUp, CPropertySheet)
END_MESSAGE_MAP()

COptSetUp::COptSetUp(UINT captionId, CWnd* parent, UINT selectPage) : CPropertySheet(captionId, parent, selectPage) {}

COptSetUp::COptSetUp(LPCWSTR caption, CWnd* parent, UINT selectPage) : CPropertySheet(caption, parent, selectPage) {}

COptSetUp::~COptSetUp() = default;
