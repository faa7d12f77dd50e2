#include "Runtime/Text/TextUtil.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int s_TextFontID = 0;
int s_DrawTextMaterialID = 0;
int s_DefaultFontID = 0;
// Once the built-in resources are registered they do not change: a missing default font is looked up once.
bool s_DefaultFontMissing = false;

const float kDefaultTabSize = 16.0F;

TextMeshGenerator2& DefaultLayout(const UTF16String& text, int anchor, float wordWrapWidth)
{
    return TextMeshGenerator2::Get(text, GetTextFont(), anchor, kAuto, wordWrapWidth, kDefaultTabSize, 1.0F, false, true,
                                   ColorRGBA32(255, 255, 255, 255), 0, 0);
}
} // namespace

Font* GetBuiltinDefaultFont()
{
    if (s_DefaultFontID != 0)
    {
        if (Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(s_DefaultFontID)))
            return font;
    }
    if (s_DefaultFontMissing)
        return nullptr;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
    s_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
    s_DefaultFontMissing = font == nullptr && BuiltinResourceManager::AreResourcesInitialized();
    return font;
}

void SetTextFont(Font* font)
{
    s_TextFontID = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GetTextFont()
{
    if (Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(s_TextFontID)))
        return font;
    Font* font = GetBuiltinDefaultFont();
    if (font == nullptr || font->GetMaterial().IsNull() || !font->GetMaterial().IsValid())
        LogString("Couldn't load default font or font material!");
    return font;
}

void SetDrawTextMaterial(Nerin::Material* material)
{
    s_DrawTextMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}

Nerin::Material* GetDrawTextMaterial()
{
    return dynamic_pptr_cast<Nerin::Material*>(PPtr<Object>(s_DrawTextMaterialID));
}

Vector2f CalcTextSize(const UTF16String& text)
{
    return DefaultLayout(text, kDontCare, 0.0F).GetSize();
}

float CalcTextHeight(const UTF16String& text, float width)
{
    return DefaultLayout(text, kDontCare, width).GetSize().y;
}

Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, int anchor, bool wordWrap, int index)
{
    return DefaultLayout(text, anchor, wordWrap ? rect.width : 0.0F).GetCursorPosition(rect, index);
}
