// The client device's texture combiners, texture bindings, GPU programs, lights and fog.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include <atomic>
#include <cstring>
#include <new>

#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

// ---------------------------------------------------------------------------------------------------
// Texture combiners, textures, programs, lights and fog.

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    if (count > gGraphicsCaps.maxTexUnits || count < 0)
        return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
    {
        if (!m_RealDevice->IsCombineModeSupported(uint32_t(texEnvs[i].colorCombiner)))
            return TextureCombinersHandle();
        int dimension = 0;
        int texGen = 0;
        Tintcraft::shaderprops::GetTexEnvInfo(props, texEnvs[i].texName, dimension, texGen);
        if (!Tintcraft::IsTexEnvSupported(texEnvs[i].texName, TextureDimension(dimension), TexGenMode(texGen)))
            return TextureCombinersHandle();
    }

    ClientDeviceTextureCombiners* record = NERIN_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    record->count = count;
    if (count > 0)
    {
        record->bindings = static_cast<Tintcraft::TextureBinding*>(
            NERIN_MALLOC_ALIGNED(kMemGfxThread, sizeof(Tintcraft::TextureBinding) * size_t(count), 16));
        for (int i = 0; i < count; ++i)
            new (&record->bindings[i]) Tintcraft::TextureBinding(texEnvs[i]);
    }
    if (m_Serialize)
    {
        MarkRecordFailed();
        GfxCmdCreateTextureCombiners cmd;
        cmd.count = count;
        cmd.hasVertexColorOrLighting = hasVertexColorOrLighting;
        cmd.usesAddSpecular = usesAddSpecular;
        Write<kGfxCmd_CreateTextureCombiners>(record, cmd);
    }
    else
        record->internalHandle = m_RealDevice->CreateTextureCombiners(count, record->bindings, props, hasVertexColorOrLighting, usesAddSpecular);
    return HandleFromClientRecord<TextureCombinersHandle>(record);
}

// Frees a combiner record and its bindings; the render thread does the same after a delete command.
void FreeClientTextureCombiners(ClientDeviceTextureCombiners* record)
{
    if (record == nullptr)
        return;
    if (record->bindings != nullptr)
    {
        for (int i = 0; i < record->count; ++i)
            record->bindings[i].~TextureBinding();
        NERIN_FREE(kMemGfxThread, record->bindings);
    }
    NERIN_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientDeviceTextureCombiners* record = ClientTextureCombiners(textureCombiners);
    if (record == nullptr)
        return;
    if (m_Serialize)
    {
        Write<kGfxCmd_DeleteTextureCombiners>(record);
    }
    else
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        FreeClientTextureCombiners(record);
    }
    textureCombiners.Reset();
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props)
{
    ClientDeviceTextureCombiners* record = ClientTextureCombiners(textureCombiners);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureCombiners(record->internalHandle, props);
        return;
    }
    Write<kGfxCmd_SetTextureCombiners>(record);
    const int count = record->count;
    if (count > 0)
    {
        Tintcraft::TexEnvData* envs = reinterpret_cast<Tintcraft::TexEnvData*>(ReserveBytes(sizeof(Tintcraft::TexEnvData) * size_t(count), 4));
        for (int i = 0; i < count; ++i)
        {
            const Tintcraft::TextureBinding& binding = record->bindings[i];
            if (IsRecording())
            {
                const uint8_t* base = m_CommandQueue->GetBuffer();
                if (!m_CurrentContext->patchInfo.AddPatchableTexEnv(binding.texName, binding.matrixName, kTexDimAny, &envs[i], base, props))
                    MarkRecordFailed();
                continue;
            }
            Tintcraft::TexEnv* env = Tintcraft::GetTexEnvForBinding(binding, props);
            if (env != nullptr)
                env->PrepareData(binding.texName, props, envs[i]);
            else
                std::memset(&envs[i], 0, sizeof(envs[i]));
        }
        Vector4f* colors = reinterpret_cast<Vector4f*>(ReserveBytes(sizeof(Vector4f) * size_t(count), 4));
        for (int i = 0; i < count; ++i)
            colors[i] = record->bindings[i].constantColor.Get(props);
    }
    SubmitCommands();
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
        return;
    }
    GfxCmdSetTexture cmd;
    cmd.shaderType = shaderType;
    cmd.unit = unit;
    cmd.samplerUnit = samplerUnit;
    cmd.texture = texture;
    cmd.dim = dim;
    cmd.bias = bias;
    Write<kGfxCmd_SetTexture>(cmd);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                                       bool hasMipMap, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
        return;
    }
    GfxCmdSetTextureParams cmd;
    cmd.texture = texture;
    cmd.texDim = texDim;
    cmd.filter = filter;
    cmd.wrap = wrap;
    cmd.anisoLevel = anisoLevel;
    cmd.hasMipMap = hasMipMap;
    cmd.colorSpace = colorSpace;
    Write<kGfxCmd_SetTextureParams>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float matrix[16])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureTransform(unit, dim, texGen, identity, matrix);
        return;
    }
    GfxCmdSetTextureTransform cmd;
    cmd.unit = unit;
    cmd.dim = dim;
    cmd.texGen = texGen;
    cmd.identity = identity;
    std::memcpy(cmd.matrix, matrix, sizeof(float) * 16);
    Write<kGfxCmd_SetTextureTransform>(cmd);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterialProperties(block);
        return;
    }
    const dynamic_array<MaterialPropertyBlock::Property>& props = block.GetProperties();
    const dynamic_array<float>& values = block.GetValues();
    GfxCmdSetMaterialProperties cmd;
    cmd.propertyCount = int32_t(props.size());
    cmd.floatCount = int32_t(values.size());
    Write<kGfxCmd_SetMaterialProperties>(cmd);
    if (!props.empty())
        std::memcpy(ReserveBytes(sizeof(MaterialPropertyBlock::Property) * props.size(), 8), props.data(),
                    sizeof(MaterialPropertyBlock::Property) * props.size());
    if (!values.empty())
        std::memcpy(ReserveBytes(sizeof(float) * values.size(), 4), values.data(), sizeof(float) * values.size());
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                              PropertyNamesSet* outNames)
{
    if (!m_Serialize)
        return m_RealDevice->CreateGpuProgram(subProgram, source, outErrors, outNames);
    GpuProgram* result = nullptr;
    GfxCmdCreateGpuProgram cmd;
    cmd.subProgram = subProgram;
    cmd.source = source.c_str();
    cmd.errors = &outErrors;
    cmd.outNames = outNames;
    cmd.result = &result;
    Write<kGfxCmd_CreateGpuProgram>(cmd);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return result;
}

void GfxDeviceClient::CreateShaderParametersThreaded(Tintcraft::SubProgram* program, FogMode fogMode)
{
    if (!m_Threaded)
    {
        m_RealDevice->CreateShaderParameters(program, fogMode);
        return;
    }
    // Always through the live queue: a recording buffer is never read before the list is called.
    ThreadedStreamBuffer* queue = &m_DisplayListContexts[0].commandQueue;
    GfxCmdCreateShaderParameters cmd;
    cmd.program = program;
    cmd.fogMode = fogMode;
    WriteGfxCommand<kGfxCmd_CreateShaderParameters>(*queue, cmd);
    queue->WriteSubmitData();
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props)
{
    FogMode fogMode = FogMode(m_FogParams.mode);
    if (fogMode < 0 || fogMode >= kFogModeCount)
        fogMode = kFogDisabled;
    DisplayListContext& context = *m_CurrentContext;
    int sizes[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
        context.shadersActive[i] = false;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        Tintcraft::SubProgram* program = programs[i];
        if (program == nullptr)
            continue;
        GpuProgramParameters& params = program->GetParams(fogMode);
        if (!params.IsReady())
        {
            CreateShaderParametersThreaded(program, fogMode);
            params.MakeReady();
        }
        sizes[i] = params.GetValuesSize();
        GpuProgram* gpuProgram = program->GetGpuProgram();
        if (gpuProgram != nullptr)
        {
            const int impl = gpuProgram->GetImplType();
            if (impl >= 0 && impl < kShaderTypeCount)
                context.shadersActive[impl] = true;
            if (impl == kShaderImplBoth)
                context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = true;
        }
    }
    context.hasSetShaders = true;

    if (!m_Serialize)
    {
        m_RealDevice->SetShaders(programs, props);
        return;
    }
    GfxCmdSetShaders cmd;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        cmd.programs[i] = programs[i];
        cmd.paramsSize[i] = sizes[i];
    }
    Write<kGfxCmd_SetShaders>(cmd);
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (sizes[i] <= 0)
            continue;
        uint8_t* dest = ReserveBytes(size_t(sizes[i]), 1);
        GpuProgramParameters& params = programs[i]->GetParams(fogMode);
        if (IsRecording())
            params.PrepareValues(props, dest, m_CommandQueue->GetBuffer(), &context.patchInfo, &context.recordFailed);
        else
            params.PrepareValues(props, dest, dest, nullptr, nullptr);
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->shadersActive[type];
}

// The caller frees the sub-program as soon as this returns, so with a render thread the call goes
// through the live queue (never into a recording) and waits until the render thread has run it and
// every earlier command that may still use the program.
void GfxDeviceClient::DestroySubProgram(Tintcraft::SubProgram* subprogram)
{
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->DestroySubProgram(subprogram);
        return;
    }
    ThreadedStreamBuffer* queue = &m_DisplayListContexts[0].commandQueue;
    WriteGfxCommand<kGfxCmd_DestroySubProgram>(*queue, subprogram);
    WriteGfxCommand<kGfxCmd_InsertCPUFence>(*queue);
    queue->WriteSubmitData();
    m_DeviceWorker->WaitOnCPUFence(++m_LastCPUFence);
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetConstantBufferInfo(id, size);
        return;
    }
    Write<kGfxCmd_SetConstantBufferInfo>(id, size);
}

void GfxDeviceClient::DisableLights(int startLight)
{
    const Vector4f black(0.0F, 0.0F, 0.0F, 0.0F);
    for (int i = startLight < 0 ? 0 : startLight; i < 4; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, black);
    if (!m_Serialize)
    {
        m_RealDevice->DisableLights(startLight);
        return;
    }
    Write<kGfxCmd_DisableLights>(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light >= 0 && light < 4)
    {
        const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));
        const Vector3f p(data.position[0], data.position[1], data.position[2]);
        if (data.type == 1)
        {
            const Vector3f d = view.MultiplyVector3(p);
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(-d.x, -d.y, -d.z, 0.0F));
        }
        else
        {
            const Vector3f q = view.MultiplyPoint3(p);
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(q.x, q.y, q.z, 1.0F));
        }
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0F, 1.0F, data.quadAtten, data.range * data.range));
    }
    if (!m_Serialize)
    {
        m_RealDevice->SetLight(light, data);
        return;
    }
    Write<kGfxCmd_SetLight>(light, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetAmbient(ambient);
        return;
    }
    GfxCmdVector4 cmd;
    for (int i = 0; i < 4; ++i)
        cmd.values[i] = ambient[i];
    Write<kGfxCmd_SetAmbient>(cmd);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
    {
        m_RealDevice->EnableFog(fog);
        return;
    }
    if (IsRecording())
    {
        // The parameters' own position: the list hands them back to the client after every call.
        uint8_t* dest = WriteGfxCommandReservingLast<kGfxCmd_EnableFog>(*m_CommandQueue);
        m_CurrentContext->fogParamsOffset = int32_t(dest - m_CommandQueue->GetBuffer());
        std::memcpy(dest, &fog, sizeof(fog));
        return;
    }
    Write<kGfxCmd_EnableFog>(fog);
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    m_CurrentContext->fogParamsOffset = -2;
    if (!m_Serialize)
    {
        m_RealDevice->DisableFog();
        return;
    }
    Write<kGfxCmd_DisableFog>();
}
