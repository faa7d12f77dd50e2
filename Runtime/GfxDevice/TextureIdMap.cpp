#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
struct TextureIDHash
{
    size_t operator()(TextureID id) const { return TextureIdMap::Hash(id); }
};

typedef google::dense_hash_map<TextureID, intptr_t, TextureIDHash> NativeTextureMap;

NativeTextureMap& GetMap()
{
    static NativeTextureMap* s_Map = nullptr;
    if (s_Map == nullptr)
    {
        // Leaked on purpose: the map outlives every device, up to process exit.
        s_Map = new NativeTextureMap(32);
        s_Map->set_empty_key(TextureID(-1));
        s_Map->set_deleted_key(TextureID(-2));
    }
    return *s_Map;
}

bool s_Initialized = false;
} // namespace

uint32_t TextureIdMap::Hash(uint32_t a)
{
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}

void TextureIdMap::Initialize()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    GetMap().clear();
}

void TextureIdMap::UpdateTexture(TextureID textureID, intptr_t nativeTexture)
{
    // The two reserved keys cannot be stored in the map.
    if (textureID == TextureID(-1) || textureID == TextureID(-2))
        return;
    GetMap()[textureID] = nativeTexture;
}

intptr_t TextureIdMap::QueryNativeTexture(TextureID textureID)
{
    if (textureID == TextureID(-1) || textureID == TextureID(-2))
        return 0;
    NativeTextureMap& map = GetMap();
    NativeTextureMap::const_iterator it = map.find(textureID);
    return it == map.end() ? 0 : it->second;
}

bool TextureIdMap::Contains(TextureID textureID)
{
    if (textureID == TextureID(-1) || textureID == TextureID(-2))
        return false;
    NativeTextureMap& map = GetMap();
    return map.find(textureID) != map.end();
}

void TextureIdMap::RemoveTexture(TextureID textureID)
{
    if (textureID == TextureID(-1) || textureID == TextureID(-2))
        return;
    GetMap().erase(textureID);
}
