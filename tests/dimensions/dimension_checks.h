#pragma once
// What the dimension tests share: a label narrowed to compare with a literal,
// and a check of a point's three coordinates.

#include <gtest/gtest.h>

#include <string>

#include "kernel/foundation/types.h"
#include "platform/mfc/CString.h"

namespace dimension_test {

// The label with each character cut to a byte: the labels are ASCII.
inline std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
    return out;
}

} // namespace dimension_test

#define EXPECT_POINT(p, X, Y, Z)                                                                                 \
    do {                                                                                                         \
        const Point3 q_ = (p);                                                                                   \
        EXPECT_NEAR(q_.x, X, 1e-9) << #p;                                                                        \
        EXPECT_NEAR(q_.y, Y, 1e-9) << #p;                                                                        \
        EXPECT_NEAR(q_.z, Z, 1e-9) << #p;                                                                        \
    } while (0)
