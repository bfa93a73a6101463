// Frame Work rectangles (right and bottom exclusive).
#include "framework/fw.h"

#include <algorithm>
#include <cmath>

namespace {

void Zero(FWRect* r)
{
    r->left = r->top = r->right = r->bottom = 0;
}

// Truncates toward zero; values that are not numbers or out of range give 0.
int32_t Trunc(double v)
{
    // Converting an out-of-range double to an integer is undefined in C++. The lower limit is
    // -2147483649 because -2147483648.9 still truncates to a valid value.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        return 0;
    return (int32_t)v;
}

} // namespace

void FW_RectSet(FWRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

void FW_RectOffset(FWRect* r, int32_t dx, int32_t dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

int FW_RectContains(const FWRect* r, int32_t x, int32_t y)
{
    return r->left <= x && x < r->right && r->top <= y && y < r->bottom ? 1 : 0;
}

int FW_RectIntersect(const FWRect* a, const FWRect* b, FWRect* out)
{
    // Built in a local, so out may be the same rectangle as a or b. For example (0,0,10,10) and
    // (5,5,20,20) give (5,5,10,10); rectangles that merely share an edge do not intersect.
    FWRect t{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom)};
    if (t.left < t.right && t.top < t.bottom) {
        *out = t;
        return 1;
    }
    Zero(out);
    return 0;
}

int FW_RectUnion(const FWRect* a, const FWRect* b, FWRect* out)
{
    // Only a rectangle with neither width nor height is empty here; one that lacks just one of
    // them still widens the union.
    bool aEmpty = a->right == a->left && a->bottom == a->top;
    bool bEmpty = b->right == b->left && b->bottom == b->top;
    if (aEmpty && bEmpty) {
        Zero(out);
        return 0;
    }
    if (aEmpty || bEmpty) {
        *out = aEmpty ? *b : *a;
        return 1;
    }
    FWRect t{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
             std::max(a->bottom, b->bottom)};
    if (t.left < t.right && t.top < t.bottom) {
        *out = t;
        return 1;
    }
    Zero(out);
    return 0;
}

void FW_RectFit(const FWRect* shape, const FWRect* frame, FWRect* out)
{
    // Widening to double before subtracting keeps the differences from overflowing.
    double w1 = (double)shape->right - shape->left, h1 = (double)shape->bottom - shape->top;
    double w2 = (double)frame->right - frame->left, h2 = (double)frame->bottom - frame->top;
    FWRect t;
    // The shape is relatively wider than the frame, so the width is filled. A 200x100 shape in a
    // 100x100 frame at the origin compares 2 > 1, gets height 50 and runs from top 25 to bottom
    // 75.
    if (w1 / w2 > h1 / h2) {
        int32_t height = Trunc(w2 / (w1 / h1));
        t.left = frame->left;
        t.right = frame->right;
        t.top = frame->top + Trunc(h2 - height) / 2;
        t.bottom = t.top + height;
    } else {
        // Here the height is filled. A 100x200 shape in the same frame gets width 50, from left 25
        // to right 75.
        int32_t width = Trunc(h2 * (w1 / h1));
        t.top = frame->top;
        t.bottom = frame->bottom;
        t.left = frame->left + Trunc(w2 - width) / 2;
        t.right = t.left + width;
    }
    *out = t;
}
