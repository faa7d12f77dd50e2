#pragma once
// Passes and their fixed-function render state. A Pass is one rendering pass of a sub-shader: device
// state objects, GPU programs, fixed-function texture stages and tags, applied before drawing geometry
// once. Grab passes copy the current render target into a texture later passes sample, through the
// cameras and render textures that IGrabPassServices reaches; use passes only exist while a parse tree
// is built into passes. Passes are shared by a plain (main-thread) reference
// count between the sub-shaders that hold them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/GpuProgram.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class ShaderErrors;
class RenderTexture;

namespace Tintcraft
{
class PropertySheet;
class Program;
class SubProgram;
class TexEnv;
struct ParserPass;
struct ParserGrabPass;
struct ParserShaderState;

// Light modes, indices into kPassLightModeTypeNames.
enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassLightPrePassBase = 6,
    kPassLightPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kShaderPassTypeCount = 10
};
extern const char* const kPassLightModeTypeNames[kShaderPassTypeCount];

enum { kPassOptionSoftVegetation = 1 << 0 };

// One fixed-function texture stage.
struct TextureBinding
{
    FastPropertyName texName;
    FastPropertyName matrixName;
    int colorCombiner = 0;
    int alphaCombiner = 0;
    VectorVal constantColor;
    bool hasConstantColor = false;
};

// Set by a render loop that uses the stencil buffer itself; passes then leave stencil alone.
extern bool g_GlobalAllowShaderStencil;

class ShaderState
{
public:
    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Builds every field from a parsed state, recording the property names it reads.
    void FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int>& usedNames, PropertyNamesSet& names);

    // Stores a supported program (one more reference) and returns its channel mask; an unsupported one
    // marks the state unsupported and is not stored.
    uint32_t SetProgram(ShaderType stage, Program* program);
    bool IsShaderStateSupported() const;
    bool GetSupportsFullForwardShadows() const;
    // Sets everything on the device; the channels of the vertex sub-program chosen, or null.
    const ChannelAssigns* ApplyShaderState(const PropertySheet* sheet);
    void MainThreadCleanup();

    Program* GetProgram(int stage) const { return m_Programs[stage]; }
    bool HasProgram(int stage) const { return m_Programs[stage] != nullptr; }

    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    FloatVal alphaTestRef;
    FloatVal shininess;
    bool lighting = false;
    bool alphaToMask = false;
    VectorVal color;
    VectorVal diffuse;
    VectorVal ambient;
    VectorVal specular;
    VectorVal emission;
    bool separateSpecular = false;
    FloatVal stencilRef;
    FloatVal fogStart;
    FloatVal fogEnd;
    FloatVal fogDensity;
    VectorVal fogColor;
    int fogMode = kFogUnknown;
    ColorMaterialMode colorMaterial = kColorMatDisabled;
    bool unsupported = false;

private:
    Program* m_Programs[kShaderTypeCount];
};

class Pass
{
public:
    enum PassType { kPassNormal = 0, kPassUse = 1, kPassGrab = 2 };

    explicit Pass(PassType type);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    static Pass* CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& usedNames);
    static Pass* CreateFromParsedPass(const ParserGrabPass& parsed);

    void Retain() { ++m_RefCount; }
    void Release();
    int GetRefCount() const { return m_RefCount; }

    ShaderPassType SetupPassOptions();
    bool IsPassSupported(const PropertySheet* sheet);
    const ChannelAssigns* ApplyPass(const PropertySheet* sheet);
    uint32_t ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet);
    void BuildDefaultChannels(const PropertySheet* sheet);
    uint32_t CollectPassChannels(const PropertySheet* sheet);
    uint32_t CalculateUsedVertexComponents(bool lightmapped);
    void MainThreadCleanup();

    static void DidClearAllTempRenderTextures();

    PassType GetType() const { return m_Type; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    uint32_t GetProgramChannels() const { return m_ProgramChannels; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::map<int, int>& GetTags() const { return m_Tags; }
    void SetTags(const std::map<int, int>& tags) { m_Tags = tags; }
    uint32_t GetPassOptions() const { return m_PassOptions; }
    ShaderPassType GetLightMode() const { return ShaderPassType(m_PassOptions >> 16); }
    const std::vector<TextureBinding>& GetBindings() const { return m_Bindings; }
    TextureCombinersHandle GetTextureCombiners() const { return m_TextureCombiners; }
    FastPropertyName GetGrabName() const { return m_GrabName; }
    const PropertyNamesSet& GetPropertyNames() const { return m_PropertyNames; }

private:
    const ChannelAssigns* ApplyGrabPass();

    ShaderState m_State;
    ChannelAssigns m_Channels;
    uint32_t m_ProgramChannels;
    std::string m_Name;
    PassType m_Type;
    std::vector<TextureBinding> m_Bindings;
    TextureCombinersHandle m_TextureCombiners;
    bool m_CombinersCreated;
    int m_RefCount;
    uint32_t m_PassOptions;
    std::map<int, int> m_Tags;
    FastPropertyName m_GrabName;
    PropertyNamesSet m_PropertyNames;
};

// The environment a fixed-function binding uses; a matrix name, when given, is set on it.
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet);
void GetTexEnvInfoFromName(FastPropertyName name, int& outDimension, int& outTexGen, const PropertySheet* sheet);
// Returns every grab texture to the temporary pool and forgets them; after each render loop.
void ClearGrabPassFrameState();

// Records a property name read by the fixed-function parts: into usedNames (built-ins included) and,
// for ordinary names, into the pass's set with its value size.
void RecordPropertyName(int name, int valueSize, dynamic_array<int>& usedNames, PropertyNamesSet& names);
}  // namespace Tintcraft
