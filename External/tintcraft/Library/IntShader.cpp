#include "External/tintcraft/Library/IntShader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cstdlib>

#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
bool TagIs(const std::map<int, int>& tags, const char* key, const char* value)
{
    std::map<int, int>::const_iterator it = tags.find(GetShaderTagID(key));
    return it != tags.end() && it->second == GetShaderTagID(value);
}

bool IsShadowLightMode(const Pass& pass)
{
    return TagIs(pass.GetTags(), "LIGHTMODE", "SHADOWCASTER") || TagIs(pass.GetTags(), "LIGHTMODE", "SHADOWCOLLECTOR");
}
}  // namespace

std::string ShaderLookup::GetParsedShaderName() const
{
    return g_LastParsedShaderName;
}

bool ParseQueueAndOffset(const std::string& text, int& outQueue)
{
    static const struct { const char* name; int queue; } kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    const std::string upper = ToUpper(text);
    for (const auto& q : kQueues)
    {
        const size_t n = std::strlen(q.name);
        if (upper.compare(0, n, q.name) != 0)
            continue;
        if (upper.size() == n)
        {
            outQueue = q.queue;
            return true;
        }
        const char* rest = upper.c_str() + n;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        if (end != rest)
        {
            const long value = long(q.queue) + offset;
            outQueue = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
            return true;
        }
    }
    return false;
}

Pass* FindLightModePass(const SubShader& subShader, ShaderPassType lightMode)
{
    static const int kLightModeTag = GetShaderTagID("LIGHTMODE");
    for (int i = 0; i < subShader.GetValidPassCount(); ++i)
    {
        Pass* pass = subShader.GetPass(i);
        std::map<int, int>::const_iterator it = pass->GetTags().find(kLightModeTag);
        if (it != pass->GetTags().end() && StrICmp(GetShaderTagName(it->second).c_str(), kPassLightModeTypeNames[lightMode]) == 0)
            return pass;
    }
    return nullptr;
}

Pass* FindLightModePass(const IntShader& shader, ShaderPassType lightMode)
{
    for (int i = 0; i < shader.GetSubShaderCount(); ++i)
        if (Pass* pass = FindLightModePass(shader.GetSubShader(i), lightMode))
            return pass;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sub-shaders.

SubShader::SubShader()
    : m_PassCount(0), m_UsedChannels(0), m_UsedPropertyNames(kMemShader), m_LOD(0), m_RenderPaths(0), m_HasForwardAdd(false),
      m_FullForwardShadows(false), m_OnlyShadowPassesLeft(false), m_CastsShadows(true), m_ShadowCasterPass(nullptr),
      m_ShadowCollectorPass(nullptr), m_RenderQueue(-1)
{
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

int SubShader::GetTag(int tagID) const
{
    std::map<int, int>::const_iterator it = m_Tags.find(tagID);
    return it != m_Tags.end() ? it->second : -1;
}

SubShader* SubShader::CreateFromSubShader(const SubShader& other)
{
    SubShader* copy = NERIN_NEW(SubShader, kMemShader)();
    copy->m_Passes = other.m_Passes;
    for (Pass* pass : copy->m_Passes)
        pass->Retain();
    copy->m_PassCount = int(copy->m_Passes.size());
    copy->m_Tags = other.m_Tags;
    copy->m_UsedChannels = other.m_UsedChannels;
    copy->m_LOD = other.m_LOD;
    copy->m_CastsShadows = other.m_CastsShadows;
    return copy;
}

void SubShader::InsertDefaultPass(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

void SubShader::FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
        if (pass->GetName() == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
}

const ChannelAssigns* SubShader::ApplyShadowCasterPass(const PropertySheet* sheet)
{
    return m_ShadowCasterPass != nullptr ? m_ShadowCasterPass->ApplyPass(sheet) : nullptr;
}

const ChannelAssigns* SubShader::ApplyShadowCollectorPass(const PropertySheet* sheet)
{
    return m_ShadowCollectorPass != nullptr ? m_ShadowCollectorPass->ApplyPass(sheet) : nullptr;
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}

bool SubShader::IsSubShaderSupported(const PropertySheet* sheet)
{
    bool removedAny = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsPassSupported(sheet))
        {
            ++i;
            continue;
        }
        if (IsShadowLightMode(*pass))
        {
            --m_PassCount;
            ++i;
            continue;
        }
        if (gGraphicsCaps.hasFixedFunction)
        {
            if (!TagIs(pass->GetTags(), "LIGHTMODE", "VertexLMRGBM"))
                return false;
        }
        else
            removedAny = true;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(i));
        --m_PassCount;
    }
    if (!removedAny)
        return true;
    if (m_Passes.empty())
        return false;
    for (Pass* pass : m_Passes)
        if (!IsShadowLightMode(*pass))
            return false;
    m_OnlyShadowPassesLeft = true;
    return true;
}

void SubShader::CollectChannels(const PropertySheet* sheet)
{
    m_UsedChannels = 0;
    for (Pass* pass : m_Passes)
        m_UsedChannels |= pass->CollectPassChannels(sheet);
}

void SubShader::PostLoad()
{
    m_RenderPaths = 0;
    m_FullForwardShadows = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupPassOptions())
        {
            case kPassVertex: m_RenderPaths |= kRenderPathVertexLit; break;
            case kPassVertexLM:
            case kPassVertexLMRGBM: m_RenderPaths |= kRenderPathVertexLitLightmapped; break;
            case kPassLightPrePassBase:
            case kPassLightPrePassFinal: m_RenderPaths |= kRenderPathDeferred; break;
            case kPassForwardBase: m_RenderPaths |= kRenderPathForward; break;
            case kPassForwardAdd:
                m_HasForwardAdd = true;
                if (pass->GetState().GetSupportsFullForwardShadows())
                    m_FullForwardShadows = true;
                break;
            case kPassAlways: hasAlways = true; break;
            default: break;
        }
    }
    if (m_RenderPaths == 0 && hasAlways)
        m_RenderPaths = kRenderPathVertexLit | kRenderPathForward;
    m_ShadowCasterPass = FindLightModePass(*this, kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(*this, kPassShadowCollector);
    if (TagIs(m_Tags, "ForceNoShadowCasting", "true"))
        m_CastsShadows = false;
    m_RenderQueue = -1;
    const int queueTag = GetTag(GetShaderTagID("QUEUE"));
    if (queueTag != -1)
    {
        const std::string value = GetShaderTagName(queueTag);
        if (!ParseQueueAndOffset(value, m_RenderQueue))
            ErrorString("Undefined Queue: '" + value + "'");
    }
}

// ---------------------------------------------------------------------------------------------------
// Runtime shaders.

IntShader::IntShader()
    : m_ActiveSubShader(0), m_RenderQueue(2000), m_MaximumShaderLOD(-1), m_IgnoreProjector(false), m_DefaultProperties(nullptr)
{
    for (int& index : m_RenderPathSubShaders)
        index = -1;
}

IntShader::~IntShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader*& sub : m_SubShaders)
        NERIN_DELETE(sub, kMemShader);
}

void IntShader::MainThreadCleanup()
{
    for (SubShader* sub : m_SubShaders)
        sub->MainThreadCleanup();
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumShaderLOD)
        return;
    m_MaximumShaderLOD = lod;
    PostLoad();
}

void IntShader::PostLoad()
{
    for (SubShader* sub : m_SubShaders)
        sub->PostLoad();
    const int limit = m_MaximumShaderLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumShaderLOD;
    m_ActiveSubShader = -1;
    for (int j = 0; j < kRenderPathCount; ++j)
    {
        m_RenderPathSubShaders[j] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (m_SubShaders[i]->GetLOD() > limit)
                continue;
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = int(i);
            if (m_SubShaders[i]->GetRenderPaths() & (1u << j))
            {
                m_RenderPathSubShaders[j] = int(i);
                break;
            }
        }
    }
    for (int j = 1; j < kRenderPathCount; ++j)
    {
        if (j == 1 || m_RenderPathSubShaders[j] == -1)
            continue;
        for (int k = 0; k < j; ++k)
            if (m_RenderPathSubShaders[k] != -1 && m_RenderPathSubShaders[k] < m_RenderPathSubShaders[j])
            {
                m_RenderPathSubShaders[j] = -1;
                break;
            }
    }
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = *m_SubShaders[size_t(m_ActiveSubShader)];
    const int queueTag = active.GetTag(GetShaderTagID("QUEUE"));
    if (queueTag != -1)
    {
        const std::string value = GetShaderTagName(queueTag);
        if (!ParseQueueAndOffset(value, m_RenderQueue))
            ErrorString("Undefined Queue: '" + value + "'");
    }
    m_IgnoreProjector = TagIs(active.GetTags(), "IGNOREPROJECTOR", "true");
}

int IntShader::GetTag(int tagID, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tagID);
    for (SubShader* sub : m_SubShaders)
    {
        const int value = sub->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

int IntShader::GetRenderQueue(int subShaderIndex) const
{
    const int queue = m_SubShaders[size_t(subShaderIndex)]->GetRenderQueue();
    return queue != -1 ? queue : m_RenderQueue;
}

const std::string* IntShader::GetDependency(const std::string& name) const
{
    for (const std::pair<std::string, std::string>& dep : m_Dependencies)
        if (dep.first == name)
            return &dep.second;
    return nullptr;
}

PropertySheet* IntShader::MakeProperties() const
{
    if (m_DefaultProperties == nullptr)
        return NERIN_NEW(PropertySheet, kMemShader)();
    return NERIN_NEW(PropertySheet, kMemShader)(*m_DefaultProperties);
}

void IntShader::ResolveFallback(ShaderLookup* lookup)
{
    if (m_FallbackName.empty())
        return;
    IntShader* fallback = lookup != nullptr ? lookup->FindShader(m_FallbackName) : nullptr;
    if (fallback == nullptr)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", m_ParsedName.c_str(), m_FallbackName.c_str());
        return;
    }
    if (fallback == this)
        return;
    for (SubShader* sub : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(*sub));
}

void IntShader::LinkShader(ShaderLookup* lookup, ShaderErrors&)
{
    for (const std::pair<std::string, std::string>& dep : m_Dependencies)
        if (lookup == nullptr || lookup->FindShader(dep.second) == nullptr)
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", m_ParsedName.c_str(), dep.first.c_str(), dep.second.c_str());
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        SubShader* sub = m_SubShaders[i];
        const bool forced = TagIs(sub->GetTags(), "ForceSupported", "True");
        const bool supported = sub->IsSubShaderSupported(m_DefaultProperties);
        if (!supported && !forced)
        {
            NERIN_DELETE(sub, kMemShader);
            m_SubShaders.erase(m_SubShaders.begin() + std::ptrdiff_t(i));
        }
    }
    for (SubShader* sub : m_SubShaders)
        sub->CollectChannels(m_DefaultProperties);
}

// ---------------------------------------------------------------------------------------------------
// Building from the parse tree.

SubShader* SubShader::CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderLookup* lookup, ShaderErrors& errors)
{
    SubShader* sub = NERIN_NEW(SubShader, kMemShader)();
    for (const std::unique_ptr<ParserBasePass>& basePass : parsed.m_Passes)
    {
        switch (basePass->m_Type)
        {
            case ParserBasePass::kNormal:
                sub->AddPass(Pass::CreateFromParsedPass(static_cast<const ParserPass&>(*basePass), errors, sub->m_UsedPropertyNames));
                break;
            case ParserBasePass::kGrab:
                sub->AddPass(Pass::CreateFromParsedPass(static_cast<const ParserGrabPass&>(*basePass)));
                break;
            case ParserBasePass::kUse:
            {
                const std::string& reference = static_cast<const ParserUsePass&>(*basePass).m_Name;
                const size_t slash = reference.rfind('/');
                size_t added = 0;
                if (slash == std::string::npos || slash == 0)
                    errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + reference + "'", -1, false, false);
                else
                {
                    IntShader* other = lookup != nullptr ? lookup->FindShader(reference.substr(0, slash)) : nullptr;
                    if (other != nullptr && other->GetSubShaderCount() > 0)
                    {
                        std::vector<Pass*> found;
                        other->GetSubShader(0).FindNamedPasses(reference.substr(slash + 1), found);
                        for (Pass* pass : found)
                            sub->AddPass(pass);
                        added = found.size();
                    }
                }
                if (added == 0)
                {
                    NERIN_DELETE(sub, kMemShader);
                    return nullptr;
                }
                break;
            }
            default: break;
        }
    }
    sub->m_Tags = parsed.m_Tags;
    sub->m_LOD = parsed.m_LOD;
    return sub;
}

IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, ShaderLookup* lookup, ShaderErrors& errors)
{
    if (lookup != nullptr)
        lookup->BeginBuild();
    IntShader* shader = NERIN_NEW(IntShader, kMemShader)();
    shader->m_ParsedName = lookup != nullptr ? lookup->GetParsedShaderName() : parsed.m_Name;
    if (parsed.m_FallbackName.empty() || parsed.m_FallbackName != parsed.m_Name)
        shader->m_FallbackName = parsed.m_FallbackName;
    else
        errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.m_Name.c_str()), 0, true, false);
    shader->m_CustomEditorName = parsed.m_CustomEditorName;
    shader->m_Dependencies = parsed.m_DependencyNames;

    PropertySheet* defaults = NERIN_NEW(PropertySheet, kMemShader)();
    for (const ParserProperty& prop : parsed.m_Props.m_Props)
    {
        const FastPropertyName name(prop.m_Name.c_str());
        switch (prop.m_Type)
        {
            case ParserProperty::kColor:
                defaults->SetColorTag(name);
                defaults->SetVector(name, prop.m_Value);
                break;
            case ParserProperty::kVector: defaults->SetVector(name, prop.m_Value); break;
            case ParserProperty::kFloat:
            case ParserProperty::kRange: defaults->SetFloat(name, prop.m_Value[0]); break;
            case ParserProperty::kTexture: defaults->AddNewTexEnv(name, NERIN_NEW(TexEnv, kMemShader)(prop)); break;
            default: break;
        }
    }
    shader->m_DefaultProperties = defaults;

    for (const std::unique_ptr<ParserSubShader>& parsedSub : parsed.m_SubShaders)
        if (SubShader* sub = SubShader::CreateFromParsedSubShader(*parsedSub, lookup, errors))
            shader->m_SubShaders.push_back(sub);

    shader->ResolveFallback(lookup);
    shader->LinkShader(lookup, errors);
    return shader;
}

IntShader* ParseShader(const char* text, size_t length, ShaderLookup* lookup, ParserShader** outTree, ShaderErrors& errors,
                       GfxDeviceRenderer renderer)
{
    if (outTree != nullptr)
        *outTree = nullptr;
    errors.ClearNonProgramErrors();
    InitTintcraft();
    ParserShader* tree = PreParseShader(text, length, renderer, errors);
    if (tree == nullptr)
        return nullptr;
    if (outTree != nullptr)
        *outTree = tree;
    if (errors.HasErrors())
    {
        if (outTree == nullptr)
            delete tree;
        return nullptr;
    }
    IntShader* shader = IntShader::CreateFromParsedShader(*tree, lookup, errors);
    const bool fallbackOff = tree->m_FallbackOff;
    if (outTree == nullptr)
        delete tree;
    if (shader->GetSubShaderCount() > 0)
        return shader;
    if (!fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    NERIN_DELETE(shader, kMemShader);
    return nullptr;
}
}  // namespace Tintcraft
