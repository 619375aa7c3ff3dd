// The view interface's type-name lookup: the first flag found in its order
// names the kind; it needs no interface instance.

#include <gtest/gtest.h>

#include "display/MDBaseViewInterface.h"

TEST(ViewInterface, TypeNameByTheFirstFlagFound)
{
    struct Case {
        int flags;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0x20 | 0x8, L"Point"},
        {0x100 | 0x8, L"Arc"}, // the arc is tested before the curve flag
        {0x200 | 0x40, L"Circle"},
        {0x40 | 0x80, L"Line"},
        {0x80 | 0x8, L"Polyline"},
        {0x8, L"Curve"},
        {0x400 | 0x10, L"Arrow"},
        {0x10, L"Mesh"},
        {0x20 | 0x100 | 0x200, L"Point"},
        {0x1, L""},
        {0x800, L""},
        {0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CString text(L"stale");
        MDBaseViewInterface::GetObjectTypeName(text, c.flags);
        EXPECT_EQ(text, c.name);
    }
}
