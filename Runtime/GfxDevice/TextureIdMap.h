#pragma once
// Process-wide map from a TextureID to the device's native texture handle, for textures created
// around native objects. One instance lives until the process ends; it has no lock and is used on the
// thread that creates textures on the device.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class TextureIdMap
{
public:
    // The first call empties the map; later calls do nothing, so entries survive device recreation.
    static void Initialize();
    static void Uninitialize() {}

    // Inserts or replaces the native handle of an ID.
    static void UpdateTexture(TextureID textureID, intptr_t nativeTexture);
    // The native handle of an ID, or 0 when the ID is not in the map.
    static intptr_t QueryNativeTexture(TextureID textureID);
    static bool Contains(TextureID textureID);
    static void RemoveTexture(TextureID textureID);

    // Robert Jenkins' 32-bit integer mix, the hash of an ID.
    static uint32_t Hash(uint32_t key);
};
