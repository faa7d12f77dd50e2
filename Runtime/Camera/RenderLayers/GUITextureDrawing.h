#pragma once
// Textured screen quads: a texture drawn into a rectangle of whatever pixel space the caller has loaded
// on the device, whole or as a nine-slice grid whose borders keep their pixel size, with the built-in
// shader "Internal-GUITexture.shader" (or a material of the caller's). The edge at rect.y + rect.height
// takes the source rectangle's lower texture coordinate, so the image is upright where y grows
// downwards, as in the immediate-mode GUI. Edges snap to whole pixels (floor(x + 0.5)). The GUI
// material is made on first use (hide flags 13) and kept; when the built-in shader is missing nothing
// is drawn with it. One chunk of the device's dynamic buffer per quad. Main thread only.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Shader;
class Texture;
namespace Nerin
{
class Material;
}
namespace Tintcraft
{
class PropertySheet;
}

// Creates the GUI material and shader from the built-in "Internal-GUITexture.shader" when the material
// does not exist yet.
void InitializeGUIShaders();
// The same with a shader given by the caller (programs without the built-in resources file); null
// does nothing.
void InitializeGUIShadersWithShader(Shader* shader);
// Forgets the GUI material and shader (the objects stay with the object registry).
void CleanupGUIShaders();
// Null while there is none.
Nerin::Material* GetGUI2DMaterial();
Shader* GetGUI2DShader();

// Puts the texture into the sheet's "_MainTex" with its scale: data size over device size for a
// non-power-of-two 2D texture the device cannot use at its own size, else the texture's UV scale.
void HandleGUITextureProps(Tintcraft::PropertySheet& sheet, Texture* texture);
// The scale that samples only the data area of a non-power-of-two 2D texture on a device that cannot
// use it at its own size; false, and (1, 1), when none is needed. mipLimit: the master texture limit
// with mip maps, else 0.
bool CalculateNPOTTextureScale(const Texture& texture, int dataWidth, int dataHeight, float& outX, float& outY);

// Borders in pixels (left, right, top, bottom); all 0 draws one quad (4 vertices, 6 indices), else the
// nine-slice grid (16 vertices, 54 indices). A null material uses the GUI material. A null texture logs
// "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Nerin::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Nerin::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Nerin::Material* material);

// One vertex of a screen quad: channels position, colour and first texture coordinates (mask 13).
struct GUIQuadVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIQuadVertex) == 24, "the default layout of channel mask 13");
const unsigned kGUIQuadChannelMask = 13;

// The 54 indices of a 4 x 4 vertex grid (vertex 4j + i at row j, column i): two triangles per cell.
void FillNineSliceIndices(unsigned short* indices);
// Red and blue exchanged when the device asks for it.
ColorRGBA32 GUIVertexColor(ColorRGBA32 color);
