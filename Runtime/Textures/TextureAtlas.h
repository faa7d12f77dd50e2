#pragma once
// Texture atlas packing: places a set of textures into one texture and reports, per input, the
// rectangle it covers in normalised texture coordinates. Placement is a binary space partition over a
// tree of rectangles; the atlas grows by powers of two (the smaller side first) up to the maximum size,
// and when even that is too small every input shrinks to three quarters and packing starts again, at
// most 100 times. DXT1 and DXT5 inputs are copied block by block when none was reduced and mip maps are
// on all or none of them; anything else is blitted into an ARGB32 atlas. Main thread only (the atlas
// is a texture object); the atlas is left untouched when packing fails.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Rectf;
class Texture2D;


namespace TextureAtlasPacking
{
// One rectangle of the partition tree, in texels. A leaf that is not taken is free space; a taken leaf
// holds one input. A node owns its children.
class Node
{
public:
    Node(float x, float y, float width, float height);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The leaf that receives a width x height rectangle plus padding, or null when it does not fit.
    // With alignTo4 a split places the second child on a multiple of 4 texels.
    Node* Insert(float width, float height, int padding, bool alignTo4);

    Node* GetChild(int index) const { return m_Child[index]; }
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    bool IsTaken() const { return m_Taken; }

private:
    Node* m_Child[2] = {nullptr, nullptr};
    float m_X, m_Y, m_Width, m_Height;
    bool m_Taken = false;
};
} // namespace TextureAtlasPacking

// Packs count distinct, non-null textures (at least one) into atlas, whose size never exceeds
// max(maximumAtlasSize, 8) per side. initFlags go to Texture2D::InitTexture (mip maps are added when
// an input has them). Writes count rectangles. The atlas is not uploaded. False when nothing fits.
bool PackTextureAtlas(Texture2D* atlas, int maximumAtlasSize, int count, Texture2D* const* textures,
                      Rectf* outRects, int padding, int initFlags);

// The engine's entry: the maximum size is capped at the device's limit; a texture listed twice gets
// the first listing's rectangle and a null entry the empty rectangle. With upload the atlas gets its
// mip levels rebuilt (uncompressed formats) and goes to the device; makeNoLongerReadable then drops
// its pixel data for good.
bool PackTextureAtlasSimple(Texture2D* atlas, int maximumAtlasSize, int count, Texture2D* const* textures,
                            Rectf* outRects, int padding, bool upload, bool makeNoLongerReadable);

// Packs plain sizes into square atlases of atlasSize texels, opening a new atlas whenever the open
// ones are full. A size that not even an empty atlas takes is scaled down, keeping its aspect ratio,
// until its longer side is atlasSize; the scaled size is written back into sizes.
void PackAtlases(dynamic_array<Vector2f>& sizes, int atlasSize, int padding, dynamic_array<Vector2f>& outPositions,
                 dynamic_array<int>& outAtlasIndices, int& outAtlasCount);
