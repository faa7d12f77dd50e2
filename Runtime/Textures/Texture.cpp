#include "Runtime/Textures/Texture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IProceduralTextures.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Master texture limit and the anisotropic-filtering policy; main thread only.
int gTextureBaseLevel = 0;
int gAnisoSetting = Texture::kAnisoPerTexture;
int gAnisoMaxLevel = 16;
int gForceAnisoMinLevel = 9;
const int kDefaultForceAnisoMinLevel = 9;
const int kDefaultAnisoMaxLevel = 16;

Texture* ResolveTexture(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Texture)))
        return nullptr;
    return static_cast<Texture*>(object);
}
} // namespace

GfxDevice* GetGfxDeviceIfAny()
{
    return GetGfxDeviceIfMade();
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TextureID(0), m_LightmapFormat(kTexUsageNone), m_ColorSpace(kTexColorSpaceLinear),
      m_UVScaleX(1.0F), m_UVScaleY(1.0F), m_TexelSizeX(1.0F), m_TexelSizeY(1.0F)
{
    m_TextureSettings.Reset();
    // A texture may be constructed before any device exists; it then takes its ID on first use.
    if (IsGfxDevice())
        m_TextureID = GetUncheckedGfxDevice().CreateTextureID();
}

Texture::~Texture()
{
    ReleaseTextureIDAndUsers();
}

TextureID Texture::EnsureTextureID()
{
    if (m_TextureID == 0 && IsGfxDevice())
        m_TextureID = GetUncheckedGfxDevice().CreateTextureID();
    return m_TextureID;
}

void Texture::ReleaseTextureIDAndUsers()
{
    if (m_TextureID != 0 && IsGfxDevice())
        GetUncheckedGfxDevice().FreeTextureID(m_TextureID);
    m_TextureID = 0;
    for (TexEnvLink* user : m_TexEnvUsers)
    {
        user->m_TextureLink = nullptr;
        user->m_TextureUserIndex = 0;
    }
    std::vector<TexEnvLink*>().swap(m_TexEnvUsers);
}

bool Texture::MainThreadCleanup()
{
    ReleaseTextureIDAndUsers();
    return Super::MainThreadCleanup();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = kTexUsageNone;
    m_ColorSpace = kTexColorSpaceLinear;
}

TextureColorSpace Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(EnsureTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

intptr_t Texture::GetNativeTexturePtr() const
{
    GfxDevice* device = GetGfxDeviceIfAny();
    return device ? device->GetNativeTexturePointer(m_TextureID) : 0;
}

void Texture::AddTexEnvUser(TexEnvLink* user)
{
    user->m_TextureLink = this;
    user->m_TextureUserIndex = uint32_t(m_TexEnvUsers.size());
    m_TexEnvUsers.push_back(user);
}

void Texture::RemoveTexEnvUser(TexEnvLink* user, uint32_t index)
{
    if (index >= m_TexEnvUsers.size() || m_TexEnvUsers[index] != user)
    {
        ErrorStringObject("Texture environment is not in the user list of this texture", this);
        return;
    }
    TexEnvLink* moved = m_TexEnvUsers.back();
    m_TexEnvUsers[index] = moved;
    moved->m_TextureLink = this;
    moved->m_TextureUserIndex = index;
    m_TexEnvUsers.pop_back();
    user->m_TextureLink = nullptr;
    user->m_TextureUserIndex = 0;
}

void Texture::NotifyUVScaleChanged()
{
    for (TexEnvLink* user : m_TexEnvUsers)
        user->TextureUVScaleChanged(m_UVScaleX, m_UVScaleY);
}

void Texture::NotifyMipBiasChanged()
{
    for (TexEnvLink* user : m_TexEnvUsers)
        user->TextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

int Texture::GetMasterTextureLimit()
{
    return gTextureBaseLevel;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gTextureBaseLevel)
        return;
    gTextureBaseLevel = limit;
    if (!reloadTextures)
        return;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Texture), &ids, false);
    for (int id : ids)
    {
        if (Texture* texture = ResolveTexture(id))
        {
            texture->UnloadFromGfxDevice(false);
            texture->UploadToGfxDevice();
        }
    }
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetAnisoLimit(int mode)
{
    ApplyAnisoSetting(mode, false);
}

void Texture::ApplyAnisoSetting(int mode, bool force)
{
    if (mode == gAnisoSetting && !force)
        return;
    gAnisoSetting = mode;
    int minimum = 1, maximum = gAnisoMaxLevel;
    if (mode == kAnisoDisable)
        maximum = 1;
    else if (mode == kAnisoForceEnable)
        minimum = gForceAnisoMinLevel;
    TextureSettings::SetAnisoLimits(minimum, maximum);

    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

void Texture::SetGlobalAnisoLimits(int forcedMinimum, int maximum)
{
    if (forcedMinimum == -1)
        forcedMinimum = kDefaultForceAnisoMinLevel;
    if (maximum == -1)
        maximum = kDefaultAnisoMaxLevel;
    if (forcedMinimum == gForceAnisoMinLevel && maximum == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = forcedMinimum;
    gAnisoMaxLevel = maximum;
    ApplyAnisoSetting(gAnisoSetting, true);
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Texture), &ids, true);
    for (int id : ids)
    {
        Texture* texture = ResolveTexture(id);
        if (texture == nullptr)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    if (IProceduralTextures* procedural = GetIProceduralTextures())
        procedural->ReloadProceduralTextures(unload, load);
}

NERIN_IMPLEMENT_ABSTRACT_CLASS(Texture, nullptr, nullptr, nullptr)
