// Connects the shader library's texture environments to texture objects, the default textures and the
// materials that own their sheets.

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
class TexEnvTextures : public Tintcraft::ITexEnvTextures
{
public:
    bool GetInfo(const Texture& texture, Tintcraft::TexEnvTextureInfo& out) override
    {
    out.textureID = texture.GetTextureID();
    out.dimension = texture.GetDimension();
    out.uvScale[0] = texture.GetUVScaleX();
    out.uvScale[1] = texture.GetUVScaleY();
    out.mipBias = texture.GetMipMapBias();
    out.texelSize[0] = texture.GetTexelSizeX();
    out.texelSize[1] = texture.GetTexelSizeY();
    out.glWidth = texture.GetGLWidth();
    out.glHeight = texture.GetGLHeight();
    return true;
    }
    void AddUser(Texture& texture, TexEnvLink* user) override { texture.AddTexEnvUser(user); }
    void RemoveUser(Texture& texture, TexEnvLink* user, uint32_t index) override { texture.RemoveTexEnvUser(user, index); }
    TextureID GetDefaultTexture(TextureDimension dimension) override { return builtintex::GetDefaultTexture(dimension); }
    void MarkOwnerMaterialChanged(Nerin::Material& material) override { material.SetPropertiesChanged(); }
};
TexEnvTextures s_TexEnvTextures;
}  // namespace

void InstallShaderTextureServices()
{
    Tintcraft::SetITexEnvTextures(&s_TexEnvTextures);
}
