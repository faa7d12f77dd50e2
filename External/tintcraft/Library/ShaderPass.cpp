#include "External/tintcraft/Library/ShaderPass.h"

#include <cstring>
#include <utility>

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
const char* const kPassLightModeTypeNames[kShaderPassTypeCount] = {"ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",
                                                                   "FORWARDBASE", "FORWARDADD",   "PREPASSBASE",  "PREPASSFINAL",
                                                                   "SHADOWCASTER", "SHADOWCOLLECTOR"};

namespace
{
struct GrabState
{
    RenderTexture* unnamed = nullptr;
    std::vector<std::pair<FastPropertyName, RenderTexture*>> named;
};
GrabState s_GrabState;

int TagValue(const std::map<int, int>& tags, const char* key)
{
    std::map<int, int>::const_iterator it = tags.find(GetShaderTagID(key));
    return it != tags.end() ? it->second : -1;
}

const uint32_t kHashSeed = 0x9747b28c;
}  // namespace

Pass::Pass(PassType type)
    : m_ProgramChannels(0), m_Type(type), m_CombinersCreated(false), m_RefCount(1), m_PassOptions(0)
{
}

Pass::~Pass()
{
    MainThreadCleanup();
}

void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        NERIN_DELETE(self, kMemShader);
    }
}

void Pass::MainThreadCleanup()
{
    m_State.MainThreadCleanup();
    if (m_TextureCombiners.IsValid() && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
    m_TextureCombiners.Reset();
    m_CombinersCreated = false;
}

ShaderPassType Pass::SetupPassOptions()
{
    int lightMode = kPassAlways;
    std::map<int, int>::const_iterator it = m_Tags.find(GetShaderTagID("LIGHTMODE"));
    if (it == m_Tags.end())
        lightMode = m_State.lighting ? kPassVertex : kPassAlways;
    else
    {
        const std::string value = GetShaderTagName(it->second);
        lightMode = -1;
        for (int i = 0; i < kShaderPassTypeCount; ++i)
            if (StrICmp(value.c_str(), kPassLightModeTypeNames[i]) == 0)
            {
                lightMode = i;
                break;
            }
        if (lightMode < 0)
        {
            ErrorString("Invalid lightMode: " + value);
            lightMode = kPassAlways;
        }
    }
    uint32_t requirements = 0;
    it = m_Tags.find(GetShaderTagID("REQUIREOPTIONS"));
    if (it != m_Tags.end() && ToUpper(GetShaderTagName(it->second)).find("SOFTVEGETATION") != std::string::npos)
        requirements |= kPassOptionSoftVegetation;
    m_PassOptions = (uint32_t(lightMode) << 16) | requirements;
    return ShaderPassType(lightMode);
}

bool Pass::IsPassSupported(const PropertySheet* sheet)
{
    if (m_Type == kPassUse)
        return false;
    if (m_Type == kPassGrab)
    {
        IGrabPassServices* services = GetIGrabPassServices();
        const bool rtEnabled = services != nullptr && services->AreRenderTexturesEnabled();
        return rtEnabled && gGraphicsCaps.npotRenderTextureSupport != kNPOTNone && gGraphicsCaps.hasGrabPass;
    }
    if (!gGraphicsCaps.hasFixedFunction && !(m_State.HasProgram(kShaderVertex) && m_State.HasProgram(kShaderFragment)))
        return false;
    if (!m_State.IsShaderStateSupported())
        return false;
    if (m_CombinersCreated)
        return m_TextureCombiners.IsValid();
    if (!IsGfxDevice())
        return false;
    const bool vertexColor = m_State.lighting || m_State.HasProgram(kShaderVertex) ||
                             m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone || m_State.colorMaterial != kColorMatDisabled;
    m_TextureCombiners = GetGfxDevice().CreateTextureCombiners(int(m_Bindings.size()), m_Bindings.empty() ? nullptr : m_Bindings.data(), sheet,
                                                               vertexColor, m_State.separateSpecular);
    m_CombinersCreated = true;
    return m_TextureCombiners.IsValid();
}

const ChannelAssigns* Pass::ApplyPass(const PropertySheet* sheet)
{
    if (m_Type == kPassUse)
        return nullptr;
    if (m_Type == kPassGrab)
        return ApplyGrabPass();
    GfxDevice& device = GetGfxDevice();
    const ChannelAssigns* vertexChannels = m_State.ApplyShaderState(sheet);
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_TextureCombiners, sheet);
    return vertexChannels != nullptr ? vertexChannels : &m_Channels;
}

const ChannelAssigns* Pass::ApplyGrabPass()
{
    IGrabPassServices* services = GetIGrabPassServices();
    if (services == nullptr || !services->HasCurrentCamera())
        return nullptr;
    int width = 0, height = 0;
    services->GetGrabSize(width, height);
    const RenderTextureFormat colorFormat = services->IsCurrentCameraHDR() ? kRTFormatDefaultHDR : kRTFormatDefault;

    RenderTexture* texture = nullptr;
    FastPropertyName boundName = m_GrabName;
    if (!m_GrabName.IsValid())
    {
        if (s_GrabState.unnamed != nullptr)
            services->ReleaseTemporary(s_GrabState.unnamed);
        s_GrabState.unnamed = services->GetTemporary(width, height, kDepthFormat24, colorFormat);
        texture = s_GrabState.unnamed;
        if (texture != nullptr)
            services->GrabPixels(texture);
        boundName = FastPropertyName("_GrabTexture");
    }
    else
    {
        std::pair<FastPropertyName, RenderTexture*>* entry = nullptr;
        for (std::pair<FastPropertyName, RenderTexture*>& e : s_GrabState.named)
            if (e.first == m_GrabName)
                entry = &e;
        if (entry != nullptr && entry->second != nullptr)
            texture = entry->second;
        else
        {
            texture = services->GetTemporary(width, height, kDepthFormat24, colorFormat);
            if (entry != nullptr)
                entry->second = texture;
            else
                s_GrabState.named.push_back(std::make_pair(m_GrabName, texture));
            if (texture != nullptr)
                services->GrabPixels(texture);
        }
    }
    if (texture == nullptr)
        return nullptr;
    TexEnv* env = services->PublishGlobal(texture, boundName);
    if (env == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const float s = (device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords()) ? 0.5f : -0.5f;
    Matrix4x4f b;
    b.SetIdentity();
    b.Get(0, 0) = 0.5f;
    b.Get(1, 1) = s;
    b.Get(2, 2) = 0.5f;
    b.Get(0, 3) = 0.5f;
    b.Get(1, 3) = 0.5f;
    b.Get(2, 3) = 0.5f;
    b *= services->GetCurrentCameraProjection();
    env->SetTextureMatrix(b.GetPtr());
    env->SetTexGen(kTexGenEyeLinear);
    return nullptr;
}

uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet)
{
    SubProgram* subs[kShaderTypeCount];
    size_t length = 16;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.GetProgram(stage);
        subs[stage] = program != nullptr ? program->GetMatchingSubProgram() : nullptr;
        if (subs[stage] != nullptr)
            length += size_t(subs[stage]->GetParams(0).GetValuesSize());
    }
    alignas(16) uint8_t stackBuffer[kMaxStackValueBufferBytes - 15 + 1];
    uint8_t* buffer = stackBuffer;
    const bool onHeap = length + 15 > kMaxStackValueBufferBytes;
    if (onHeap)
        buffer = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemRendererTemp, length, 16));
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(this));
    const uint64_t mask = keywords.GetMask();
    std::memcpy(buffer, &identity, 8);
    std::memcpy(buffer + 8, &mask, 8);
    uint8_t* out = buffer + 16;
    for (SubProgram* sub : subs)
        if (sub != nullptr)
            out = sub->GetParams(0).PrepareValues(sheet, out, buffer, nullptr, nullptr);
    // Counted values may take less than the room reserved for them: hash only what was written.
    const uint32_t hash = MurmurHash2A(buffer, size_t(out - buffer), kHashSeed);
    if (onHeap)
        NERIN_FREE(kMemRendererTemp, buffer);
    return hash;
}

void Pass::BuildDefaultChannels(const PropertySheet* sheet)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != kColorMatDisabled)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_Bindings.size(); ++i)
    {
        int dimension = -1, texGen = -1;
        shaderprops::GetTexEnvInfo(sheet, m_Bindings[i].texName, dimension, texGen);
        if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        else if (texGen == kTexGenObject)
            continue;
        else
            m_Channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + int(i)));
    }
    if (m_State.HasProgram(kShaderFragment) && !m_State.HasProgram(kShaderVertex))
        m_State.GetProgram(kShaderFragment)->CollectFragmentChannels(m_Channels, sheet);
}

uint32_t Pass::CollectPassChannels(const PropertySheet* sheet)
{
    if (m_Channels.GetTargetMap() == 0)
        BuildDefaultChannels(sheet);
    else if (m_State.HasProgram(kShaderVertex))
        m_Channels.Unbind(kVertexCompTexCoord);
    else
    {
        const ShaderChannel generic = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
        if (generic != kShaderChannelNone)
        {
            for (size_t i = 0; i < m_Bindings.size(); ++i)
            {
                int dimension = -1, texGen = -1;
                shaderprops::GetTexEnvInfo(sheet, m_Bindings[i].texName, dimension, texGen);
                if (dimension != -1 && texGen == kTexGenDisabled)
                    m_Channels.Bind(generic, VertexComponent(kVertexCompTexCoord0 + int(i)));
            }
            m_Channels.Unbind(kVertexCompTexCoord);
        }
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    return m_Channels.GetSourceMap() | m_ProgramChannels;
}

uint32_t Pass::CalculateUsedVertexComponents(bool lightmapped)
{
    Program* vertex = m_State.GetProgram(kShaderVertex);
    if (vertex != nullptr)
    {
        static const int kLightmapOn = keywords::Create("LIGHTMAP_ON");
        uint32_t matching = 0, all = 0;
        for (int i = 0; i < vertex->GetSubProgramCount(); ++i)
        {
            const uint32_t mask = vertex->GetSubProgram(i)->GetChannels().GetSourceMap();
            all |= mask;
            if (vertex->GetKeywordSet(i).IsEnabled(kLightmapOn) == lightmapped)
                matching |= mask;
        }
        return matching != 0 ? matching : all;
    }
    if (lightmapped)
        return m_Channels.GetSourceMap();
    const int value = TagValue(m_Tags, "LIGHTMODE");
    if (value != -1 && (value == GetShaderTagID("VertexLMRGBM") || value == GetShaderTagID("VertexLM")))
        return 0;
    return m_Channels.GetSourceMap();
}

void Pass::DidClearAllTempRenderTextures()
{
    s_GrabState.unnamed = nullptr;
    s_GrabState.named.clear();
}

TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet)
{
    shaderprops::PropertyLocation location;
    TexEnv* env = shaderprops::GetTexEnv(sheet, binding.texName, kTexDimAny, location);
    if (env != nullptr && binding.matrixName.IsValid())
        env->SetMatrixName(binding.matrixName);
    return env;
}

void GetTexEnvInfoFromName(FastPropertyName name, int& outDimension, int& outTexGen, const PropertySheet* sheet)
{
    shaderprops::GetTexEnvInfo(sheet, name, outDimension, outTexGen);
}

void ClearGrabPassFrameState()
{
    if (IGrabPassServices* services = GetIGrabPassServices())
    {
        if (s_GrabState.unnamed != nullptr)
            services->ReleaseTemporary(s_GrabState.unnamed);
        for (std::pair<FastPropertyName, RenderTexture*>& e : s_GrabState.named)
            if (e.second != nullptr)
                services->ReleaseTemporary(e.second);
    }
    s_GrabState.unnamed = nullptr;
    s_GrabState.named.clear();
}

Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    Pass* pass = NERIN_NEW(Pass, kMemShader)(kPassGrab);
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    if (!parsed.m_TextureName.empty())
        pass->m_GrabName = FastPropertyName(parsed.m_TextureName.c_str());
    return pass;
}

Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& usedNames)
{
    Pass* pass = NERIN_NEW(Pass, kMemShader)(kPassNormal);
    pass->m_State.FromParsedShaderState(parsed.m_State, usedNames, pass->m_PropertyNames);
    pass->m_Channels = ChannelsFromParsed(parsed.m_State.m_BindChannels);
    pass->m_Tags = parsed.m_State.m_Tags;
    pass->m_Name = parsed.m_State.m_Name;
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        if (!parsed.m_Programs[slot])
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsed.m_Programs[slot], errors, &pass->m_PropertyNames);
        pass->m_ProgramChannels |= pass->m_State.SetProgram(ShaderType(slot), program);
        program->Release();
    }
    for (const ParserSetTexture& parsedTex : parsed.m_TexSetup)
    {
        TextureBinding binding;
        binding.texName.index = parsedTex.m_TextureName;
        binding.matrixName.index = parsedTex.m_MatrixName;
        RecordPropertyName(parsedTex.m_TextureName, PropertyNamesSet::kTexEnvSize, usedNames, pass->m_PropertyNames);
        RecordPropertyName(parsedTex.m_MatrixName, PropertyNamesSet::kMatrixSize, usedNames, pass->m_PropertyNames);
        binding.colorCombiner = parsedTex.m_ColorCombiner;
        binding.alphaCombiner = parsedTex.m_AlphaCombiner;
        if (parsedTex.m_HasConstantColor)
        {
            const ParserVectorValue& c = parsedTex.m_ConstantColor;
            if (c.m_Name != kFastPropertyNameNone)
            {
                binding.constantColor.var.index = c.m_Name;
                RecordPropertyName(c.m_Name, PropertyNamesSet::kVectorSize, usedNames, pass->m_PropertyNames);
            }
            else
                for (int i = 0; i < 4; ++i)
                {
                    binding.constantColor.comps[i].SetVal(c.m_Comps[i].m_Val);
                    if (c.m_Comps[i].m_Name != kFastPropertyNameNone)
                    {
                        binding.constantColor.comps[i].var.index = c.m_Comps[i].m_Name;
                        RecordPropertyName(c.m_Comps[i].m_Name, PropertyNamesSet::kFloatSize, usedNames, pass->m_PropertyNames);
                    }
                }
            binding.hasConstantColor = true;
        }
        pass->m_Bindings.push_back(binding);
    }
    return pass;
}
}  // namespace Tintcraft
