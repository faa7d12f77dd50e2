#pragma once
// Shared set-up of the shader-asset tests: the object model with the shader classes registered once
// per process, a recording device per test, and a name registry in the manager context.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

// The recording device with the compute operations logged too.
class ShaderAssetTestDevice : public RuntimeShaderTestDevice
{
public:
    void SetComputeBufferData(ComputeBufferID id, const void*, size_t size) override
    {
        Record("SetComputeBufferData " + std::to_string(id) + " " + std::to_string(size));
    }
    void GetComputeBufferData(ComputeBufferID id, void*, size_t size) override
    {
        Record("GetComputeBufferData " + std::to_string(id) + " " + std::to_string(size));
    }
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t offset) override { Record("CopyComputeBufferCount"); }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer " + std::to_string(count) + " " + std::to_string(stride));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override { Record("DestroyComputeBuffer"); }
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        Record("CreateComputeConstantBuffers " + std::to_string(count));
    }
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle*, uint32_t dirty, size_t dataSize, const uint8_t*, const uint32_t*,
                                      const uint32_t*, const int*) override
    {
        Record("UpdateComputeConstantBuffers " + std::to_string(count) + " dirty " + std::to_string(dirty) + " size " + std::to_string(dataSize));
    }
    void UpdateComputeResources(uint32_t texCount, const TextureID*, const int*, uint32_t, const uint32_t*, uint32_t, const ComputeBufferID*, const int*,
                                uint32_t outCount, const ComputeBufferID*, const TextureID*, const uint32_t*) override
    {
        Record("UpdateComputeResources " + std::to_string(texCount) + " " + std::to_string(outCount));
    }
    void DispatchComputeProgram(ComputeProgramHandle, uint32_t x, uint32_t y, uint32_t z) override
    {
        Record("DispatchComputeProgram " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    }
};

class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader made through the factory (as loading does) whose serialized bytes are read and awoken.
    Shader* LoadShader(const std::vector<uint8_t>& bytes);
    template<class T>
    T* Track(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

    ShaderAssetTestDevice* device = nullptr;
    ScriptMapper* mapper = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<int> m_Objects;
};

// Little-endian words and padded strings, written independently of the serialization code.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        Int(int32_t(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
    Bytes& Byte(uint8_t b)
    {
        data.push_back(b);
        return *this;
    }
    Bytes& Pad()
    {
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
};

SerializationByteArray ToArray(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ToVector(const SerializationByteArray& array);
// A shader's stream: name, script, path, dependencies (instance IDs in memory), baked flag.
std::vector<uint8_t> ShaderBytes(const std::string& script, const std::vector<int>& dependencies = {}, bool baked = false);
