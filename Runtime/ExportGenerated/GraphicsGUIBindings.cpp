// The GUI element, GUI layer and font members of the Graphics binding file (declared in
// GraphicsGUIBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsGUIBindings.h"

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

namespace
{
enum { kGUITextDefaultMaterialClassID = 21 };

GUITexture& GUITextureSelf(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<GUITexture>(self);
}

GUIText& GUITextSelf(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<GUIText>(self);
}

Font& FontSelf(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Font>(self);
}

uint8_t GUITextColorChannel(float value)
{
    if (value < 0.0F)
        return 0;
    if (value > 1.0F)
        return 255;
    return uint8_t(value * 255.0F + 0.5F);
}

// The wrapper of the object a reference names (loaded from its file when needed); null for none.
ScriptingObjectPtr GUIWrapperOfReference(int instanceID)
{
    return instanceID != 0 ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}
} // namespace

ColorRGBA32 GUITextColorFromScripting(const ColorRGBAf& color)
{
    return ColorRGBA32(GUITextColorChannel(color.r), GUITextColorChannel(color.g), GUITextColorChannel(color.b),
                       GUITextColorChannel(color.a));
}

// GUIElement: the camera's pixel rectangle, or the whole window without a camera, is taken before the
// element is resolved.

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f& screenPosition, ScriptingObjectPtr camera)
{
    const Rectf rect = Camera::GetCameraOrWindowRect(ResolveBindingObject<Camera>(camera));
    return ResolveBindingObjectOrRaise<GUIElement>(self).HitTest(Vector2f(screenPosition.x, screenPosition.y), rect);
}

Rectf GUIElement_CUSTOM_GetScreenRect(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    const Rectf rect = Camera::GetCameraOrWindowRect(ResolveBindingObject<Camera>(camera));
    return ResolveBindingObjectOrRaise<GUIElement>(self).GetScreenRect(rect);
}

// GUITexture

void GUITexture_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& value)
{
    value = GUITextureSelf(self).GetColor();
}

void GUITexture_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& value)
{
    GUITextureSelf(self).SetColor(value);
}

ScriptingObjectPtr GUITexture_Get_Custom_PropTexture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(GUITextureSelf(self).GetTexture());
}

void GUITexture_Set_Custom_PropTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GUITexture& element = GUITextureSelf(self);
    element.SetTexture(ResolveBindingObject<Texture>(texture));
}

void GUITexture_CUSTOM_INTERNAL_get_pixelInset(ScriptingObjectPtr self, Rectf& value)
{
    value = GUITextureSelf(self).GetPixelInset();
}

void GUITexture_CUSTOM_INTERNAL_set_pixelInset(ScriptingObjectPtr self, const Rectf& value)
{
    GUITextureSelf(self).SetPixelInset(value);
}

// A new managed RectOffset each call, made by its constructor: it owns its record as every script
// RectOffset does (its finalizer frees it), and changing it leaves the GUI texture as it is.
ScriptingObjectPtr GUITexture_Get_Custom_PropBorder(ScriptingObjectPtr self)
{
    GUITexture& element = GUITextureSelf(self);
    MonoClass* klass = GetScriptingManager().GetCommonClasses().rectOffset;
    MonoObject* holder = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    if (holder == nullptr)
        return nullptr;
    mono_runtime_object_init(holder);
    RectOffset* border = static_cast<RectOffset*>(GetNativeRecordFromHolder(holder));
    if (border == nullptr)
        return nullptr;
    *border = RectOffset(element.GetLeftBorder(), element.GetRightBorder(), element.GetTopBorder(), element.GetBottomBorder());
    return holder;
}

void GUITexture_Set_Custom_PropBorder(ScriptingObjectPtr self, ScriptingObjectPtr border)
{
    GUITexture& element = GUITextureSelf(self);
    const RectOffset* record = static_cast<const RectOffset*>(GetNativeRecordFromHolder(border));
    if (record == nullptr)
        RaiseNullException("");
    element.SetBorders(record->m_Left, record->m_Right, record->m_Top, record->m_Bottom);
}

// GUIText

ScriptingStringPtr GUIText_Get_Custom_PropText(ScriptingObjectPtr self)
{
    return CreateScriptingString(GUITextSelf(self).GetText().c_str());
}

void GUIText_Set_Custom_PropText(ScriptingObjectPtr self, ICallString text)
{
    GUIText& element = GUITextSelf(self);
    element.SetText(text.AsUTF8());
}

// The text's own material, else its font's, else the built-in "Font.mat"; the text gets a private copy
// the first time, which later calls return again.
ScriptingObjectPtr GUIText_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    GUIText& element = GUITextSelf(self);
    Nerin::Material* material = element.GetMaterial();
    if (material == nullptr)
        material = static_cast<Nerin::Material*>(GetBuiltinResourceManager().GetResource(kGUITextDefaultMaterialClassID, "Font.mat"));
    Nerin::Material* copy = Nerin::Material::GetInstantiatedMaterial(material, &element, false);
    if (copy != material)
        element.SetMaterial(copy);
    return ObjectToScriptingObjectImpl(copy);
}

void GUIText_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    GUIText& element = GUITextSelf(self);
    element.SetMaterial(ResolveBindingObject<Nerin::Material>(material));
}

void GUIText_CUSTOM_Internal_GetPixelOffset(ScriptingObjectPtr self, Vector2f& value)
{
    value = GUITextSelf(self).GetPixelOffset();
}

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(ScriptingObjectPtr self, const Vector2f& value)
{
    GUITextSelf(self).SetPixelOffset(value);
}

ScriptingObjectPtr GUIText_Get_Custom_PropFont(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(GUITextSelf(self).GetFont());
}

// A stored reference: the font is not resolved.
void GUIText_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    GUIText& element = GUITextSelf(self);
    element.SetFont(PPtr<Font>(font != nullptr ? GetInstanceIDFromScriptingWrapper(font) : 0));
}

int GUIText_Get_Custom_PropAlignment(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetAlignment();
}

void GUIText_Set_Custom_PropAlignment(ScriptingObjectPtr self, int alignment)
{
    GUITextSelf(self).SetAlignment(alignment);
}

int GUIText_Get_Custom_PropAnchor(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetAnchor();
}

void GUIText_Set_Custom_PropAnchor(ScriptingObjectPtr self, int anchor)
{
    GUITextSelf(self).SetAnchor(anchor);
}

float GUIText_Get_Custom_PropLineSpacing(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetLineSpacing();
}

void GUIText_Set_Custom_PropLineSpacing(ScriptingObjectPtr self, float spacing)
{
    GUITextSelf(self).SetLineSpacing(spacing);
}

float GUIText_Get_Custom_PropTabSize(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetTabSize();
}

void GUIText_Set_Custom_PropTabSize(ScriptingObjectPtr self, float size)
{
    GUITextSelf(self).SetTabSize(size);
}

int GUIText_Get_Custom_PropFontSize(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetFontSize();
}

void GUIText_Set_Custom_PropFontSize(ScriptingObjectPtr self, int size)
{
    GUITextSelf(self).SetFontSize(size);
}

int GUIText_Get_Custom_PropFontStyle(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetFontStyle();
}

void GUIText_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int style)
{
    GUITextSelf(self).SetFontStyle(style);
}

bool GUIText_Get_Custom_PropRichText(ScriptingObjectPtr self)
{
    return GUITextSelf(self).GetRichText();
}

void GUIText_Set_Custom_PropRichText(ScriptingObjectPtr self, unsigned char richText)
{
    GUITextSelf(self).SetRichText(richText != 0);
}

void GUIText_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& value)
{
    const ColorRGBA32 color = GUITextSelf(self).GetColor();
    value = ColorRGBAf(color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F);
}

void GUIText_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& value)
{
    GUITextSelf(self).SetColor(GUITextColorFromScripting(value));
}

// Font

void Font_CUSTOM_Internal_CreateFont(ScriptingObjectPtr wrapper, ICallString name)
{
    const std::string text = name.AsUTF8();
    Font* font = NERIN_NEW(Font, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(font);
    font->SmartReset();
    font->SetName(text.c_str());
    // A font named after an installed family draws that family; any other name makes an empty font.
    font->SetupAsSystemFont(text);
    ConnectScriptingWrapperToObject(wrapper, font);
}

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    return GUIWrapperOfReference(FontSelf(self).GetMaterial().GetInstanceID());
}

// A stored reference: the material is not resolved.
void Font_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Font& font = FontSelf(self);
    font.SetMaterial(PPtr<Nerin::Material>(material != nullptr ? GetInstanceIDFromScriptingWrapper(material) : 0));
}

bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, uint16_t character)
{
    return FontSelf(self).HasCharacter(character, 0, 0);
}

ScriptingArrayPtr Font_Get_Custom_PropFontNames(ScriptingObjectPtr self)
{
    return StringVectorToMono(FontSelf(self).GetFontNames());
}

void Font_Set_Custom_PropFontNames(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Font& font = FontSelf(self);
    std::vector<std::string> list;
    StringMonoArrayToVector(names, list);
    font.SetFontNames(list);
}

ScriptingArrayPtr Font_Get_Custom_PropCharacterInfo(ScriptingObjectPtr self)
{
    const Font::CharacterInfos& rects = FontSelf(self).GetCharacterRects();
    MonoClass* klass = GetScriptingManager().GetCommonClasses().characterInfo;
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(klass, int(rects.size()));
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const Font::CharacterInfo& rect = rects[i];
        ScriptingCharacterInfo& out = mono_array_get(array, ScriptingCharacterInfo, i);
        out.index = int32_t(rect.index);
        out.uv = rect.uv;
        out.vert = rect.vert;
        out.width = rect.width;
        out.size = rect.size;
        out.style = int32_t(rect.style);
        out.flipped = rect.flipped;
    }
    return array;
}

void Font_Set_Custom_PropCharacterInfo(ScriptingObjectPtr self, ScriptingArrayPtr infos)
{
    Font& font = FontSelf(self);
    Font::CharacterInfos rects;
    const int count = infos != nullptr ? int(mono_array_length(infos)) : 0;
    rects.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingCharacterInfo& in = mono_array_get(infos, ScriptingCharacterInfo, i);
        Font::CharacterInfo& rect = rects[size_t(i)];
        rect.index = uint32_t(in.index);
        rect.uv = in.uv;
        rect.vert = in.vert;
        rect.width = in.width;
        rect.size = in.size;
        rect.style = uint32_t(in.style);
        rect.lastUsedInFrame = 0;
        rect.flipped = in.flipped;
    }
    font.SetCharacterRects(rects);
}

void Font_CUSTOM_RequestCharactersInTexture(ScriptingObjectPtr self, ICallString characters, int size, int style)
{
    Font& font = FontSelf(self);
    const int length = characters.Length();
    if (length == 0)
        return;
    const UTF16* units = reinterpret_cast<const UTF16*>(mono_string_chars(characters.str));
    font.CacheFontForText(units, length, size, unsigned(style), TextFormatChanges());
}

bool Font_CUSTOM_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ScriptingCharacterInfo& info, int size, int style)
{
    Font& font = FontSelf(self);
    if (!font.HasCharacterInTexture(character, size, unsigned(style)))
        return false;
    info.index = character;
    info.size = size;
    info.style = style;
    font.GetCharacterRenderInfo(character, size, unsigned(style), info.vert, info.uv, info.flipped);
    info.width = font.GetCharacterWidth(character, size, unsigned(style));
    return true;
}

// GUILayer

ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f& screenPosition)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<GUILayer>(self).HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}
