// The client device's state objects, matrices, fixed-function state and values from property sheets.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include <cstring>

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

// ---------------------------------------------------------------------------------------------------
// State and matrices.

void GfxDeviceClient::InvalidateState()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();
    m_MatrixDirty = 7;
    m_FogParams.mode = kFogUnknown;
    for (float& c : m_FogParams.color)
        c = -1.0F;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0F;
    if (!m_Serialize)
    {
        m_RealDevice->InvalidateState();
        return;
    }
    Write<kGfxCmd_InvalidateState>();
}

void GfxDeviceClient::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
    if (!m_Serialize)
    {
        m_RealDevice->SetMaxBufferedFrames(bufferSize);
        return;
    }
    Write<kGfxCmd_SetMaxBufferedFrames>(bufferSize);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmdClear cmd;
    cmd.clearFlags = clearFlags;
    for (int i = 0; i < 4; ++i)
        cmd.color[i] = color[i];
    cmd.depth = depth;
    cmd.stencil = stencil;
    Write<kGfxCmd_Clear>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetUserBackfaceMode(enable);
        return;
    }
    Write<kGfxCmd_SetUserBackfaceMode>(enable);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    m_InvertProjectionMatrix = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
        return;
    }
    Write<kGfxCmd_SetInvertProjectionMatrix>(enable);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetSRGBWrite(enable);
        return;
    }
    Write<kGfxCmd_SetSRGBWrite>(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
    {
        m_RealDevice->SetWireframe(wire);
        return;
    }
    Write<kGfxCmd_SetWireframe>(wire);
}

// State objects: one record per distinct description, created on the device once.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    auto inserted = m_BlendStates.records.try_emplace(state);
    ClientDeviceBlendState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateBlendState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateBlendState(state);
    return &record;
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_DepthStates.records.try_emplace(state);
    ClientDeviceDepthState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateDepthState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateDepthState(state);
    return &record;
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    auto inserted = m_StencilStates.records.try_emplace(state);
    ClientDeviceStencilState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateStencilState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateStencilState(state);
    return &record;
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_RasterStates.records.try_emplace(state);
    ClientDeviceRasterState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateRasterState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateRasterState(state);
    return &record;
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetBlendState(ClientInternalState<ClientDeviceBlendState>(state), alphaRef);
        return;
    }
    Write<kGfxCmd_SetBlendState>(static_cast<const ClientDeviceBlendState*>(state), alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRasterState(ClientInternalState<ClientDeviceRasterState>(state));
        return;
    }
    Write<kGfxCmd_SetRasterState>(static_cast<const ClientDeviceRasterState*>(state));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetDepthState(ClientInternalState<ClientDeviceDepthState>(state));
        return;
    }
    Write<kGfxCmd_SetDepthState>(static_cast<const ClientDeviceDepthState*>(state));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetStencilState(ClientInternalState<ClientDeviceStencilState>(state), stencilRef);
        return;
    }
    Write<kGfxCmd_SetStencilState>(static_cast<const ClientDeviceStencilState*>(state), stencilRef);
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    m_MatrixDirty |= 1;
    std::memcpy(m_WorldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    if (!m_Serialize)
    {
        m_RealDevice->SetWorldMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetWorldMatrix>(m_WorldMatrix);
}

void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    m_MatrixDirty |= 3;
    Matrix4x4f& view = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.GetPtr(), matrix, sizeof(float) * 16);
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view, &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    m_WorldMatrix.SetIdentity();
    if (!m_Serialize)
    {
        m_RealDevice->SetViewMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetViewMatrix>(view);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    Matrix4x4f& deviceProjection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    deviceProjection = matrix;
    CalculateDeviceProjectionMatrix(deviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    if (!m_Serialize)
    {
        m_RealDevice->SetProjectionMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetProjectionMatrix>(matrix);
}

void GfxDeviceClient::GetMatrix(float outMatrix[16]) const
{
    if ((m_MatrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirty &= ~3;
    }
    std::memcpy(outMatrix, m_WorldViewMatrix.GetPtr(), sizeof(float) * 16);
}

const float* GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
    {
        m_RealDevice->SetInverseScale(invScale);
        return;
    }
    Write<kGfxCmd_SetInverseScale>(invScale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetNormalizationBackface(mode, backface);
        return;
    }
    GfxCmdSetNormalizationBackface cmd;
    cmd.mode = mode;
    cmd.backface = backface;
    Write<kGfxCmd_SetNormalizationBackface>(cmd);
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
        return;
    }
    GfxCmdSetFFLighting cmd;
    cmd.on = on;
    cmd.separateSpecular = separateSpecular;
    cmd.colorMaterial = colorMaterial;
    Write<kGfxCmd_SetFFLighting>(cmd);
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
        return;
    }
    GfxCmdSetMaterial cmd;
    for (int i = 0; i < 4; ++i)
    {
        cmd.ambient[i] = ambient[i];
        cmd.diffuse[i] = diffuse[i];
        cmd.specular[i] = specular[i];
        cmd.emissive[i] = emissive[i];
    }
    cmd.shininess = shininess;
    Write<kGfxCmd_SetMaterial>(cmd);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetColor(color);
        return;
    }
    GfxCmdVector4 cmd;
    for (int i = 0; i < 4; ++i)
        cmd.values[i] = color[i];
    Write<kGfxCmd_SetColor>(cmd);
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
    {
        m_RealDevice->SetViewport(x, y, width, height);
        return;
    }
    GfxCmdRect cmd = {x, y, width, height};
    Write<kGfxCmd_SetViewport>(cmd);
}

void GfxDeviceClient::GetViewport(int* outPort) const
{
    for (int i = 0; i < 4; ++i)
        outPort[i] = m_Viewport[i];
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    m_ScissorEnabled = 1;
    if (!m_Serialize)
    {
        m_RealDevice->SetScissorRect(x, y, width, height);
        return;
    }
    GfxCmdRect cmd = {x, y, width, height};
    Write<kGfxCmd_SetScissorRect>(cmd);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
    {
        m_RealDevice->DisableScissor();
        return;
    }
    Write<kGfxCmd_DisableScissor>();
}

void GfxDeviceClient::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_ScissorRect[i];
}

// ---------------------------------------------------------------------------------------------------
// Values from property sheets.

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        SetBlendState(state, alphaRef.ToFloat(props));
        return;
    }
    float* slot = reinterpret_cast<float*>(
        WriteGfxCommandReservingLast<kGfxCmd_SetBlendState>(*m_CommandQueue, static_cast<const ClientDeviceBlendState*>(state)));
    m_CurrentContext->patchInfo.AddPatchableFloat(alphaRef, *slot, m_CommandQueue->GetBuffer(), props);
}

void GfxDeviceClient::SetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular,
                                  const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f a = ambient.Get(props), d = diffuse.Get(props), s = specular.Get(props), e = emissive.Get(props);
        SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), shininess.ToFloat(props));
        return;
    }
    uint8_t* slot = WriteGfxCommandReservingLast<kGfxCmd_SetMaterial>(*m_CommandQueue);
    const uint8_t* base = m_CommandQueue->GetBuffer();
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    patches.AddPatchableVector(ambient, *reinterpret_cast<Vector4f*>(slot + 0), base, props);
    patches.AddPatchableVector(diffuse, *reinterpret_cast<Vector4f*>(slot + 16), base, props);
    patches.AddPatchableVector(specular, *reinterpret_cast<Vector4f*>(slot + 32), base, props);
    patches.AddPatchableVector(emissive, *reinterpret_cast<Vector4f*>(slot + 48), base, props);
    patches.AddPatchableFloat(shininess, *reinterpret_cast<float*>(slot + 64), base, props);
}

void GfxDeviceClient::SetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f value = color.Get(props);
        SetColor(value.GetPtr());
        return;
    }
    Vector4f* slot = reinterpret_cast<Vector4f*>(WriteGfxCommandReservingLast<kGfxCmd_SetColor>(*m_CommandQueue));
    m_CurrentContext->patchInfo.AddPatchableVector(color, *slot, m_CommandQueue->GetBuffer(), props);
}

void GfxDeviceClient::EnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd,
                                const Tintcraft::FloatVal& fogDensity, const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        const Vector4f color = fogColor.Get(props);
        for (int i = 0; i < 4; ++i)
            fog.color[i] = color.GetPtr()[i];
        fog.start = fogStart.ToFloat(props);
        fog.end = fogEnd.ToFloat(props);
        fog.density = fogDensity.ToFloat(props);
        EnableFog(fog);
        return;
    }
    uint8_t* slot = WriteGfxCommandReservingLast<kGfxCmd_EnableFog>(*m_CommandQueue);
    m_CurrentContext->fogParamsOffset = int32_t(slot - m_CommandQueue->GetBuffer());
    const uint8_t* base = m_CommandQueue->GetBuffer();
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    const int32_t mode = fogMode;
    std::memcpy(slot, &mode, sizeof(mode));
    patches.AddPatchableVector(fogColor, *reinterpret_cast<Vector4f*>(slot + 4), base, props);
    patches.AddPatchableFloat(fogStart, *reinterpret_cast<float*>(slot + 20), base, props);
    patches.AddPatchableFloat(fogEnd, *reinterpret_cast<float*>(slot + 24), base, props);
    patches.AddPatchableFloat(fogDensity, *reinterpret_cast<float*>(slot + 28), base, props);
    std::memcpy(&m_FogParams, slot, sizeof(GfxFogParams));
}
