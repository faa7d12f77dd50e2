#include "Tools/SerializedFileWriter/Images/StbImage.h"

#include <climits>


#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace
{
std::string Why()
{
    const char* why = stbi_failure_reason();
    return why != nullptr ? why : "unknown";
}
} // namespace

bool ReadStbImageHeader(const uint8_t* bytes, size_t size, int& width, int& height, int& channels, std::string& reason)
{
    if (size > size_t(INT_MAX))
        return reason = "too large", false;
    if (!stbi_info_from_memory(bytes, int(size), &width, &height, &channels))
        return reason = Why(), false;
    return true;
}

bool DecodeStbImage(const uint8_t* bytes, size_t size, int& width, int& height, int& channels, std::vector<uint8_t>& rgba,
                    std::string& reason)
{
    if (size > size_t(INT_MAX))
        return reason = "too large", false;
    stbi_set_flip_vertically_on_load(1);
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return reason = Why(), false;
    rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}
