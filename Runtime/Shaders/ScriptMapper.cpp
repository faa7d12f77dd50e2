#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

const char* const kBackwardsCompatShaderNames[kBackwardsCompatShaderNameCount][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

const char* GetBackwardsCompatShaderName(const NerinStr& name)
{
    for (int i = 0; i < kBackwardsCompatShaderNameCount; ++i)
        if (name == kBackwardsCompatShaderNames[i][0])
            return kBackwardsCompatShaderNames[i][1];
    return nullptr;
}

Shader* NameToObjectMap::Find(const NerinStr& name) const
{
    Shader* result = nullptr;
    std::pair<NameToObject::const_iterator, NameToObject::const_iterator> range = m_NameToObject.equal_range(name);
    for (NameToObject::const_iterator it = range.first; it != range.second; ++it)
    {
        if (it->second.IsNull())
            continue;
        Shader* shader = it->second;
        if (shader == nullptr)
            continue;
        if (result == nullptr || (shader->GetHideFlags() & 13) != 13)
            result = shader;
    }
    return result;
}

void NameToObjectMap::Add(const NerinStr& name, PPtr<Shader> shader)
{
    Remove(shader);
    m_ObjectToName.insert(std::make_pair(shader, name));
    m_NameToObject.insert(std::make_pair(name, shader));
}

bool NameToObjectMap::Remove(PPtr<Shader> shader)
{
    bool removed = false;
    for (NameToObject::iterator it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second == shader)
        {
            it = m_NameToObject.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    m_ObjectToName.erase(shader);
    return removed;
}

void NameToObjectMap::Rebuild()
{
    m_NameToObject.clear();
    for (ObjectToName::const_iterator it = m_ObjectToName.begin(); it != m_ObjectToName.end(); ++it)
        m_NameToObject.insert(std::make_pair(it->second, it->first));
}

Shader* ScriptMapper::FindShader(const NerinStr& name) const
{
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = GetBackwardsCompatShaderName(name);
    return current != nullptr ? m_Shaders.Find(NerinStr(current)) : nullptr;
}

void ScriptMapper::AddShader(Shader& shader)
{
    m_Shaders.Add(shader.GetScriptClassName(), PPtr<Shader>(&shader));
}

void ScriptMapper::AddBuiltinShader(const NerinStr& name, PPtr<Shader> shader)
{
    m_Shaders.Add(name, shader);
}

ScriptMapper& GetScriptMapper()
{
    return *static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

NERIN_IMPLEMENT_CLASS(ScriptMapper, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
INSTANTIATE_TEMPLATE_TRANSFER(ScriptMapper)
