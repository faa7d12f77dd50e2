#include "PlatformDependent/Linux/PlayerPlatform/LowerResBlitTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
    if (m_TextureID != 0)
        TextureIdMap::RemoveTexture(m_TextureID);
}

bool LowerResBlitTexture::MainThreadCleanup()
{
    // The OpenGL texture is the screen manager's; only the mapping of this texture's ID goes.
    if (m_TextureID != 0)
        TextureIdMap::RemoveTexture(m_TextureID);
    return Super::MainThreadCleanup();
}

LowerResBlitTexture* LowerResBlitTexture::CreateHidden()
{
    LowerResBlitTexture* texture = NERIN_NEW(LowerResBlitTexture, kMemTexture)(kMemTexture, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(13);
    return texture;
}

void LowerResBlitTexture::Create(unsigned int glTextureName, int width, int height)
{
    const TextureID id = EnsureTextureID();
    if (id != 0)
    {
        if (glTextureName != 0)
            TextureIdMap::UpdateTexture(id, intptr_t(glTextureName));
        else
            TextureIdMap::RemoveTexture(id);
    }
    m_Width = width;
    m_Height = height;
    m_TexelSizeX = width > 0 ? 1.0F / float(width) : 1.0F;
    m_TexelSizeY = height > 0 ? 1.0F / float(height) : 1.0F;
}
