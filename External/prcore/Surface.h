#pragma once
// Surfaces are non-owning views of pixel memory (rows top to bottom, row y at image + y × pitch);
// Bitmap owns its memory. BlitImage converts between any two described formats and optionally scales
// (nearest or bilinear, 16.16 fixed point); ClearImage fills chosen channels; FlipImageY mirrors rows.
// Nothing here reports failure: a blit with nothing to do returns without effect, and violated
// preconditions are logged as assertions.

#include <cstdint>

#include "External/prcore/PixelFormat.h"

namespace prcore
{
struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Rect() = default;
    Rect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    // Overlap of a and b into this rectangle; false when they do not overlap.
    bool Intersect(const Rect& a, const Rect& b);
    bool PointInside(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    float GetAspect() const { return float(width) / float(height); }
};

class Surface
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,
        BLIT_SCALE = 1,
        BLIT_BILINEAR_SCALE = 2
    };
    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_ALL = 3
    };

    Surface() = default;
    Surface(int width, int height, int pitch, const PixelFormat& format, void* image);

    // Converts the source into this surface; scales when the sizes differ and the mode asks for it.
    void BlitImage(const Surface& source, BlitMode mode);
    // Copies the source unscaled with its top-left corner at (x, y), clipped to both surfaces.
    void BlitImage(int x, int y, const Surface& source);
    // Fills the channels the mode selects (CLEAR_COLOR colour or intensity, CLEAR_ALPHA alpha).
    void ClearImage(const color32& color, ClearMode mode);
    void FlipImageY();

    // The half and float paths of BlitImage and ClearImage.
    void BlitImageFloat(const Surface& source, BlitMode mode);
    void ClearImageFloat(const color32& color, ClearMode mode);

    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
    uint8_t* image = nullptr;
};

class Bitmap : public Surface
{
public:
    Bitmap() = default;
    // Uninitialised pixels, tightly packed, with one spare pixel after the last row.
    Bitmap(int width, int height, const PixelFormat& format);
    // A tightly packed copy of the surface's pixels.
    explicit Bitmap(const Surface& surface);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& source);
    ~Bitmap();
};
} // namespace prcore
