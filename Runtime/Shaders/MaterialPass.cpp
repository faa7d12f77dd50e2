// Pass set-up of materials: the keyword scope, the per-pass display-list cache and the shadow pass hashes.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Selects and applies a pass with the global keywords plus the material's own; restores on every exit.
class KeywordScope
{
public:
    explicit KeywordScope(ShaderKeywordSet materialKeywords) : m_Saved(g_ShaderKeywords)
    {
        g_ShaderKeywords.SetMask(m_Saved.GetMask() | materialKeywords.GetMask());
    }
    ~KeywordScope() { g_ShaderKeywords = m_Saved; }
    KeywordScope(const KeywordScope&) = delete;
    KeywordScope& operator=(const KeywordScope&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

void ReleaseEntry(Nerin::Material::CachedShaderPass& entry)
{
    if (entry.displayList != nullptr)
        entry.displayList->Release();
    entry.displayList = nullptr;
}

// Whether the indices name a sub-shader (and pass, when given) of the shader's runtime form; only
// those get cache entries, so that bad indices never grow the cache.
bool IsCacheable(const Shader& shader, int subShaderIndex, int passNumber)
{
    const Tintcraft::IntShader* parsed = shader.GetParsedShader();
    if (parsed == nullptr || subShaderIndex < 0 || subShaderIndex >= parsed->GetSubShaderCount())
        return false;
    return passNumber < 0 || passNumber < parsed->GetSubShader(subShaderIndex).GetTotalPassCount();
}
}  // namespace

namespace Nerin
{
Material::CachedSubShader& Material::GetCachedSubShader(int subShaderIndex)
{
    if (m_CachedSubShaders.size() <= size_t(subShaderIndex))
        m_CachedSubShaders.resize(size_t(subShaderIndex) + 1);
    return m_CachedSubShaders[size_t(subShaderIndex)];
}

template<class ApplyPass>
const ChannelAssigns* Material::SetCachedPass(CachedShaderPass& entry, bool compareFog, bool mayRecord, ApplyPass apply)
{
    if (entry.displayList != nullptr)
    {
        if (entry.keywords == g_ShaderKeywords && (!compareFog || entry.fogMode == Tintcraft::g_GlobalFogMode))
        {
            entry.displayList->Call();
            return entry.channels;
        }
        ReleaseEntry(entry);
    }
    GfxDevice& device = GetGfxDevice();
    const bool recording = mayRecord && device.BeginRecording(true);
    const ChannelAssigns* channels = apply(EnsureProperties());
    if (recording)
    {
        GfxDisplayList* list = nullptr;
        if (device.EndRecording(&list) && list != nullptr)
        {
            entry.displayList = list;
            entry.channels = channels;
            entry.keywords = g_ShaderKeywords;
            entry.fogMode = compareFog ? Tintcraft::g_GlobalFogMode : 0;
        }
        else if (list != nullptr)
            list->Release();
    }
    return channels;
}

const ChannelAssigns* Material::SetPass(int passNumber, int subShaderIndex, bool allowRecording)
{
    FlushDeferredDraws();
    KeywordScope scope(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (m_PropertiesChanged)
        InvalidateDisplayLists();
    if (!allowRecording || !IsCacheable(*shader, subShaderIndex, passNumber))
        return shader->SetPass(subShaderIndex, passNumber, EnsureProperties());

    CachedSubShader& cached = GetCachedSubShader(subShaderIndex);
    if (cached.passes.size() <= size_t(passNumber))
        cached.passes.resize_initialized(size_t(passNumber) + 1, CachedShaderPass());
    // Grab passes copy the screen as it is at each draw: never recorded.
    const bool mayRecord = !shader->IsGrabPass(subShaderIndex, passNumber);
    return SetCachedPass(cached.passes[size_t(passNumber)], true, mayRecord,
                         [&](const Tintcraft::PropertySheet* sheet) { return shader->SetPass(subShaderIndex, passNumber, sheet); });
}

const ChannelAssigns* Material::SetPassWithShader(int passNumber, Shader* shader, int subShaderIndex)
{
    FlushDeferredDraws();
    if (PPtr<Shader>(shader) == m_Shader)
        return SetPass(passNumber, subShaderIndex, true);
    KeywordScope scope(m_ShaderKeywordSet);
    const Tintcraft::PropertySheet* sheet = EnsureProperties();
    return shader != nullptr ? shader->SetPass(subShaderIndex, passNumber, sheet) : nullptr;
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShaderIndex)
{
    KeywordScope scope(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (m_PropertiesChanged)
        InvalidateDisplayLists();
    if (!IsCacheable(*shader, subShaderIndex, -1))
        return shader->SetShadowCasterPass(subShaderIndex, EnsureProperties());
    return SetCachedPass(GetCachedSubShader(subShaderIndex).shadowCaster, false, true,
                         [&](const Tintcraft::PropertySheet* sheet) { return shader->SetShadowCasterPass(subShaderIndex, sheet); });
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShaderIndex)
{
    KeywordScope scope(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (m_PropertiesChanged)
        InvalidateDisplayLists();
    if (!IsCacheable(*shader, subShaderIndex, -1))
        return shader->SetShadowCollectorPass(subShaderIndex, EnsureProperties());
    return SetCachedPass(GetCachedSubShader(subShaderIndex).shadowCollector, false, true,
                         [&](const Tintcraft::PropertySheet* sheet) { return shader->SetShadowCollectorPass(subShaderIndex, sheet); });
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    KeywordScope scope(m_ShaderKeywordSet);
    const Tintcraft::PropertySheet* sheet = EnsureProperties();
    return shader != nullptr ? shader->SetShadowCasterPass(subShaderIndex, sheet) : nullptr;
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    KeywordScope scope(m_ShaderKeywordSet);
    const Tintcraft::PropertySheet* sheet = EnsureProperties();
    return shader != nullptr ? shader->SetShadowCollectorPass(subShaderIndex, sheet) : nullptr;
}

void Material::InvalidateDisplayLists()
{
    for (CachedSubShader& cached : m_CachedSubShaders)
    {
        for (CachedShaderPass& entry : cached.passes)
            ReleaseEntry(entry);
        ReleaseEntry(cached.shadowCaster);
        ReleaseEntry(cached.shadowCollector);
    }
    m_PropertiesChanged = false;
}

void Material::UpdatePassHashes()
{
    m_ShadowCasterHash = 0;
    m_ShadowCollectorHash = 0;
    Shader* shader = ResolveOwnShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    if (Tintcraft::Pass* pass = shader->GetShadowCasterPass())
        m_ShadowCasterHash = pass->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    if (Tintcraft::Pass* pass = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = pass->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
}

void Material::UpdatePassHashesOnPropertyChange(Tintcraft::FastPropertyName name)
{
    Shader* shader = ResolveOwnShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    Tintcraft::Pass* caster = shader->GetShadowCasterPass();
    if (caster != nullptr && caster->GetPropertyNames().Contains(name))
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
    Tintcraft::Pass* collector = shader->GetShadowCollectorPass();
    if (collector != nullptr && collector->GetPropertyNames().Contains(name))
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties);
}
}  // namespace Nerin
