// Compute shaders read from hand-written bytes, their parameter writes, bindings and dispatch, the
// limits on saved data, and compute buffers.

#include "Tests/Runtime/Shaders/Assets/ShaderAssetTestEnvironment.h"

#include "Runtime/Shaders/ComputeShader.h"
#include "Tests/Support/Engine/LogCapture.h"

using Tintcraft::FastPropertyName;

namespace
{
struct Resource { const char* name; int bindPoint; };
struct Param { const char* name; int offset; };
struct CB { const char* name; int size; std::vector<Param> params; };

void Resources(Bytes& b, const std::vector<Resource>& list)
{
    b.Int(int32_t(list.size()));
    for (const Resource& r : list)
        b.Str(r.name).Int(r.bindPoint);
}

// One kernel "CSMain" with the given constant-buffer uses, textures and output slots, then the
// constant buffers.
std::vector<uint8_t> ComputeBytes(const std::vector<Resource>& cbUses, const std::vector<Resource>& textures, const std::vector<Resource>& outs,
                                  const std::vector<CB>& cbs)
{
    Bytes b;
    b.Str("Compute").Int(1).Str("CSMain");
    Resources(b, cbUses);
    Resources(b, textures);
    b.Int(1).Int(3).Int(5);  // one built-in sampler: 3 at bind point 5
    Resources(b, {{"_In", 2}});
    Resources(b, outs);
    b.Int(3).Byte(0xAA).Byte(0xBB).Byte(0xCC).Pad();
    b.Int(int32_t(cbs.size()));
    for (const CB& cb : cbs)
    {
        b.Str(cb.name).Int(cb.size).Int(int32_t(cb.params.size()));
        for (const Param& p : cb.params)
            b.Str(p.name).Int(0).Int(p.offset).Int(0).Int(1).Int(4);
    }
    return b.data;
}

const std::vector<CB> kThreeBuffers = {{"CB0", 16, {{"_V", 0}, {"_F", 12}}}, {"CB1", 16, {{"_F", 0}}}, {"CB2", 8, {{"_G", 0}}}};
}  // namespace

class ComputeShaderTest : public ShaderAssetTest
{
protected:
    ComputeShader* Load(const std::vector<uint8_t>& bytes)
    {
        ComputeShader* shader = Track(static_cast<ComputeShader*>(Object::Produce(ClassID(ComputeShader), 0, kMemBaseObject, kObjectCreateDefault)));
        ReadObjectFromVector(shader, ToArray(bytes));
        shader->AwakeFromLoad(kDidLoadFromDisk);
        return shader;
    }
};

TEST_F(ComputeShaderTest, ReadsAndWritesItsStoredLayout)
{
    const std::vector<uint8_t> bytes = ComputeBytes({{"CB0", 0}, {"CB2", 1}, {"Nothing", 7}}, {{"_Tex", 4}}, {{"_Out", 6}}, kThreeBuffers);
    ComputeShader* shader = Load(bytes);
    EXPECT_STREQ("Compute", shader->GetName());
    EXPECT_EQ(0, shader->FindKernel(FastPropertyName("CSMain")));
    EXPECT_EQ(-1, shader->FindKernel(FastPropertyName("Other")));
    ASSERT_EQ(1u, shader->GetKernelBindingCount());
    const ComputeShader::KernelBinding& binding = shader->GetKernelBinding(0);
    EXPECT_EQ(0, binding.cbBindPoints[0]);
    EXPECT_EQ(-1, binding.cbBindPoints[1]);
    EXPECT_EQ(1, binding.cbBindPoints[2]);
    EXPECT_EQ((3u << 16) | 5u, binding.samplers[0]);
    EXPECT_EQ(40u, shader->GetConstantBufferData().size());
    EXPECT_EQ(32u, shader->GetConstantBufferOffsets()[2]);
    SerializationByteArray written;
    WriteObjectToVector(*shader, written);
    EXPECT_EQ(bytes, ToVector(written));
}

TEST_F(ComputeShaderTest, ValuesAreWrittenOnlyWhenTheyFit)
{
    ComputeShader* shader = Load(ComputeBytes({{"CB0", 0}}, {}, {}, kThreeBuffers));
    const float vector[4] = {1, 2, 3, 4};
    const float one = 9;
    // _F sits at 12 in CB0 (16 bytes): a vector does not fit and stops the whole write.
    shader->SetValueParam(FastPropertyName("_F"), 16, vector);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    // A float fits in both buffers that declare _F.
    shader->SetValueParam(FastPropertyName("_F"), 4, &one);
    EXPECT_EQ(3u, shader->GetDirtyMask());
    float stored = 0;
    std::memcpy(&stored, shader->GetConstantBufferData().data() + 12, 4);
    EXPECT_EQ(9.0f, stored);
    std::memcpy(&stored, shader->GetConstantBufferData().data() + 16, 4);
    EXPECT_EQ(9.0f, stored);
    shader->SetValueParam(FastPropertyName("_Unknown"), 4, &one);
    EXPECT_EQ(3u, shader->GetDirtyMask());
}

TEST_F(ComputeShaderTest, NegativeOffsetsAreOutOfBounds)
{
    ComputeShader* shader = Load(ComputeBytes({}, {}, {}, {{"CB0", 16, {{"_Neg", -4}, {"_Huge", 0x7FFFFFFF}}}}));
    const float one = 1;
    shader->SetValueParam(FastPropertyName("_Neg"), 4, &one);
    shader->SetValueParam(FastPropertyName("_Huge"), 4, &one);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    for (uint8_t b : shader->GetConstantBufferData())
        EXPECT_EQ(0, b);
}

TEST_F(ComputeShaderTest, AssetsBeyondTheLimitsAreRefused)
{
    std::vector<Resource> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({"_T", i});
    std::vector<CB> tooManyBuffers;
    for (int i = 0; i < 17; ++i)
        tooManyBuffers.push_back({"CB", 4, {}});
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"17 textures", ComputeBytes({}, seventeen, {}, {})},
        {"17 output slots", ComputeBytes({}, {}, seventeen, {})},
        {"17 constant buffers", ComputeBytes({}, {}, {}, tooManyBuffers)},
        {"negative size", ComputeBytes({}, {}, {}, {{"CB0", -16, {{"_F", 0}}}})},
        {"negative bind point", ComputeBytes({}, {}, {{"_Out", -1}}, {})},
    };
    gGraphicsCaps.hasComputeShaders = true;
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kConsoleLines);
        ComputeShader* shader = Load(c.bytes);
        EXPECT_EQ(0u, shader->GetKernelBindingCount()) << c.what;
        EXPECT_TRUE(log.Contains("has more entries or larger sizes than supported")) << c.what;
        const float one = 1;
        shader->SetValueParam(FastPropertyName("_F"), 4, &one);
        device->ClearCalls();
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(device->Calls().empty()) << c.what;
    }
}

TEST_F(ComputeShaderTest, DispatchNeedsComputeSupportAndClearsOnlyUsedDirtyBits)
{
    ComputeShader* shader = Load(ComputeBytes({{"CB0", 0}, {"CB2", 1}}, {}, {}, kThreeBuffers));
    const float one = 1;
    shader->SetValueParam(FastPropertyName("_V"), 4, &one);
    shader->SetValueParam(FastPropertyName("_F"), 4, &one);
    shader->SetValueParam(FastPropertyName("_G"), 4, &one);
    EXPECT_EQ(7u, shader->GetDirtyMask());
    {
        LogCapture log(LogCapture::kConsoleLines);
        device->ClearCalls();
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(log.Contains("Platform does not support compute shaders"));
        EXPECT_TRUE(device->Calls().empty());
    }
    gGraphicsCaps.hasComputeShaders = true;
    device->ClearCalls();
    shader->DispatchComputeShader(1, 1, 1, 1);
    shader->DispatchComputeShader(unsigned(-1), 1, 1, 1);
    EXPECT_TRUE(device->Calls().empty());
    shader->DispatchComputeShader(0, 4, 2, 1);
    const std::vector<std::string> expected = {"UpdateComputeConstantBuffers 3 dirty 7 size 40", "UpdateComputeResources 0 0",
                                               "DispatchComputeProgram 4 2 1"};
    EXPECT_EQ(expected, device->Calls());
    EXPECT_EQ(2u, shader->GetDirtyMask());
}

TEST_F(ComputeShaderTest, OutputSlotsSwitchBetweenTexturesAndBuffers)
{
    ComputeShader* shader = Load(ComputeBytes({}, {{"_Both", 1}}, {{"_Both", 3}}, {}));
    shader->SetTextureParam(0, FastPropertyName("_Both"), 55);
    const ComputeShader::KernelBinding& binding = shader->GetKernelBinding(0);
    EXPECT_EQ(55u, binding.textures[0]);
    EXPECT_EQ(55u, binding.outTextures[0]);
    EXPECT_EQ(0x80000003u, binding.outBufferBindPoints[0]);
    shader->SetBufferParam(0, FastPropertyName("_Both"), 66);
    EXPECT_EQ(66u, binding.outBuffers[0]);
    EXPECT_EQ(3u, binding.outBufferBindPoints[0]);
    shader->SetBufferParam(0, FastPropertyName("_In"), 67);
    EXPECT_EQ(67u, binding.inBuffers[0]);
    shader->SetTextureParam(5, FastPropertyName("_Both"), 1);  // no such kernel
    EXPECT_EQ(55u, binding.textures[0]);
}

TEST_F(ComputeShaderTest, BufferTransfersAreClampedToWholeElements)
{
    ComputeBuffer buffer(10, 12, 0);
    ComputeBuffer counter(1, 4, 2);
    const std::string id = std::to_string(buffer.GetBufferHandle());
    uint8_t data[500] = {};
    struct Case { size_t bytes; const char* line; };
    const Case cases[] = {{100, " 96"}, {500, " 120"}, {11, " 0"}};
    for (const Case& c : cases)
    {
        device->ClearCalls();
        buffer.SetData(data, c.bytes);
        EXPECT_EQ((std::vector<std::string>{"SetComputeBufferData " + id + c.line}), device->Calls()) << c.bytes;
    }
    device->ClearCalls();
    buffer.SetData(nullptr, 100);
    buffer.GetData(data, 0);
    ComputeBuffer::CopyCount(&buffer, &counter, 0);
    EXPECT_TRUE(device->Calls().empty());
    ComputeBuffer::CopyCount(&counter, &buffer, 0);
    EXPECT_EQ(1u, device->CallsStartingWith("CopyComputeBufferCount").size());

    ComputeBuffer::UnloadAllFromGfxDevice();
    EXPECT_EQ(0u, buffer.GetBufferHandle());
    device->ClearCalls();
    buffer.SetData(data, 100);
    EXPECT_TRUE(device->Calls().empty());
    ComputeBuffer::ReloadAllToGfxDevice();
    EXPECT_NE(0u, buffer.GetBufferHandle());
    EXPECT_EQ(1u, device->CallsStartingWith("CreateComputeBuffer 10 12").size());
}
