#pragma once
// Screen rectangle: x, y, width, height; the right edge is x + width and the far edge y + height.
// The default rectangle is all zero.

#include "Runtime/Math/Vector2.h"

class Rectf
{
public:
    float x, y, width, height;

    constexpr Rectf() : x(0.0F), y(0.0F), width(0.0F), height(0.0F) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    void Set(float inX, float inY, float inWidth, float inHeight) { x = inX; y = inY; width = inWidth; height = inHeight; }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }

    // Moves the rectangle so that its centre is (cx, cy); the size is kept.
    void SetCenterPos(float cx, float cy) { x = cx - width / 2.0F; y = cy - height / 2.0F; }
    Vector2f GetCenterPos() const { return Vector2f(x + width / 2.0F, y + height / 2.0F); }

    // Shrinks this rectangle to its intersection with r; an empty intersection gets zero width or height.
    void Clamp(const Rectf& r)
    {
        float newX = Max(x, r.x);
        float newY = Max(y, r.y);
        width = Max(0.0F, Min(r.x + r.width, x + width) - newX);
        height = Max(0.0F, Min(r.y + r.height, y + height) - newY);
        x = newX;
        y = newY;
    }

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
    static const char* GetTypeString() { return "Rectf"; }
};
