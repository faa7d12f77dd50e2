#pragma once
// Textures made from decoded images (ImageFiles.h): 2D textures, cube maps of six faces and volume
// textures, each with its mip chain (the player's own box filter, level by level down to 1 x 1) and in
// the format asked: DXT1 or DXT5 blocks (the player's block compressor), RGBA32, RGB24 or Alpha8. A
// normal map is stored as the player's normal-map shaders read it: compressed, x in alpha and y in the
// colour channels (DXT5nm); uncompressed, as it is.

#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/Images/ImageFiles.h"

class Cubemap;
class Texture;
class Texture2D;
class Texture3D;

enum class ImageTextureFormat
{
    // DXT5 for an image with alpha, DXT1 for one without.
    Compressed,
    DXT1,
    DXT5,
    RGBA32,
    RGB24,
    Alpha8
};

struct ImageTextureSettings
{
    ImageTextureFormat format = ImageTextureFormat::Compressed;
    bool mipMaps = true;
    // 0 point, 1 bilinear, 2 trilinear.
    int filterMode = 1;
    int aniso = 1;
    // 0 repeat, 1 clamp.
    int wrapMode = 0;
    float mipBias = 0.0F;
    bool normalMap = false;
};

// The word of a format ("dxt1", "dxt5", "rgba32", "rgb24", "alpha8", "compressed"); false for another.
bool ParseImageTextureFormat(const std::string& word, ImageTextureFormat& out);

// Gives the texture the image's pixels in the settings' format, with its filter, wrap and anisotropy.
// False, with the reason, when the texture cannot be made at the image's size.
bool FillTextureFromImage(Texture2D& texture, const DecodedImage& image, const ImageTextureSettings& settings, std::string& error);
// The six faces in the order +X, -X, +Y, -Y, +Z, -Z, each as seen from inside the cube with its top row
// up: square, of one power-of-two size.
bool FillCubemapFromImages(Cubemap& cubemap, const DecodedImage (&faces)[6], const ImageTextureSettings& settings, std::string& error);
// Slices 0 to depth - 1 of width x height pixels each (every slice that size), in RGBA32 or Alpha8; sides
// powers of two up to 1024.
bool FillTexture3DFromImages(Texture3D& texture, const std::vector<DecodedImage>& slices, const ImageTextureSettings& settings,
                             std::string& error);
// The filter, wrap, anisotropy and mip bias of the settings.
void ApplyImageTextureSettings(Texture& texture, const ImageTextureSettings& settings);
