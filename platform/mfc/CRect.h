/*
 * Adds arithmetic, comparison and geometry to the Win32 structs SIZE, POINT and RECT by deriving
 * from them without new data members, so the objects can go where the plain structs are expected.
 * A rectangle is held as four edges; width, height, size and centre are worked out from them on
 * demand. Moves end in the two-value OffsetRect and changes of size in the four-value InflateRect.
 * Edges are stored as given: a rectangle whose edges are crossed counts as empty until
 * NormalizeRect swaps them.
 */
#pragma once
// CPoint, CSize and CRect: POINT, SIZE and RECT with arithmetic. A rectangle's
// right and bottom edges lie just outside it; a normal rectangle has
// left <= right and top <= bottom.

#include <algorithm>

#include "platform/win32/win_types.h"

// A width and height, or the distance between two points, so either part may be negative.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx, int cy) : SIZE{cx, cy} {}
    CSize(SIZE size) : SIZE(size) {}
    BOOL operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    BOOL operator!=(SIZE other) const { return !(*this == other); }
    // The same for two of this class, so that C++20's reversed comparisons find one best match.
    BOOL operator==(const CSize& other) const { return *this == static_cast<SIZE>(other); }
    BOOL operator!=(const CSize& other) const { return !(*this == other); }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void operator+=(SIZE other) { cx += other.cx, cy += other.cy; }
    void operator-=(SIZE other) { cx -= other.cx, cy -= other.cy; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT point) : POINT(point) {}
    // Explicit, so that a size becomes a point only where the caller asks for it.
    explicit CPoint(SIZE size) : POINT{size.cx, size.cy} {}
    // The signed coordinates packed in a mouse message's lParam.
    explicit CPoint(LPARAM packed) : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void SetPoint(int newX, int newY) { x = newX, y = newY; }
    BOOL operator==(POINT other) const { return x == other.x && y == other.y; }
    BOOL operator!=(POINT other) const { return !(*this == other); }
    // The cast picks the POINT overload; without it this operator would call itself endlessly.
    BOOL operator==(const CPoint& other) const { return *this == static_cast<POINT>(other); }
    BOOL operator!=(const CPoint& other) const { return !(*this == other); }
    void operator+=(SIZE size) { Offset(size.cx, size.cy); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point.x, point.y); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    // The operand decides the result: a point less a size is a point, (10, 10) - size (3, 4) = (7,
    // 6), while a point less a point is a size.
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // The distance from `point` to this point, as a size.
    CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

// Nothing may be added to its data: TopLeft, BottomRight and the pointer conversions rely on the
// plain RECT layout.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // A null pointer gives the all-zero rectangle.
    CRect(const RECT* rect) : RECT(rect != nullptr ? *rect : RECT{0, 0, 0, 0}) {}
    // The right and bottom edges are origin plus size, so Size() gives back the size passed in.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are crossed, which IsRectEmpty also counts as no area.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Returns a view of left and top as x and y, so writing through it moves that corner and
    // leaves the opposite one in place. The const overload returns a copy instead.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: edges 0 and 5 give 2, and edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Lets a CRect be passed straight to functions that take a RECT pointer; what they write lands
    // in this object.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // TRUE when the rectangle has no area.
    BOOL IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    // TRUE when all four edges are 0.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // TRUE when the point lies inside (left and top edges included, right and bottom not).
    BOOL PtInRect(POINT point) const
    {
        // With the far edges left out, rectangles that share an edge never both claim a point on
        // it. An empty or crossed rectangle contains no point.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    BOOL EqualRect(LPCRECT other) const
    {
        // Compares edges, not areas, so two empty rectangles at different places are unequal.
        return left == other->left && top == other->top && right == other->right && bottom == other->bottom;
    }

    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT other) { *static_cast<RECT*>(this) = *other; }
    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // Each amount pushes its own edge outwards. Inflating (10, 10, 20, 20) by 2 and 3 through the
    // two-value form gives (8, 7, 22, 23), so the width grows by twice dx.
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // The members of `by` are four distances, not the coordinates of a rectangle.
    void InflateRect(LPCRECT by) { InflateRect(by->left, by->top, by->right, by->bottom); }
    // Deflating is inflating by negated amounts. Taking off more than half the width crosses the
    // edges, and the result then counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(LPCRECT by) { InflateRect(-by->left, -by->top, -by->right, -by->bottom); }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // Shifts by the distance from the present corner, so the size is kept: (5, 5, 15, 10) moved to
    // (0, 0) becomes (0, 0, 10, 5).
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    void NormalizeRect()
    {
        // The two axes are put in order independently, so a rectangle dragged out in either
        // direction ends up normal.
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The overlap of two rectangles; FALSE (and an empty rectangle) when they do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b)
    {
        // The four results are computed before SetRect stores the first one, so `a` or `b` may be
        // this rectangle, as in operator&=. (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10).
        SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        // Rectangles that merely touch end here too: right edge 10 against left edge 10 leaves
        // width 0. Clearing the edges keeps crossed values from reaching the caller.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }
    // The smallest rectangle holding both (an empty one counts for nothing); FALSE when the result is empty.
    BOOL UnionRect(LPCRECT a, LPCRECT b)
    {
        const CRect ra(a), rb(b);
        // An empty rectangle must be left out, or its edges would stretch the result towards its
        // position. When both are empty the edges of `b` are copied as they are, so the result
        // need not be all zeros.
        if (ra.IsRectEmpty()) {
            CopyRect(b);
        } else if (rb.IsRectEmpty()) {
            CopyRect(a);
        } else {
            // As in IntersectRect, the arguments are read before the store, so operator|= can pass
            // this rectangle as `a`.
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom));
        }
        return !IsRectEmpty();
    }

    BOOL operator==(const RECT& other) const { return EqualRect(&other); }
    BOOL operator!=(const RECT& other) const { return !EqualRect(&other); }
    BOOL operator==(const CRect& other) const { return EqualRect(&other); }
    BOOL operator!=(const CRect& other) const { return !EqualRect(&other); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator&=(const RECT& other) { IntersectRect(this, &other); }
    void operator|=(const RECT& other) { UnionRect(this, &other); }
    CRect operator+(POINT point) const
    {
        // Works on a copy, so the operand stays put, unlike with operator+=.
        CRect moved(*this);
        moved.OffsetRect(point);
        return moved;
    }
    CRect operator-(POINT point) const
    {
        CRect moved(*this);
        moved.OffsetRect(-point.x, -point.y);
        return moved;
    }
};
