// The shader members and the global shader state of the Graphics binding file (declared in
// GraphicsShaderBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsShaderBindings.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------------------
// Shader and the global shader state

ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return ObjectToScriptingObjectImpl(mapper->FindShader(NerinStr(name.AsUTF8().c_str())));
}

ScriptingObjectPtr Shader_CUSTOM_FindBuiltin(ICallString name)
{
    return ObjectToScriptingObjectImpl(GetBuiltinResourceManager().GetResource(ClassID(Shader), name.AsUTF8()));
}

bool Shader_Get_Custom_PropIsSupported(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Shader>(self).IsSupported();
}

// A full keyword table (index 64 or more) changes nothing.
void Shader_CUSTOM_EnableKeyword(ICallString name)
{
    g_ShaderKeywords.Enable(keywords::Create(name.AsUTF8()));
}

void Shader_CUSTOM_DisableKeyword(ICallString name)
{
    g_ShaderKeywords.Disable(keywords::Create(name.AsUTF8()));
}

int Shader_Get_Custom_PropMaximumLOD(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Shader>(self).GetMaximumShaderLOD();
}

void Shader_Set_Custom_PropMaximumLOD(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Shader>(self).SetMaximumShaderLOD(value);
}

int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    return Shader::GetGlobalMaximumShaderLOD();
}

void Shader_Set_Custom_PropGlobalMaximumLOD(int value)
{
    Shader::SetGLobalMaximumShaderLOD(value);
}

int Shader_Get_Custom_PropRenderQueue(ScriptingObjectPtr self)
{
    Tintcraft::IntShader* parsed = ResolveBindingObjectOrRaise<Shader>(self).GetParsedShader();
    return parsed != nullptr ? parsed->GetRenderQueue() : 0;
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(ICallString name, const ColorRGBAf& color)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetVector(ScriptingStringToProperty(name), color.r, color.g, color.b, color.a);
}

void Shader_CUSTOM_SetGlobalFloat(ICallString name, float value)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetFloat(ScriptingStringToProperty(name), value);
}

// Unlike a material's texture, a global texture must exist.
void Shader_CUSTOM_SetGlobalTexture(ICallString name, ScriptingObjectPtr texture)
{
    Texture& value = ResolveBindingObjectOrRaise<Texture>(texture);
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(ScriptingStringToProperty(name), &value);
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(ICallString name, const Matrix4x4f& matrix)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetValueProp(ScriptingStringToProperty(name), 16, matrix.GetPtr());
}

void Shader_CUSTOM_SetGlobalTexGenMode(ICallString name, int mode)
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    if (Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(ScriptingStringToProperty(name)))
        texEnv->SetTexGen(TexGenMode(mode));
}

void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString name, ICallString matrixName)
{
    if (name.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    if (Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(ScriptingStringToProperty(name)))
        texEnv->SetMatrixName(ScriptingStringToProperty(matrixName));
}

// A missing buffer (no wrapper or no native buffer) sets the null buffer.
void Shader_CUSTOM_SetGlobalBuffer(ICallString name, ScriptingObjectPtr buffer)
{
    ComputeBufferID id = 0;
    if (buffer != nullptr)
        if (void* native = GetNativeRecordFromHolder(buffer))
            id = static_cast<ComputeBuffer*>(native)->GetBufferHandle();
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetComputeBuffer(ScriptingStringToProperty(name), id);
}

int Shader_CUSTOM_PropertyToID(ICallString name)
{
    return ScriptingStringToProperty(name).index;
}

void Shader_CUSTOM_WarmupAllShaders()
{
    WarmupAllShaders();
}
