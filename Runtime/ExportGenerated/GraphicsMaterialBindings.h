#pragma once
// The material, renderer, projector, lens flare, skybox and text mesh members of the Graphics binding
// file, defined in GraphicsMaterialBindings.cpp and registered by the Graphics table. The frequent
// material property members and the plain getters are leaf calls: they resolve `this` without raising
// (the managed side resolves a wrapper that lost its object first) and read property names in place.

#include <cstdint>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A shader property name given as a managed string, read in place without calling the runtime: null is
// the invalid property; names of any length and text are interned (non-ASCII through UTF-8).
Tintcraft::FastPropertyName LeafStringToProperty(ICallString name);

// Material
ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptingObjectPtr self);
void Material_Set_Custom_PropShader(ScriptingObjectPtr self, ScriptingObjectPtr shader);
void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, ICallString name, const ColorRGBAf& color);
ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, ICallString name);
void Material_CUSTOM_SetTexture(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr texture);
ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptingObjectPtr self, ICallString name);
void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr self, ICallString name, Vector2f& offset);
void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr self, ICallString name, Vector2f& scale);
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ICallString name, const Vector2f& offset);
void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ICallString name, const Vector2f& scale);
void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, ICallString name, const Matrix4x4f& matrix);
Matrix4x4f Material_CUSTOM_GetMatrix(ScriptingObjectPtr self, ICallString name);
void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, ICallString name, float value);
float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, ICallString name);
void Material_CUSTOM_SetBuffer(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr buffer);
bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, ICallString name);
ScriptingStringPtr Material_CUSTOM_GetTag(ScriptingObjectPtr self, ICallString tag, unsigned char searchFallbacks, ICallString defaultValue);
void Material_CUSTOM_Lerp(ScriptingObjectPtr self, ScriptingObjectPtr start, ScriptingObjectPtr end, float t);
int Material_Get_Custom_PropPassCount(ScriptingObjectPtr self);
bool Material_CUSTOM_SetPass(ScriptingObjectPtr self, int pass);
int Material_Get_Custom_PropRenderQueue(ScriptingObjectPtr self);
void Material_Set_Custom_PropRenderQueue(ScriptingObjectPtr self, int queue);
void Material_CUSTOM_Internal_CreateWithString(ScriptingObjectPtr wrapper, ICallString contents);
void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectPtr wrapper, ScriptingObjectPtr shader);
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr wrapper, ScriptingObjectPtr source);
void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other);
ScriptingArrayPtr Material_Get_Custom_PropShaderKeywords(ScriptingObjectPtr self);
void Material_Set_Custom_PropShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr keywords);

// LensFlare
ScriptingObjectPtr LensFlare_Get_Custom_PropFlare(ScriptingObjectPtr self);
void LensFlare_Set_Custom_PropFlare(ScriptingObjectPtr self, ScriptingObjectPtr flare);
float LensFlare_Get_Custom_PropBrightness(ScriptingObjectPtr self);
void LensFlare_Set_Custom_PropBrightness(ScriptingObjectPtr self, float brightness);
void LensFlare_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& color);
void LensFlare_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& color);

// Renderer
ScriptingObjectPtr Renderer_Get_Custom_PropStaticBatchRootTransform(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropStaticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr root);
int Renderer_Get_Custom_PropStaticBatchIndex(ScriptingObjectPtr self);
void Renderer_CUSTOM_SetSubsetIndex(ScriptingObjectPtr self, int index, int subSetIndexForMaterial);
bool Renderer_Get_Custom_PropIsPartOfStaticBatch(ScriptingObjectPtr self);
void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f& matrix);
void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f& matrix);
bool Renderer_Get_Custom_PropEnabled(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char enabled);
bool Renderer_Get_Custom_PropCastShadows(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropCastShadows(ScriptingObjectPtr self, unsigned char value);
bool Renderer_Get_Custom_PropReceiveShadows(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropReceiveShadows(ScriptingObjectPtr self, unsigned char value);
ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);
ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);
ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropSharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials);
ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials);
AABB Renderer_Get_Custom_PropBounds(ScriptingObjectPtr self);
int Renderer_Get_Custom_PropLightmapIndex(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropLightmapIndex(ScriptingObjectPtr self, int index);
void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(ScriptingObjectPtr self, Vector4f& value);
void Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset(ScriptingObjectPtr self, const Vector4f& value);
bool Renderer_Get_Custom_PropIsVisible(ScriptingObjectPtr self);
bool Renderer_Get_Custom_PropUseLightProbes(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropUseLightProbes(ScriptingObjectPtr self, unsigned char value);
ScriptingObjectPtr Renderer_Get_Custom_PropLightProbeAnchor(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropLightProbeAnchor(ScriptingObjectPtr self, ScriptingObjectPtr anchor);
void Renderer_CUSTOM_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr properties);
void Renderer_CUSTOM_Render(ScriptingObjectPtr self, int materialIndex);

// Projector
float Projector_Get_Custom_PropNearClipPlane(ScriptingObjectPtr self);
void Projector_Set_Custom_PropNearClipPlane(ScriptingObjectPtr self, float value);
float Projector_Get_Custom_PropFarClipPlane(ScriptingObjectPtr self);
void Projector_Set_Custom_PropFarClipPlane(ScriptingObjectPtr self, float value);
float Projector_Get_Custom_PropFieldOfView(ScriptingObjectPtr self);
void Projector_Set_Custom_PropFieldOfView(ScriptingObjectPtr self, float value);
float Projector_Get_Custom_PropAspectRatio(ScriptingObjectPtr self);
void Projector_Set_Custom_PropAspectRatio(ScriptingObjectPtr self, float value);
bool Projector_Get_Custom_PropOrthographic(ScriptingObjectPtr self);
void Projector_Set_Custom_PropOrthographic(ScriptingObjectPtr self, unsigned char value);
float Projector_Get_Custom_PropOrthographicSize(ScriptingObjectPtr self);
void Projector_Set_Custom_PropOrthographicSize(ScriptingObjectPtr self, float value);
int Projector_Get_Custom_PropIgnoreLayers(ScriptingObjectPtr self);
void Projector_Set_Custom_PropIgnoreLayers(ScriptingObjectPtr self, int value);
ScriptingObjectPtr Projector_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void Projector_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);

// Skybox
ScriptingObjectPtr Skybox_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void Skybox_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);

// TextMesh
ScriptingStringPtr TextMesh_Get_Custom_PropText(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropText(ScriptingObjectPtr self, ICallString text);
ScriptingObjectPtr TextMesh_Get_Custom_PropFont(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr font);
int TextMesh_Get_Custom_PropFontSize(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropFontSize(ScriptingObjectPtr self, int value);
int TextMesh_Get_Custom_PropFontStyle(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int value);
float TextMesh_Get_Custom_PropOffsetZ(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropOffsetZ(ScriptingObjectPtr self, float value);
int TextMesh_Get_Custom_PropAlignment(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropAlignment(ScriptingObjectPtr self, int value);
int TextMesh_Get_Custom_PropAnchor(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropAnchor(ScriptingObjectPtr self, int value);
float TextMesh_Get_Custom_PropCharacterSize(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropCharacterSize(ScriptingObjectPtr self, float value);
float TextMesh_Get_Custom_PropLineSpacing(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropLineSpacing(ScriptingObjectPtr self, float value);
float TextMesh_Get_Custom_PropTabSize(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropTabSize(ScriptingObjectPtr self, float value);
bool TextMesh_Get_Custom_PropRichText(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropRichText(ScriptingObjectPtr self, unsigned char value);
void TextMesh_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& color);
void TextMesh_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& color);

// The script colour channel stored as a byte: clamped to 0..1, times 255, rounded to nearest.
uint8_t ScriptColorChannelToByte(float value);
