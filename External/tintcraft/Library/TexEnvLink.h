#pragma once
// TexEnvLink: the part of a texture environment that a texture object reads and writes. A texture keeps
// a list of the environments that point at it; each environment holds the back-reference to that
// texture, its position in the texture's user list, and takes the texture's two change notices.

#include <cstdint>

class Texture;

class TexEnvLink
{
public:
    // Called by the linked texture, in user-list order.
    virtual void TextureUVScaleChanged(float u, float v) = 0;
    virtual void TextureMipBiasChanged(float mipBias) = 0;

    // The texture whose user list holds this environment, or null; its position in that list.
    Texture* GetTextureLink() const { return m_TextureLink; }
    uint32_t GetTextureUserIndex() const { return m_TextureUserIndex; }

protected:
    TexEnvLink() = default;
    ~TexEnvLink() = default;

private:
    friend class Texture;
    Texture* m_TextureLink = nullptr;
    uint32_t m_TextureUserIndex = 0;
};
