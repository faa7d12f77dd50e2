// GUI textures, GUI texts, GUI layers and fonts from C#.

#include <gtest/gtest.h>

#include <charconv>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/ExportGenerated/GraphicsGUIBindings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// A float as C# prints it with "R": the shortest text that reads back the same.
std::string GUIShortestFloat(float value)
{
    char buffer[32];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

class GUIElementBindings : public ::testing::Test
{
protected:
    void SetUp() override { SetIsWorldPlaying(true); }
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object);
        SetIsWorldPlaying(false);
    }
    template<class T>
    T& Make(const char* component)
    {
        Nerin::GameObject* go = CreateGameObject(component, "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return *static_cast<T*>(go->QueryComponentImplementation(Object::StringToClassID(component)));
    }
    MonoObject* DestroyedWrapper(const char* component)
    {
        Nerin::Component& made = Make<Nerin::Component>(component);
        MonoObject* wrapper = ObjectToScriptingObjectImpl(&made);
        DestroyObjectHighLevel(made.GetGameObjectPtr());
        return wrapper;
    }
    template<class T>
    T* MakeAsset(const char* name)
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
        object->Reset();
        object->SetName(name);
        m_Ids.push_back(object->GetInstanceID());
        return object;
    }

    std::vector<int> m_Ids;
};
}

TEST_F(GUIElementBindings, TextureColourInsetTextureAndHitTest)
{
    GUITexture& element = Make<GUITexture>("GUITexture");
    // Scale 0: the element's screen rectangle is its pixel inset.
    element.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0F, 0.0F, 0.0F));
    Texture2D* texture = MakeAsset<Texture2D>("checker");
    ExpectChecks(CallScriptString("GUIElementScripts", "TextureCalls", { ObjectToScriptingObjectImpl(&element), ObjectToScriptingObjectImpl(texture) }),
                 {
                     { "color", "(0.25, 0.5, 0.75, 2)" },
                     { "pixelInset", "(10, 10, 20, 20)" },
                     { "texture", "checker" },
                     { "HitTest inside", "True" },
                     { "HitTest outside", "False" },
                     { "GetScreenRect", "(10, 10, 20, 20)" },
                     { "texture after null", "null" },
                 });
    EXPECT_FLOAT_EQ(0.75F, element.GetColor().b);
}

TEST_F(GUIElementBindings, BorderIsACopyUntilSetBack)
{
    GUITexture& element = Make<GUITexture>("GUITexture");
    element.SetBorders(1, 2, 3, 4);
    MonoObject* wrapper = ObjectToScriptingObjectImpl(&element);
    MonoObject* border = CallScript("GUIElementScripts", "Border", { wrapper });
    ASSERT_NE(nullptr, border);
    EXPECT_FALSE(CallScriptBool("GUIElementScripts", "SameBorder", { wrapper }));

    element.SetBorders(9, 9, 9, 9);
    CallScript("GUIElementScripts", "SetBorder", { wrapper, border });
    EXPECT_EQ(1, element.GetLeftBorder());
    EXPECT_EQ(2, element.GetRightBorder());
    EXPECT_EQ(3, element.GetTopBorder());
    EXPECT_EQ(4, element.GetBottomBorder());

    ExpectChecks(CallScriptString("GUIElementScripts", "BorderRecord", { wrapper }),
                 {
                     { "record", "True" },
                     { "value", "RectOffset (l:1 r:2 t:3 b:4)" },
                     { "horizontal", "3" },
                     { "added", "(x:9.00, y:7.00, width:23.00, height:27.00)" },
                     { "after clean-up", "False" },
                     { "finalized", "done" },
                 });

    ExpectChecks(CallScriptString("GUIElementScripts", "BorderFailures", { wrapper, DestroyedWrapper("GUITexture") }),
                 {
                     { "set null", "NullReferenceException: " },
                     { "set without record", "NullReferenceException: " },
                     { "destroyed get", "NullReferenceException: " },
                     { "destroyed set null", "NullReferenceException: " },
                 });
    EXPECT_EQ(1, element.GetLeftBorder());
}

TEST_F(GUIElementBindings, TextFieldsAndStoredColour)
{
    GUIText& element = Make<GUIText>("GUIText");
    Font* font = MakeAsset<Font>("text font");
    ExpectChecks(CallScriptString("GUIElementScripts", "TextCalls", { ObjectToScriptingObjectImpl(&element), ObjectToScriptingObjectImpl(font) }),
                 {
                     { "text", "Gr\xC3\xBC\xC3\x9F" "e" },
                     { "text null", "" },
                     { "pixelOffset", "(3.5, -2)" },
                     // Stored in 16 bits.
                     { "alignment", "1" },
                     { "anchor", "LowerRight" },
                     { "lineSpacing", "1.5" },
                     { "tabSize", "8" },
                     { "fontSize", "24" },
                     { "fontStyle", "BoldAndItalic" },
                     { "richText", "False" },
                     { "color", "(1, 0, " + GUIShortestFloat(128.0F / 255.0F) + ", 1)" },
                     { "font", "text font" },
                 });
    const ColorRGBA32 stored = element.GetColor();
    EXPECT_EQ(255, stored.r);
    EXPECT_EQ(0, stored.g);
    EXPECT_EQ(128, stored.b);
    EXPECT_EQ(255, stored.a);
    EXPECT_EQ(1, element.GetAlignment());
    EXPECT_EQ(font->GetInstanceID(), element.GetFontPPtr().GetInstanceID());
}

TEST(GUITextColour, ChannelsClampAndRound)
{
    const struct
    {
        float value;
        int stored;
    } kCases[] = { { -0.2F, 0 }, { 0.0F, 0 }, { 0.5F, 128 }, { 0.498F, 127 }, { 1.0F, 255 }, { 1.5F, 255 }, { 1.0F / 255.0F, 1 } };
    for (const auto& c : kCases)
        EXPECT_EQ(c.stored, GUITextColorFromScripting(ColorRGBAf(c.value, 0.0F, 0.0F, 0.0F)).r) << c.value;
}

TEST_F(GUIElementBindings, TextMaterialIsAPrivateStableCopy)
{
    GUIText& element = Make<GUIText>("GUIText");
    Font* font = MakeAsset<Font>("font with material");
    Nerin::Material* shared = MakeAsset<Nerin::Material>("shared");
    font->SetMaterial(PPtr<Nerin::Material>(shared));
    element.SetFont(PPtr<Font>(font));
    MonoObject* wrapper = ObjectToScriptingObjectImpl(&element);

    MonoObject* first = CallScript("GUIElementScripts", "TextMaterial", { wrapper });
    MonoObject* second = CallScript("GUIElementScripts", "TextMaterial", { wrapper });
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_NE(ObjectToScriptingObjectImpl(shared), first);
    Nerin::Material* copy = element.GetMaterial();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(shared, copy);
    EXPECT_EQ(ObjectToScriptingObjectImpl(copy), first);
    // The font keeps its own material.
    EXPECT_EQ(shared->GetInstanceID(), font->GetMaterial().GetInstanceID());
    if (Object* made = copy)
        m_Ids.push_back(made->GetInstanceID());

    // A text with neither its own nor a font material gets a copy too, and keeps it.
    GUIText& bare = Make<GUIText>("GUIText");
    bare.SetFont(PPtr<Font>(MakeAsset<Font>("font without material")));
    MonoObject* bareWrapper = ObjectToScriptingObjectImpl(&bare);
    MonoObject* bareFirst = CallScript("GUIElementScripts", "TextMaterial", { bareWrapper });
    EXPECT_NE(nullptr, bareFirst);
    EXPECT_EQ(bareFirst, CallScript("GUIElementScripts", "TextMaterial", { bareWrapper }));
    if (Nerin::Material* bareCopy = bare.GetMaterial())
        m_Ids.push_back(bareCopy->GetInstanceID());

    CallScript("GUIElementScripts", "SetTextMaterial", { wrapper, nullptr });
    EXPECT_EQ(0, element.GetMaterialPPtr().GetInstanceID());
}

TEST_F(GUIElementBindings, FontCreationGlyphsAndMaterial)
{
    MonoString* name = mono_string_new(mono_domain_get(), "Script Font");
    MonoObject* fontWrapper = CallScript("GUIElementScripts", "MakeFont", { name });
    ASSERT_NE(nullptr, fontWrapper);
    Font* font = static_cast<Font*>(GetCachedPtrFromScriptingWrapper(fontWrapper));
    ASSERT_NE(nullptr, font);
    m_Ids.push_back(font->GetInstanceID());
    Nerin::Material* material = MakeAsset<Nerin::Material>("font material");

    LogCapture log;
    ExpectChecks(CallScriptString("GUIElementScripts", "FontCalls", { fontWrapper, ObjectToScriptingObjectImpl(material) }),
                 {
                     { "name", "Script Font" },
                     { "has an object", "True" },
                     { "material before", "null" },
                     { "HasCharacter before", "False" },
                     { "material", "font material" },
                     { "characterInfo count", "2" },
                     { "characterInfo 0", "65 (0.25, 0.5, 0.125, 0.0625) (1, -2, 10, -12) 11 0 Normal True" },
                     { "characterInfo 1", "66 (0.25, 0.5, 0.125, 0.0625) (1, -2, 10, -12) 7 0 Normal False" },
                     { "HasCharacter A", "True" },
                     { "HasCharacter Z", "False" },
                     // A missing character leaves the record as it was.
                     { "GetCharacterInfo missing", "False -7 (0, 0, 0, 0) (0, 0, 0, 0) 99 0 Normal False" },
                     { "GetCharacterInfo A", "True 65 (0.25, 0.5, 0.125, 0.0625) (1, -2, 10, -12) 11 0 Normal True" },
                     { "RequestCharactersInTexture", "done" },
                     { "RequestCharactersInTexture empty", "done" },
                     { "fontNames", "" },
                     { "characterInfo after null", "0" },
                     { "material after null", "null" },
                 });
    EXPECT_EQ(0, font->GetMaterial().GetInstanceID());
    EXPECT_TRUE(font->GetCharacterRects().empty());
}

TEST_F(GUIElementBindings, AFontNamedAfterAnInstalledFamilyIsADynamicFontOfIt)
{
    MonoString* name = mono_string_new(mono_domain_get(), "DejaVu Sans");
    MonoObject* fontWrapper = CallScript("GUIElementScripts", "MakeFont", { name });
    ASSERT_NE(nullptr, fontWrapper);
    Font* font = static_cast<Font*>(GetCachedPtrFromScriptingWrapper(fontWrapper));
    ASSERT_NE(nullptr, font);
    m_Ids.push_back(font->GetInstanceID());
    if (Object* texture = font->GetTexture())
        m_Ids.push_back(texture->GetInstanceID());
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(std::vector<std::string>{"DejaVu Sans"}, font->GetFontNames());
    EXPECT_EQ("DejaVu Sans", std::string(font->GetName()));
    EXPECT_NE(nullptr, static_cast<Object*>(font->GetTexture()));
}

TEST_F(GUIElementBindings, FontNamesOfADynamicFont)
{
    Font* font = MakeAsset<Font>("dynamic");
    font->SetConvertCase(Font::kDynamicFont);
    MonoArray* names = mono_array_new(mono_domain_get(), mono_get_string_class(), 3);
    mono_array_setref(names, 0, mono_string_new(mono_domain_get(), "Sans"));
    mono_array_setref(names, 2, mono_string_new(mono_domain_get(), "Serif"));
    // A null element becomes an empty name.
    EXPECT_EQ("Sans||Serif", CallScriptString("GUIElementScripts", "FontNames", { ObjectToScriptingObjectImpl(font), names }));
    ASSERT_EQ(3u, font->GetFontNames().size());
    EXPECT_EQ("", font->GetFontNames()[1]);
    EXPECT_EQ("", CallScriptString("GUIElementScripts", "FontNames", { ObjectToScriptingObjectImpl(font), nullptr }));
}

TEST_F(GUIElementBindings, LayerHitTestWithoutElements)
{
    GUILayer& layer = Make<GUILayer>("GUILayer");
    ExpectChecks(CallScriptString("GUIElementScripts", "LayerCalls", { ObjectToScriptingObjectImpl(&layer), DestroyedWrapper("GUILayer") }),
                 { { "HitTest", "null" }, { "destroyed HitTest", "NullReferenceException: " } });
}
