#include "External/tintcraft/Library/ShaderProgram.h"

#include <cstring>
#include <map>

#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Tintcraft
{
void ThreadSharedObject::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        ThreadSharedObject* self = this;
        NERIN_DELETE(self, kMemShader);
    }
}

ChannelAssigns ChannelsFromParsed(const ParserBindChannels& parsed)
{
    ChannelAssigns channels;
    for (int component = 0; component < kParserVertexComponentCount && component < kVertexCompCount; ++component)
        if (parsed.m_Channels[component] >= 0)
            channels.Bind(ShaderChannel(parsed.m_Channels[component]), VertexComponent(component));
    channels.RecalculateIsDirectlyWired();
    return channels;
}

// ---------------------------------------------------------------------------------------------------
// Sub-programs.

SubProgram::SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names) : m_GpuProgram(nullptr)
{
    SetPerFogModeParamsEnabled(false);
    if (IsGfxDevice())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(this, source, errors, names);
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
        NERIN_DELETE(m_GpuProgram, kMemShader);
    for (GpuProgramParameters*& params : m_ParamSets)
        NERIN_DELETE(params, kMemShader);
}

void SubProgram::SetPerFogModeParamsEnabled(bool enabled)
{
    const size_t wanted = enabled ? size_t(kFogModeCount) : 1u;
    while (m_ParamSets.size() > wanted)
    {
        NERIN_DELETE(m_ParamSets.back(), kMemShader);
        m_ParamSets.pop_back();
    }
    while (m_ParamSets.size() < wanted)
        m_ParamSets.push_back(NERIN_NEW(GpuProgramParameters, kMemShader)());
    for (int i = 0; i < kFogModeCount; ++i)
        m_PerFogParams[i] = m_ParamSets[enabled ? size_t(i) : 0u];
}

GpuProgramParameters& SubProgram::GetParams(int fogMode)
{
    return *m_PerFogParams[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0];
}

const GpuProgramParameters& SubProgram::GetParams(int fogMode) const
{
    return *m_PerFogParams[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0];
}

void SubProgram::ApplySubProgram(int fogMode, const PropertySheet* sheet)
{
    const GpuProgramParameters& params = GetParams(fogMode);
    const size_t size = size_t(params.GetValuesSize());
    alignas(16) uint8_t stackBuffer[kMaxStackValueBufferBytes - 15 + 1];
    uint8_t* buffer = stackBuffer;
    const bool onHeap = size + 15 > kMaxStackValueBufferBytes;
    if (onHeap)
        buffer = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemRendererTemp, size, 16));
    params.PrepareValues(sheet, buffer, buffer, nullptr, nullptr);
    if (m_GpuProgram != nullptr)
        m_GpuProgram->ApplyGpuProgram(params, buffer);
    if (onHeap)
        NERIN_FREE(kMemRendererTemp, buffer);
}

void SubProgram::ApplySubProgram(int fogMode, const uint8_t* values)
{
    if (m_GpuProgram != nullptr)
        m_GpuProgram->ApplyGpuProgram(GetParams(fogMode), values);
}

void SubProgram::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    const GpuProgramParameters::TextureParameterArray& textures = GetParams(0).GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        int dimension = -1, texGen = -1;
        shaderprops::GetTexEnvInfo(sheet, textures[i].m_Name, dimension, texGen);
        if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
            channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        else if (texGen == kTexGenObject)
            continue;
        else
            channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + int(i)));
    }
}

SubProgram* SubProgram::CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names)
{
    SubProgram* sub = NERIN_NEW(SubProgram, kMemShader)(parsed.m_Source, errors, names);
    if (sub->m_Channels.IsEmpty())
    {
        sub->m_Channels = ChannelsFromParsed(parsed.m_BindChannels);
        if (sub->m_Channels.IsEmpty())
            sub->m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    GpuProgramParameters& params = sub->GetParams(0);
    for (const ParserSubProgram::VectorParameter& p : parsed.m_VectorParams)
        params.AddVectorParam(p.m_Index, p.m_Dim, p.m_Name.c_str(), -1, names);
    for (const ParserSubProgram::MatrixParameter& p : parsed.m_MatrixParams)
        params.AddMatrixParam(p.m_Index, p.m_Name.c_str(), p.m_RowCount, 4, -1, names);
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& p : parsed.m_TextureParams)
        params.AddTextureParam(p.m_Index, p.m_SamplerIndex, p.m_Name.c_str(), TextureDimension(p.m_Dim), names);
    if (sub->m_GpuProgram != nullptr && int(parsed.m_TextureParams.size()) > gGraphicsCaps.maxTexImageUnits)
        sub->m_GpuProgram->SetNotSupported(true);
    for (const ParserSubProgram::BufferBinding& p : parsed.m_BufferParams)
        params.AddBufferParam(p.m_Index, p.m_Name.c_str(), names);
    return sub;
}

namespace
{
void DestroySubProgramThroughDevice(SubProgram* sub)
{
    if (sub == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(sub);
    NERIN_DELETE(sub, kMemShader);
}

int PopCount(uint64_t v)
{
    return __builtin_popcountll(v);
}

class ProgramValues : public IGpuProgramValues
{
public:
    int GetValuesBufferSize(SubProgram* program, FogMode fogMode, GfxThreadableDevice&) override
    {
        return program != nullptr ? program->GetParams(fogMode).GetValuesSize() : 0;
    }
    void PrepareValues(SubProgram* program, FogMode fogMode, const PropertySheet* sheet, uint8_t* buffer) override
    {
        if (program != nullptr)
            program->GetParams(fogMode).PrepareValues(sheet, buffer, buffer, nullptr, nullptr);
    }
};
ProgramValues s_ProgramValues;
}  // namespace

// The device gathers program values through this when it binds programs.
void InstallProgramDeviceHooks()
{
    SetIGpuProgramValues(&s_ProgramValues);
}

// ---------------------------------------------------------------------------------------------------
// Programs.

Program::Program(int capacity)
    : m_Count(0), m_CachedIndex(-1), m_HasSubPrograms(false), m_HasUnsupported(false), m_SupportsShadows(false)
{
    m_SubPrograms.assign(size_t(capacity > 0 ? capacity : 0), nullptr);
    m_KeywordSets.assign(size_t(capacity > 0 ? capacity : 0), ShaderKeywordSet());
}

Program::~Program()
{
    for (int i = 0; i < m_Count; ++i)
        DestroySubProgramThroughDevice(m_SubPrograms[size_t(i)]);
}

void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
{
    if (subProgram == nullptr)
        return;
    m_HasSubPrograms = true;
    const bool acceptsAll = IsGfxDevice() && int(GetGfxDevice().GetRenderer()) == 4;
    GpuProgram* gpu = subProgram->GetGpuProgram();
    if (((gpu != nullptr && gpu->IsSupported()) || acceptsAll) && size_t(m_Count) < m_SubPrograms.size())
    {
        m_SubPrograms[size_t(m_Count)] = subProgram;
        m_KeywordSets[size_t(m_Count)] = keywords;
        ++m_Count;
        return;
    }
    m_HasUnsupported = true;
    DestroySubProgramThroughDevice(subProgram);
}

SubProgram* Program::GetMatchingSubProgram()
{
    const ShaderKeywordSet global = g_ShaderKeywords;
    if (m_CachedIndex >= 0 && global == m_CachedKeywords)
        return m_SubPrograms[size_t(m_CachedIndex)];
    m_CachedKeywords = global;
    if (m_Count == 0)
    {
        m_CachedIndex = -1;
        return nullptr;
    }
    const uint64_t g = global.GetMask();
    int best = 0;
    int bestScore = 0;
    for (int i = 0; i < m_Count; ++i)
    {
        const uint64_t s = m_KeywordSets[size_t(i)].GetMask();
        const int score = PopCount(g & s) - 16 * PopCount(s & ~g);
        if (i == 0 || score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    m_CachedIndex = best;
    return m_SubPrograms[size_t(best)];
}

void Program::ComputeSupportsShadows()
{
    static const int kDepth = keywords::Create("SHADOWS_DEPTH");
    static const int kScreen = keywords::Create("SHADOWS_SCREEN");
    static const int kCube = keywords::Create("SHADOWS_CUBE");
    m_SupportsShadows = false;
    for (int i = 0; i < m_Count; ++i)
    {
        const ShaderKeywordSet& set = m_KeywordSets[size_t(i)];
        if (set.IsEnabled(kDepth) || set.IsEnabled(kScreen) || set.IsEnabled(kCube))
            m_SupportsShadows = true;
    }
}

uint32_t Program::ComputeMeshComponentsAndShadows()
{
    ComputeSupportsShadows();
    uint32_t mask = 0;
    for (int i = 0; i < m_Count; ++i)
        mask |= m_SubPrograms[size_t(i)]->GetChannels().GetSourceMap();
    return mask;
}

void Program::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    for (int i = 0; i < m_Count; ++i)
        m_SubPrograms[size_t(i)]->CollectFragmentChannels(channels, sheet);
}

Program* Program::CreateFromParsedProgram(const ParserProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names)
{
    static const int kShadowsNative = keywords::Create("SHADOWS_NATIVE");
    std::map<uint64_t, SubProgram*> chosen;
    std::vector<uint64_t> order;
    for (const std::unique_ptr<ParserSubProgram>& parsedSub : parsed.m_SubPrograms)
    {
        const uint64_t set = parsedSub->m_Keywords;
        std::map<uint64_t, SubProgram*>::iterator it = chosen.find(set);
        if (it != chosen.end() && it->second->GetGpuProgram() != nullptr && it->second->GetGpuProgram()->IsSupported())
            continue;
        const bool needsNative = ShaderKeywordSet(set).IsEnabled(kShadowsNative);
        const bool usable = (gGraphicsCaps.hasNativeShadowMap || !needsNative) &&
                            CheckGpuProgramUsable(parsedSub->m_Source.c_str());
        if (!usable)
            continue;
        SubProgram* sub = SubProgram::CreateFromParsedSubProgram(*parsedSub, errors, names);
        if (it != chosen.end())
        {
            DestroySubProgramThroughDevice(it->second);
            it->second = sub;
        }
        else
        {
            chosen[set] = sub;
            order.push_back(set);
        }
    }
    Program* program = NERIN_NEW(Program, kMemShader)(int(order.size()));
    for (uint64_t set : order)
        program->AddSubProgram(chosen[set], ShaderKeywordSet(set));
    return program;
}
}  // namespace Tintcraft
