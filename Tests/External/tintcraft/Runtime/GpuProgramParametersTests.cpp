// Parameter tables of GPU programs: the prepared value buffer, the name index, the table's state,
// patch records for display lists, the names set and which program texts a device can run.

#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

#include <cstring>
#include <vector>

#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace Tintcraft;

namespace
{
// Room for a value buffer behind a 16-byte prefix, so that offsets are measured from a start that is
// not the first value.
struct alignas(16) ValueBuffer
{
    uint8_t bytes[512];
};
const int kPrefix = 16;
}  // namespace

TEST_F(RuntimeShaderTest, PreparedValuesMatchTheByteLayout)
{
    // Interned in this order, so sorting by name puts them in this order too.
    const FastPropertyName f("_GpLayoutF"), v("_GpLayoutV"), m("_GpLayoutM"), b("_GpLayoutB");
    ASSERT_LT(f.index, v.index);
    ASSERT_LT(v.index, m.index);
    GpuProgramParameters params;
    params.AddMatrixParam(8, "_GpLayoutM", 4, 4, -1, nullptr);
    params.AddVectorParam(5, 4, "_GpLayoutV", -1, nullptr);
    params.AddVectorParam(3, 1, "_GpLayoutF", -1, nullptr);
    params.AddBufferParam(2, "_GpLayoutB", nullptr);
    EXPECT_EQ(16 + 16 + 68 + 4, params.GetValuesSize());

    PropertySheet sheet;
    sheet.SetFloat(f, 1.5f);
    g_GlobalProperties->SetVector(v, 1, 2, 3, 4);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    sheet.SetValueProp(m, 16, matrix);
    sheet.SetComputeBuffer(b, 7);

    // Written by hand: little-endian floats and 32-bit words.
    const uint8_t expected[] = {
        0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // float (1.5, 0, 0, 0)
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40,  // vector (1, 2, 3, 4)
        0x10, 0x00, 0x00, 0x00,                                                                          // matrix: 16 floats follow
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // column 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // column 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,  // column 2
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x80, 0x3F,  // column 3
        0x07, 0x00, 0x00, 0x00,                                                                          // compute buffer 7
    };
    static_assert(sizeof(expected) == 104, "table size");
    ValueBuffer buffer;
    std::memset(buffer.bytes, 0xCD, sizeof(buffer.bytes));
    uint8_t* end = params.PrepareValues(&sheet, buffer.bytes + kPrefix, buffer.bytes, nullptr, nullptr);
    ASSERT_EQ(end, buffer.bytes + kPrefix + sizeof(expected));
    EXPECT_EQ(0, std::memcmp(buffer.bytes + kPrefix, expected, sizeof(expected)));
    EXPECT_EQ(0xCD, end[0]);
    EXPECT_EQ(GpuProgramParameters::kStatusReady, params.GetStatus());
}

TEST_F(RuntimeShaderTest, CountedValueLongerThanItsRoomIsCut)
{
    // An 8x4 matrix asks for 32 floats and the sheet holds 20: the 68 bytes reserved for it must hold.
    const FastPropertyName name("_GpLongMatrix");
    std::vector<float> values(20);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i);
    PropertySheet sheet;
    sheet.SetValueProp(name, int(values.size()), values.data());
    int available = 0;
    shaderprops::PropertyLocation location;
    shaderprops::GetValueProp(&sheet, name, 32, &available, location);
    ASSERT_EQ(20, available);  // the lookup hands out the whole entry
    GpuProgramParameters params;
    params.AddMatrixParam(0, "_GpLongMatrix", 8, 4, -1, nullptr);
    ValueBuffer buffer;
    uint8_t* end = params.PrepareValues(&sheet, buffer.bytes, buffer.bytes, nullptr, nullptr);
    EXPECT_EQ(end - buffer.bytes, params.GetValuesSize());
    int32_t count = 0;
    std::memcpy(&count, buffer.bytes, 4);
    EXPECT_EQ(16, count);
    float last = 0;
    std::memcpy(&last, buffer.bytes + 4 + 15 * 4, 4);
    EXPECT_EQ(15.0f, last);
}

TEST_F(RuntimeShaderTest, StatusFollowsAddsAndMakeReady)
{
    GpuProgramParameters params;
    EXPECT_EQ(GpuProgramParameters::kStatusEmpty, params.GetStatus());
    params.MakeReady();  // never changed: only the state moves
    EXPECT_EQ(GpuProgramParameters::kStatusReady, params.GetStatus());
    EXPECT_TRUE(params.GetNamedParams().empty());

    params.AddBufferParam(0, "_GpStatusBuffer", nullptr);  // buffers leave the state alone
    EXPECT_EQ(GpuProgramParameters::kStatusReady, params.GetStatus());
    params.AddVectorParam(0, 4, "_GpStatusVector", -1, nullptr);
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());
    params.MakeReady();
    params.AddTextureParam(0, 0, "_GpStatusTex", kTexDim2D, nullptr);
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());
    EXPECT_EQ(16 + 80 + 4, params.GetValuesSize());
}

TEST_F(RuntimeShaderTest, FindParamSortsOnFirstUseAndFindsByName)
{
    const FastPropertyName a("_GpFindA"), b("_GpFindB"), c("_GpFindC");
    GpuProgramParameters params;
    params.AddVectorParam(30, 2, "_GpFindC", -1, nullptr);
    params.AddMatrixParam(10, "_GpFindA", 3, 4, -1, nullptr);
    params.AddVectorParam(20, 4, "_GpFindB", -1, nullptr);
    const GpuProgramParameters& view = params;

    const GpuProgramParameters::ValueParameter* found = view.FindParam(a, nullptr);
    EXPECT_EQ(GpuProgramParameters::kStatusReady, params.GetStatus());
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(10, found->m_Index);
    EXPECT_EQ(3, found->m_RowCount);
    EXPECT_EQ(4, found->m_ColCount);
    ASSERT_NE(nullptr, view.FindParam(c));
    EXPECT_EQ(30, view.FindParam(c)->m_Index);
    EXPECT_EQ(2, view.FindParam(c)->m_ColCount);
    EXPECT_EQ(nullptr, view.FindParam(FastPropertyName("_GpFindMissing")));

    // Values sorted by name; one index entry per value, sorted, without constant buffer.
    const GpuProgramParameters::ValueParameterArray& values = view.GetValueParams();
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(a, values[0].m_Name);
    EXPECT_EQ(b, values[1].m_Name);
    EXPECT_EQ(c, values[2].m_Name);
    ASSERT_EQ(3u, params.GetNamedParams().size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].m_Name.index, params.GetNamedParams()[i].m_Name);
        EXPECT_EQ(-1, params.GetNamedParams()[i].m_ConstantBuffer);
        EXPECT_EQ(i, params.GetNamedParams()[i].m_ValueIndex);
    }
}

TEST_F(RuntimeShaderTest, PerDrawNamesOnlyReachTheBuiltinIndices)
{
    PropertyNamesSet names;
    GpuProgramParameters params;
    params.AddMatrixParam(4, "glstate_matrix_mvp", 4, 4, -1, &names);
    params.AddVectorParam(9, 4, "nerin_Scale", -1, &names);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(0, params.GetValuesSize());
    EXPECT_EQ(GpuProgramParameters::kStatusEmpty, params.GetStatus());
    EXPECT_TRUE(names.GetNames().empty());
    EXPECT_EQ(0, names.GetValueSize());
    EXPECT_FALSE(params.GetBuiltinParams().IsEmpty());
}

TEST_F(RuntimeShaderTest, NamesSetIsSortedAndCountsEachNameOnce)
{
    const FastPropertyName first("_GpNamesFirst"), second("_GpNamesSecond");
    PropertyNamesSet names;
    GpuProgramParameters params;
    params.AddVectorParam(0, 4, "_GpNamesSecond", -1, &names);
    params.AddMatrixParam(1, "_GpNamesFirst", 4, 4, -1, &names);
    params.AddVectorParam(5, 4, "_GpNamesSecond", -1, &names);  // again: no more bytes
    params.AddTextureParam(0, 0, "_GpNamesTex", kTexDim2D, &names);
    params.AddBufferParam(0, "_GpNamesBuf", &names);
    params.AddVectorParam(6, 4, "_Time", -1, &names);  // built-in: not an ordinary name
    EXPECT_EQ(16 + 68 + 80 + 4, names.GetValueSize());
    ASSERT_EQ(4u, names.GetNames().size());
    for (size_t i = 1; i < names.GetNames().size(); ++i)
        EXPECT_LT(names.GetNames()[i - 1], names.GetNames()[i]);
    EXPECT_TRUE(names.Contains(first));
    EXPECT_TRUE(names.Contains(second));
    EXPECT_FALSE(names.Contains(FastPropertyName("_Time")));
    // The table itself holds every entry it was given.
    EXPECT_EQ(4u, params.GetValueParams().size());
}

TEST_F(RuntimeShaderTest, PatchRecordsKeepValuesThatMayChange)
{
    const FastPropertyName local("_GpPatchLocal"), global("_GpPatchGlobal"), missing("_GpPatchMissing"), matrix("_GpPatchMatrix"),
        buffer("_GpPatchBuffer");
    GpuProgramParameters params;
    params.AddVectorParam(0, 1, "_GpPatchLocal", -1, nullptr);
    params.AddVectorParam(1, 4, "_GpPatchGlobal", -1, nullptr);
    params.AddVectorParam(2, 1, "_GpPatchMissing", -1, nullptr);
    params.AddMatrixParam(3, "_GpPatchMatrix", 4, 4, -1, nullptr);
    params.AddTextureParam(0, 0, "_GpPatchTex", kTexDim2D, nullptr);
    params.AddBufferParam(0, "_GpPatchBuffer", nullptr);
    PropertySheet sheet;
    sheet.SetFloat(local, 2.0f);
    g_GlobalProperties->SetVector(global, 1, 2, 3, 4);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_GlobalProperties->SetValueProp(matrix, 16, identity);
    g_GlobalProperties->SetComputeBuffer(buffer, 3);

    GfxPatchInfo patches;
    bool missingTexture = false;
    ValueBuffer out;
    uint8_t* end = params.PrepareValues(&sheet, out.bytes + kPrefix, out.bytes, &patches, &missingTexture);
    EXPECT_EQ(end, out.bytes + kPrefix + params.GetValuesSize());

    // Local float at 16 is fixed; the global vector at 32 and the missing float at 48 are recorded;
    // the matrix's floats start after its count word at 64 + 4; the texture (found nowhere) at 132;
    // the buffer at 212.
    ASSERT_EQ(1u, patches.m_PatchFloats.size());
    EXPECT_EQ(missing, patches.m_PatchFloats[0].name);
    EXPECT_EQ(nullptr, patches.m_PatchFloats[0].source);
    EXPECT_EQ(uint32_t(kPrefix + 32), patches.m_PatchFloats[0].patchOffset);
    ASSERT_EQ(1u, patches.m_PatchVectors.size());
    EXPECT_EQ(global, patches.m_PatchVectors[0].name);
    EXPECT_NE(nullptr, patches.m_PatchVectors[0].source);
    EXPECT_EQ(uint32_t(kPrefix + 16), patches.m_PatchVectors[0].patchOffset);
    ASSERT_EQ(1u, patches.m_PatchMatrices.size());
    EXPECT_EQ(uint32_t(kPrefix + 48 + 4), patches.m_PatchMatrices[0].patchOffset);
    ASSERT_EQ(1u, patches.m_PatchBuffers.size());
    EXPECT_EQ(uint32_t(kPrefix + 48 + 68 + 80), patches.m_PatchBuffers[0].patchOffset);
    EXPECT_TRUE(missingTexture);
    EXPECT_TRUE(patches.m_PatchTexEnvs.empty());

    // Without patch records a missing texture is not reported.
    missingTexture = false;
    params.PrepareValues(&sheet, out.bytes, out.bytes, nullptr, &missingTexture);
    EXPECT_FALSE(missingTexture);

    patches.Reset();
    EXPECT_TRUE(patches.m_PatchFloats.empty());
    EXPECT_TRUE(patches.m_PatchVectors.empty());
    EXPECT_TRUE(patches.m_PatchMatrices.empty());
    EXPECT_TRUE(patches.m_PatchBuffers.empty());
}

TEST_F(RuntimeShaderTest, PatchableVectorRecordsEachPropertyComponent)
{
    const FastPropertyName global("_GpCompGlobal"), local("_GpCompLocal");
    g_GlobalProperties->SetFloat(global, 5.0f);
    PropertySheet sheet;
    sheet.SetFloat(local, 6.0f);
    VectorVal value(1, 2, 3, 4);
    value.comps[1].SetVar(global);
    value.comps[3].SetVar(local);

    Vector4f dest[2];
    GfxPatchInfo patches;
    patches.AddPatchableVector(value, dest[1], &dest[0], &sheet);
    EXPECT_EQ(Vector4f(1, 5, 3, 6), dest[1]);
    ASSERT_EQ(1u, patches.m_PatchFloats.size());
    EXPECT_EQ(global, patches.m_PatchFloats[0].name);
    EXPECT_EQ(uint32_t(16 + 4), patches.m_PatchFloats[0].patchOffset);
    EXPECT_TRUE(patches.m_PatchVectors.empty());

    // A constant float is written and not recorded.
    float f = 0;
    patches.AddPatchableFloat(FloatVal(9.0f), f, &f, &sheet);
    EXPECT_EQ(9.0f, f);
    EXPECT_EQ(1u, patches.m_PatchFloats.size());
}

TEST_F(RuntimeShaderTest, UsableProgramTextsByRenderer)
{
    const GfxDeviceRenderer kOther = kGfxRendererReserved2, kAll = GfxDeviceRenderer(4);
    struct Case
    {
        const char* text;
        bool onGL, onOther, onAll;
    };
    const Case cases[] = {
        {"!!ARBvp1.0\nEND", true, false, true},
        {"3.0-!!ARBvp1.0\nEND", true, false, true},
        {"!!ARBfp1.0\nEND", true, false, true},
        {"3.0-!!ARBfp1.0\nEND", true, false, true},
        {"!!GLSL#ifdef VERTEX", true, false, true},
        {"!!GLES3 x", false, false, true},
        {"!!GLES x", false, false, true},
        {"vs_2_0 dcl", false, false, true},
        {"ps_4_0_level_9 x", false, false, true},
        {"agal_ps", false, false, true},
        {"!!error", true, true, true},
        {"", true, true, true},
        {"something else", true, true, true},
    };
    for (const Case& c : cases)
    {
        device->SetRendererKind(kGfxRendererOpenGL);
        EXPECT_EQ(c.onGL, CheckGpuProgramUsable(c.text)) << c.text;
        device->SetRendererKind(kOther);
        EXPECT_EQ(c.onOther, CheckGpuProgramUsable(c.text)) << c.text;
        device->SetRendererKind(kAll);
        EXPECT_EQ(c.onAll, CheckGpuProgramUsable(c.text)) << c.text;
    }
    device->SetRendererKind(kGfxRendererOpenGL);
    LogCapture log(LogCapture::kConsoleLines);
    EXPECT_FALSE(CheckGpuProgramUsable("!!ATIfs1.0\n"));
    EXPECT_TRUE(log.Contains("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"));
}

TEST_F(RuntimeShaderTest, ProgramSupportDependsOnRendererAndKind)
{
    struct KindProgram : GpuProgram
    {
        explicit KindProgram(ShaderImplType kind) { m_ImplType = kind; }
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    };
    KindProgram vertex(kShaderImplVertex), glsl(kShaderImplBoth), other(kShaderImplUndefined);
    gGraphicsCaps.hasVertexPrograms = false;
    gGraphicsCaps.gl.hasGLSL = true;
    EXPECT_FALSE(vertex.IsSupported());
    EXPECT_TRUE(glsl.IsSupported());
    EXPECT_TRUE(other.IsSupported());
    device->SetRendererKind(kGfxRendererReserved2);
    EXPECT_TRUE(vertex.IsSupported());
    vertex.SetNotSupported(true);
    EXPECT_FALSE(vertex.IsSupported());
    device->SetRendererKind(kGfxRendererOpenGL);
}
