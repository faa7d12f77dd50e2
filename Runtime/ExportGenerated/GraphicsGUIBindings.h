#pragma once
// The screen-space GUI elements (GUIElement, GUITexture, GUIText), the camera's GUILayer and the Font
// asset: entries of the Graphics binding file, defined in GraphicsGUIBindings.cpp. Every member resolves
// `this` first (a null or dead wrapper raises); camera, texture, material and font arguments are optional.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

// The managed CharacterInfo record.
struct ScriptingCharacterInfo
{
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    bool flipped;
};
static_assert(sizeof(ScriptingCharacterInfo) == 52, "the managed CharacterInfo is 52 bytes");

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f& screenPosition, ScriptingObjectPtr camera);
Rectf GUIElement_CUSTOM_GetScreenRect(ScriptingObjectPtr self, ScriptingObjectPtr camera);

void GUITexture_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& value);
void GUITexture_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& value);
ScriptingObjectPtr GUITexture_Get_Custom_PropTexture(ScriptingObjectPtr self);
void GUITexture_Set_Custom_PropTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture);
void GUITexture_CUSTOM_INTERNAL_get_pixelInset(ScriptingObjectPtr self, Rectf& value);
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(ScriptingObjectPtr self, const Rectf& value);
ScriptingObjectPtr GUITexture_Get_Custom_PropBorder(ScriptingObjectPtr self);
void GUITexture_Set_Custom_PropBorder(ScriptingObjectPtr self, ScriptingObjectPtr border);

ScriptingStringPtr GUIText_Get_Custom_PropText(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropText(ScriptingObjectPtr self, ICallString text);
ScriptingObjectPtr GUIText_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);
void GUIText_CUSTOM_Internal_GetPixelOffset(ScriptingObjectPtr self, Vector2f& value);
void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(ScriptingObjectPtr self, const Vector2f& value);
ScriptingObjectPtr GUIText_Get_Custom_PropFont(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr font);
int GUIText_Get_Custom_PropAlignment(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropAlignment(ScriptingObjectPtr self, int alignment);
int GUIText_Get_Custom_PropAnchor(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropAnchor(ScriptingObjectPtr self, int anchor);
float GUIText_Get_Custom_PropLineSpacing(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropLineSpacing(ScriptingObjectPtr self, float spacing);
float GUIText_Get_Custom_PropTabSize(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropTabSize(ScriptingObjectPtr self, float size);
int GUIText_Get_Custom_PropFontSize(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropFontSize(ScriptingObjectPtr self, int size);
int GUIText_Get_Custom_PropFontStyle(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int style);
bool GUIText_Get_Custom_PropRichText(ScriptingObjectPtr self);
void GUIText_Set_Custom_PropRichText(ScriptingObjectPtr self, unsigned char richText);
void GUIText_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& value);
void GUIText_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& value);

void Font_CUSTOM_Internal_CreateFont(ScriptingObjectPtr wrapper, ICallString name);
ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void Font_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);
bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, uint16_t character);
ScriptingArrayPtr Font_Get_Custom_PropFontNames(ScriptingObjectPtr self);
void Font_Set_Custom_PropFontNames(ScriptingObjectPtr self, ScriptingArrayPtr names);
ScriptingArrayPtr Font_Get_Custom_PropCharacterInfo(ScriptingObjectPtr self);
void Font_Set_Custom_PropCharacterInfo(ScriptingObjectPtr self, ScriptingArrayPtr infos);
void Font_CUSTOM_RequestCharactersInTexture(ScriptingObjectPtr self, ICallString characters, int size, int style);
bool Font_CUSTOM_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ScriptingCharacterInfo& info, int size, int style);

ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f& screenPosition);

// The colour of a GUI text as it is stored: each channel clamped below at 0, 255 above 1, else channel
// times 255 plus 0.5, truncated.
ColorRGBA32 GUITextColorFromScripting(const ColorRGBAf& color);
