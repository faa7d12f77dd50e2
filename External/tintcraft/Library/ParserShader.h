#pragma once
// The parse tree of one shader text: plain records, the root ParserShader owning everything below it.
// Every pass carries a full copy of the render state in force where it closed, so inherited settings
// are already resolved. Property references are interned property name IDs stored as ints (-1: none).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShaderErrors;

namespace Tintcraft
{
enum
{
    kParserVertexComponentCount = 29,
    kParserProgramSlotCount = 6
};

// A constant, or a float property when m_Name is not -1.
struct ParserFloatValue
{
    float m_Val = 0.0f;
    int m_Name = -1;

    ParserFloatValue() = default;
    ParserFloatValue(float val, int name) : m_Val(val), m_Name(name) {}
};

// Four components x y z w, or a whole vector property when m_Name is not -1.
struct ParserVectorValue
{
    ParserFloatValue m_Comps[4];
    int m_Name = -1;

    ParserVectorValue() = default;
    ParserVectorValue(float x, float y, float z, float w);
};

// For each vertex component, the shader channel feeding it (-1 unbound).
struct ParserBindChannels
{
    int m_Channels[kParserVertexComponentCount];
    uint32_t m_TargetMap = 0;
    uint32_t m_SourceMap = 0;

    ParserBindChannels();
    // Binds source to component; with check set, a pair that is not allowed adds
    // "Invalid channel binding (%d to %d)" to errors (line 0) and changes nothing.
    void Bind(int source, int component, bool check, ShaderErrors* errors);
    // Binds every component bound in other, without checking; masks accumulate.
    void MergeWith(const ParserBindChannels& other);
    static bool IsValidBinding(int source, int component);
};

struct ParserShaderState
{
    std::string m_Name;
    int m_ZTest;
    int m_AlphaTest;
    ParserFloatValue m_AlphaTestValue;
    ParserFloatValue m_Shininess;
    int m_Culling;
    bool m_ZWrite;
    bool m_Lighting;
    bool m_AlphaToMask;
    int m_SrcBlend, m_DestBlend, m_SrcBlendAlpha, m_DestBlendAlpha;
    int m_BlendOp, m_BlendOpAlpha;
    int m_ColorMask;
    ParserVectorValue m_Color;
    ParserVectorValue m_Diffuse, m_Ambient, m_Specular, m_Emission;
    bool m_SeparateSpecular;
    int m_StencilPass, m_StencilFail, m_StencilZFail, m_StencilComp;
    int m_StencilPassFront, m_StencilFailFront, m_StencilZFailFront, m_StencilCompFront;
    int m_StencilPassBack, m_StencilFailBack, m_StencilZFailBack, m_StencilCompBack;
    uint8_t m_StencilReadMask;
    uint8_t m_StencilWriteMask;
    ParserFloatValue m_StencilRef;
    ParserFloatValue m_FogStart, m_FogEnd, m_FogDensity;
    ParserVectorValue m_FogColor;
    int m_FogMode;
    float m_OffsetFactor, m_OffsetUnits;
    int m_ColorMaterial;
    ParserBindChannels m_BindChannels;
    std::map<int, int> m_Tags;  // tag name ID -> tag value ID
    int m_LOD;

    // Every field but the fog references holds its default; CreateDefaultShaderState sets them all.
    ParserShaderState();
};

// One fixed-function texture stage.
struct ParserSetTexture
{
    int m_TextureName = -1;
    int m_MatrixName = -1;
    int m_ColorCombiner = 0x01010000;
    int m_AlphaCombiner = 0x01050004;
    ParserVectorValue m_ConstantColor;
    bool m_HasConstantColor = false;
};

// Options of a texture property while it is parsed.
struct ParserTextureProperty
{
    std::string m_MatrixName;
    std::string m_DefaultTexture;
    int m_Dimension = 5;
    int m_TexGen = 0;
};

struct ParserProperty
{
    enum Type { kColor = 0, kVector = 1, kFloat = 2, kRange = 3, kTexture = 4 };

    std::string m_Name;
    std::string m_Description;
    int m_Type = kColor;
    uint32_t m_Flags = 0;  // bit 0: hidden in the inspector
    float m_Value[4] = {0, 0, 0, 0};
    std::string m_TexMatrixName;
    std::string m_DefaultTexture;
    int m_TexDimension = 5;
    int m_TexGen = 0;
};

enum { kParserPropertyHideInInspector = 1 << 0 };

struct ParserProperties
{
    std::vector<ParserProperty> m_Props;

    void AddColorProperty(const std::string& name, const std::string& desc, uint32_t flags, float r, float g, float b, float a);
    void AddVectorProperty(const std::string& name, const std::string& desc, uint32_t flags, float x, float y, float z, float w);
    void AddFloatProperty(const std::string& name, const std::string& desc, uint32_t flags, float value);
    void AddRangeProperty(const std::string& name, const std::string& desc, uint32_t flags, float def, float min, float max);
    void AddTextureProperty(const std::string& name, const std::string& desc, uint32_t flags, const ParserTextureProperty& tex);
};

// One compiled program variant.
struct ParserSubProgram
{
    struct VectorParameter { std::string m_Name; int m_Index; int m_Dim; };
    struct MatrixParameter { std::string m_Name; int m_Index; int m_RowCount; };
    struct TextureParameter { std::string m_Name; int m_Index; int m_SamplerIndex; int m_Dim; };
    struct BufferBinding { std::string m_Name; int m_Index; };
    struct ConstantBuffer
    {
        std::string m_Name;
        std::vector<MatrixParameter> m_MatrixParams;
        std::vector<VectorParameter> m_VectorParams;
        int m_Size = 0;
    };

    std::string m_Source;
    ParserBindChannels m_BindChannels;
    uint64_t m_Keywords = 0;
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;

    ParserSubProgram();
    // Vector and matrix parameters go to the last constant buffer declared so far, else to the
    // sub-program's own lists.
    void AddVectorParam(int index, int dim, const std::string& name);
    void AddMatrixParam(int index, const std::string& name, int rowCount);
    void AddTextureParam(int index, const std::string& name, int dim, int samplerIndex);
    void AddBufferParam(int index, const std::string& name);
    void BindCB(const std::string& name, int index);
    void SetConstBuffer(const std::string& name, int size);
    // The union of the keyword bits of the names (new names are registered as keywords).
    void SetKeywords(const std::vector<std::string>& names);
};

struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> m_SubPrograms;
};

struct ParserBasePass
{
    enum Type { kNormal = 0, kUse = 1, kGrab = 2 };
    int m_Type;

    explicit ParserBasePass(int type) : m_Type(type) {}
    virtual ~ParserBasePass() = default;
};

struct ParserPass : ParserBasePass
{
    ParserShaderState m_State;
    std::vector<ParserSetTexture> m_TexSetup;
    std::unique_ptr<ParserProgram> m_Programs[kParserProgramSlotCount];  // by program type; [0] unused

    ParserPass() : ParserBasePass(kNormal) {}
};

struct ParserUsePass : ParserBasePass
{
    std::string m_Name;
    ParserUsePass() : ParserBasePass(kUse) {}
};

struct ParserGrabPass : ParserBasePass
{
    std::string m_Name;
    std::string m_TextureName;
    std::map<int, int> m_Tags;
    ParserGrabPass() : ParserBasePass(kGrab) {}
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> m_Passes;
    std::map<int, int> m_Tags;
    int m_LOD = 0;
};

struct ParserShader
{
    ParserProperties m_Props;
    std::vector<std::unique_ptr<ParserSubShader>> m_SubShaders;
    std::string m_Name;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_DependencyNames;
    bool m_FallbackOff = false;
};
}  // namespace Tintcraft
