// Material, renderer, projector, lens flare, skybox and text mesh bindings from scripts: every member
// reaches the engine object, the pass a script prepares is the one an immediate draw uses, slots and
// colours are stored as the engine keeps them, and a wrapper whose object is gone raises.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/GraphicsMaterialBindings.h"
#include "Runtime/ExportGenerated/ImmediatePassState.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

using Nerin::Material;
using Tintcraft::FastPropertyName;

namespace
{
const char* const kCases = "MaterialBindingsCases";

std::set<int> LiveIDs(int classID)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    return std::set<int>(ids.begin(), ids.end());
}

template<class T>
T* Engine(MonoObject* wrapper)
{
    return static_cast<T*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(wrapper)));
}

MonoObject* W(Object& o)
{
    return ObjectToScriptingObjectImpl(&o);
}

// The recording device that accepts the fixed-function passes of the test shader.
class PassDevice : public RecordingGfxDevice
{
public:
    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override
    {
        return TextureCombinersHandle(uintptr_t(1000 + count));
    }
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override { handle.Reset(); }
};

MonoString* S(const char* text)
{
    return mono_string_new(mono_domain_get(), text);
}

class MaterialBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasVertexPrograms = true;
        gGraphicsCaps.hasFragmentPrograms = true;
        gGraphicsCaps.maxTexImageUnits = 8;
        gGraphicsCaps.maxTexUnits = 4;
        gGraphicsCaps.hasSeparateAlphaBlend = true;
        SetGfxDevice(&device);
        Tintcraft::InitTintcraft();
        for (int classID : kTracked)
            m_Before[classID] = LiveIDs(classID);
        s_CurrentShader = 0;
        s_CurrentChannels = nullptr;
    }
    void TearDown() override
    {
        s_CurrentShader = 0;
        s_CurrentChannels = nullptr;
        for (int id : m_GameObjects)
            if (Nerin::GameObject* go = dynamic_cast<Nerin::GameObject*>(Object::IDToPointerNoThreadCheck(id)))
                DestroyObjectHighLevel(go);
        for (int classID : kTracked)
            for (int id : LiveIDs(classID))
                if (m_Before[classID].count(id) == 0)
                    if (Object* object = Object::IDToPointerNoThreadCheck(id))
                        DestroySingleObject(object);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        SetIsWorldPlaying(false);
    }

    MonoObject* NewMaterial(const char* name)
    {
        MonoObject* wrapper = CallScript(kCases, "NewMaterial", { S(name) });
        EXPECT_NE(nullptr, Engine<Material>(wrapper));
        return wrapper;
    }
    template<class T>
    T& Component(const char* name, const char* component, const char* second = nullptr)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", component, second, nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        return go->GetComponent<T>();
    }
    template<class T>
    T& Asset()
    {
        T* object = CreateObjectFromCode<T>();
        m_Assets.push_back(object->GetInstanceID());
        return *object;
    }
    // A renderer with a quad mesh to draw.
    Renderer& QuadRenderer()
    {
        Renderer& renderer = Component<Renderer>("Quad", "MeshRenderer", "MeshFilter");
        Mesh* mesh = Engine<Mesh>(CallScript("MeshScripts", "Quad"));
        EXPECT_NE(nullptr, mesh);
        renderer.GetGameObject().GetComponent<MeshFilter>().SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }

    static constexpr int kTracked[] = { ClassID(Material), ClassID(Shader), ClassID(Texture), ClassID(Mesh), ClassID(Flare), ClassID(Font) };
    PassDevice device;
    std::map<int, std::set<int>> m_Before;
    std::vector<int> m_GameObjects;
    std::vector<int> m_Assets;
    GraphicsCaps m_SavedCaps;
};
}  // namespace

// Names are read from the managed string in place: the same interned property as the runtime's own
// conversion for ASCII, non-ASCII and long names; null is the invalid property.
TEST_F(MaterialBindings, PropertyNamesAreReadInPlace)
{
    const std::string longName(300, 'x');
    const char* const names[] = { "_Color", "", "_Grüße_€", longName.c_str(), "_ä" };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        MonoString* managed = S(name);
        EXPECT_EQ(FastPropertyName(MonoStringToCpp(managed).c_str()).index, LeafStringToProperty(ICallString{ managed }).index);
        EXPECT_EQ(FastPropertyName(name).index, LeafStringToProperty(ICallString{ managed }).index);
    }
    EXPECT_EQ(Tintcraft::kFastPropertyNameNone, LeafStringToProperty(ICallString{ nullptr }).index);
}

TEST_F(MaterialBindings, MaterialMembersReachTheMaterial)
{
    MonoObject* material = NewMaterial("Mat");
    MonoObject* other = NewMaterial("Other");
    Texture2D& texture = Asset<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    Shader* otherShader = Engine<Material>(other)->GetShader();
    LogCapture log;
    ExpectChecks(CallScriptString(kCases, "MaterialMembers", { material, W(texture), other, W(*otherShader) }),
                 { { "GetFloat", "2.5" }, { "GetFloat(null)", "0" }, { "GetColor", "0.25 0.5 0.75 1" }, { "GetTextureOffset", "0.125 0.25" },
                   { "GetTextureScale", "3 4" }, { "GetMatrix", "7 -2" }, { "GetMatrix(unknown)", "1 0" }, { "GetTexture", "True" },
                   { "HasProperty", "True False False" }, { "SetBuffer(null)", "done" }, { "GetTag", "Transparent fallback []" },
                   { "passCount", "2" }, { "renderQueue before", "3000" }, { "renderQueue", "2000" }, { "shaderKeywords", "RED_ON,BLUE_ON" },
                   { "shader", "Lit Test" }, { "color", "1 0 0.5 1 | 0.5 0.5 | 1 2 3 4 | True" }, { "new Material(material)", "9 Other" },
                   { "new Material(shader)", "True" }, { "new Material(null shader)", "NullReferenceException: " },
                   { "new Material(null material)", "NullReferenceException: " }, { "CopyPropertiesFromMaterial", "9" },
                   { "CopyPropertiesFromMaterial(null)", "done" }, { "GetTexture after copy", "True" }, { "SetTexture(null)", "True" },
                   { "set shader", "True" }, { "shaderKeywords null", "0" } });
    EXPECT_EQ(1, log.Count("Trying to copy properties from null material."));

    // The values as the engine holds them (before the copy and the shader change at the end, the script
    // read them back through the same calls).
    Material& engine = *Engine<Material>(material);
    EXPECT_EQ(2000u | Material::kCustomRenderQueueBit, engine.GetRawRenderQueue());
    EXPECT_TRUE(engine.GetShaderKeywords().empty());
    EXPECT_EQ(otherShader, engine.GetShader());
    EXPECT_FLOAT_EQ(9.0F, engine.GetFloat(FastPropertyName("_Glow")));
    Material& otherEngine = *Engine<Material>(other);
    otherEngine.SetFloat(FastPropertyName("_Glow"), 0.0F);
    float value = 4.5F;
    CallScript(kCases, "SetFloat", { other, S("_Glow"), &value });
    EXPECT_FLOAT_EQ(4.5F, otherEngine.GetFloat(FastPropertyName("_Glow")));
    EXPECT_TRUE(otherEngine.GetPropertiesChanged());
}

TEST_F(MaterialBindings, SettersStoreWhatTheMaterialReads)
{
    MonoObject* material = NewMaterial("Mat");
    Texture2D& texture = Asset<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    CallScript(kCases, "SetValues", { material, W(texture) });
    Material& engine = *Engine<Material>(material);
    EXPECT_FLOAT_EQ(0.75F, engine.GetFloat(FastPropertyName("_Glow")));
    const ColorRGBAf color = engine.GetColor(FastPropertyName("_Color"));
    EXPECT_EQ((std::vector<float>{ 0.5F, 0.25F, 1.0F, 0.125F }), (std::vector<float>{ color.r, color.g, color.b, color.a }));
    EXPECT_EQ(Vector2f(0.5F, -0.5F), engine.GetTextureOffset(FastPropertyName("_MainTex")));
    EXPECT_EQ(Vector2f(2.0F, 8.0F), engine.GetTextureScale(FastPropertyName("_MainTex")));
    EXPECT_FLOAT_EQ(6.0F, engine.GetMatrix(FastPropertyName("_Mat")).Get(1, 3));
    EXPECT_EQ(&texture, engine.GetTexture(FastPropertyName("_MainTex")));
    ASSERT_EQ(1u, engine.GetShaderKeywords().size());
    EXPECT_EQ("GREEN_ON", std::string(engine.GetShaderKeywords()[0].c_str()));
    EXPECT_EQ(2450u | Material::kCustomRenderQueueBit, engine.GetRawRenderQueue());
    EXPECT_EQ(2450, engine.GetRenderQueue());
}

// t is clamped to 0..1; missing operands raise before the material changes.
TEST_F(MaterialBindings, LerpClampsT)
{
    MonoObject* material = NewMaterial("Mat");
    MonoObject* start = NewMaterial("Start");
    MonoObject* end = NewMaterial("End");
    Engine<Material>(start)->SetFloat(FastPropertyName("_Glow"), 0.0F);
    Engine<Material>(start)->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F));
    Engine<Material>(end)->SetFloat(FastPropertyName("_Glow"), 1.0F);
    Engine<Material>(end)->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    const struct
    {
        float t;
        const char* expected;
    } rows[] = { { 1.5F, "1 1 1 1 1" }, { -1.0F, "0 0 0 0 0" }, { 0.25F, "0.25 0.25 0.25 0.25 0.25" }, { 1.0F, "1 1 1 1 1" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.t);
        float t = row.t;
        EXPECT_EQ(row.expected, CallScriptString(kCases, "Lerp", { material, start, end, &t }));
    }
    Engine<Material>(material)->InvalidateDisplayLists();
    EXPECT_FALSE(Engine<Material>(material)->GetPropertiesChanged());

    MonoObject* gone = NewMaterial("Gone");
    DestroySingleObject(Engine<Material>(gone));
    float t = 0.5F;
    const std::vector<std::vector<void*>> failing = { { material, nullptr, end, &t }, { material, start, gone, &t }, { gone, start, end, &t } };
    for (const std::vector<void*>& arguments : failing)
        EXPECT_EQ("NullReferenceException: ", CallScriptString(kCases, "Lerp", arguments));
    EXPECT_FALSE(Engine<Material>(material)->GetPropertiesChanged());
}

// SetPass prepares the pass for Render; a pass at the pass count logs and leaves the last good pass.
TEST_F(MaterialBindings, RenderDrawsWithTheLastGoodPass)
{
    MonoObject* material = NewMaterial("Lit");
    Material& engine = *Engine<Material>(material);
    Renderer& renderer = QuadRenderer();
    const Tintcraft::SubShader& subShader = engine.GetShader()->GetParsedShader()->GetSubShader(0);

    int pass = 1;
    EXPECT_EQ("True", CallScriptString(kCases, "SetPass", { material, &pass }));
    EXPECT_EQ(engine.GetShader()->GetInstanceID(), s_CurrentShader);
    EXPECT_EQ(&subShader.GetPass(1)->GetChannels(), s_CurrentChannels);

    LogCapture log;
    pass = 2;
    EXPECT_EQ("False", CallScriptString(kCases, "SetPass", { material, &pass }));
    EXPECT_EQ(1, log.Count("Trying to access pass 2, but material 'Lit' subshader (0) has only 2 valid passes."));
    EXPECT_EQ(&subShader.GetPass(1)->GetChannels(), s_CurrentChannels);
    pass = -1;
    EXPECT_EQ("False", CallScriptString(kCases, "SetPass", { material, &pass }));

    // The draw, at the renderer's placement; the view and world matrices are put back.
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(0, 3) = 5.0F;
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(1, 1) = 2.0F;
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    device.ClearCalls();
    int index = 0;
    EXPECT_EQ("done", CallScriptString(kCases, "Render", { W(renderer), &index }));
    EXPECT_EQ(1u, device.CallsStartingWith("VBO::DrawVBO").size());
    EXPECT_TRUE(log.Messages().size() == 1u);
    auto values = [](const float* m) { return std::vector<float>(m, m + 16); };
    EXPECT_EQ(values(view.GetPtr()), values(device.GetViewMatrix()));
    EXPECT_EQ(values(world.GetPtr()), values(device.GetWorldMatrix()));
}

// Without a prepared pass (none yet, its shader destroyed, or a set-up that gave no channels) Render logs
// and draws nothing, also for a renderer that is gone.
TEST_F(MaterialBindings, RenderWithoutSetPassLogs)
{
    Renderer& renderer = QuadRenderer();
    MonoObject* goneRenderer = W(QuadRenderer());
    DestroyObjectHighLevel(Engine<Object>(goneRenderer));
    Shader* gone = &Asset<Shader>();
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    Shader& live = Asset<Shader>();
    static const ChannelAssigns kChannels;
    const struct
    {
        int shader;
        const ChannelAssigns* channels;
    } rows[] = { { 0, nullptr }, { 0, &kChannels }, { goneID, &kChannels }, { live.GetInstanceID(), nullptr } };
    int index = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.shader);
        s_CurrentShader = row.shader;
        s_CurrentChannels = row.channels;
        LogCapture log;
        device.ClearCalls();
        EXPECT_EQ("done", CallScriptString(kCases, "Render", { W(renderer), &index }));
        EXPECT_EQ(1, log.Count("Render requires material.SetPass before!"));
        EXPECT_TRUE(device.Calls().empty());
        EXPECT_EQ("done", CallScriptString(kCases, "Render", { goneRenderer, &index }));
        EXPECT_EQ(2, log.Count("Render requires material.SetPass before!"));
    }
}

// Every renderer member but Render; a negative subset index changes nothing (there is no slot below 0).
TEST_F(MaterialBindings, RendererMembersReachTheRenderer)
{
    SetIsWorldPlaying(true);
    Renderer& renderer = QuadRenderer();
    MonoObject* a = NewMaterial("A");
    MonoObject* b = NewMaterial("B");
    MonoObject* destroyed = NewMaterial("Destroyed");
    DestroySingleObject(Engine<Material>(destroyed));
    Transform& root = Component<Transform>("Root", nullptr);
    root.SetPosition(Vector3f(4.0F, 0.0F, 0.0F));
    MonoObject* block = CallScript("DrawingScripts", "FilledBlock");
    renderer.GetPropertyBlock();  // a block set earlier, cleared by the script's null
    ExpectChecks(CallScriptString(kCases, "RendererMembers", { W(renderer), a, b, destroyed, W(root), block }),
                 { { "enabled", "True" }, { "enabled after", "False" }, { "shadows", "False False" }, { "lightmapIndex", "3" },
                   { "lightmapTilingOffset", "0.5 0.25 0.125 1" }, { "light probes", "True True" }, { "isVisible", "False" },
                   { "bounds", "0.5" }, { "sharedMaterials", "3 A B B" }, { "set material", "3 B B B" }, { "set sharedMaterial", "3 A B B A" },
                   { "set materials with destroyed", "4 B null null A" },
                   { "set sharedMaterials null", "NullReferenceException: material array is null" },
                   { "set materials null", "NullReferenceException: material array is null" }, { "material", "True True True" },
                   { "materials", "2 True True True" }, { "SetPropertyBlock", "done" }, { "staticBatchRootTransform", "True" },
                   { "static batch", "0 False" }, { "SetSubsetIndex", "4" }, { "SetSubsetIndex(-1)", "done 4" }, { "localToWorldMatrix", "4 -4" } });
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_FALSE(renderer.m_CastShadows);
    EXPECT_FALSE(renderer.m_ReceiveShadows);
    EXPECT_EQ(3, renderer.GetLightmapIndexInt());
    EXPECT_FLOAT_EQ(0.125F, renderer.GetLightmapST().z);
    EXPECT_TRUE(renderer.GetUseLightProbes());
    EXPECT_EQ(root.GetInstanceID(), renderer.GetLightProbeAnchor().GetInstanceID());
    EXPECT_EQ(0, renderer.GetStaticBatchRoot().GetInstanceID());
    EXPECT_EQ(nullptr, renderer.GetPropertyBlockIfSet());
    ASSERT_EQ(4, renderer.GetMaterialCount());
    EXPECT_EQ(7, renderer.GetSubsetIndex(3));
    EXPECT_EQ((std::vector<int>{ 0, 1, 2, 7 }), std::vector<int>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()));
    EXPECT_EQ(0, renderer.GetMaterial(3).GetInstanceID());
    // The script's own copies stand in the slots.
    EXPECT_EQ(renderer.GetInstanceID(), static_cast<Material*>(renderer.GetMaterial(0))->GetOwner());
}

// A destroyed or null element of a material array stores an empty slot; the slot count follows the array.
TEST_F(MaterialBindings, DestroyedMaterialStoresAnEmptySlot)
{
    Renderer& renderer = QuadRenderer();
    MonoObject* a = NewMaterial("A");
    MonoObject* destroyed = NewMaterial("Destroyed");
    DestroySingleObject(Engine<Material>(destroyed));
    EXPECT_EQ("3 A null null", CallScriptString(kCases, "SetMaterials", { W(renderer), a, destroyed }));
    ASSERT_EQ(3, renderer.GetMaterialCount());
    EXPECT_EQ(Engine<Material>(a)->GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());
    EXPECT_EQ(0, renderer.GetMaterial(1).GetInstanceID());
    EXPECT_EQ(0, renderer.GetMaterial(2).GetInstanceID());
}

TEST_F(MaterialBindings, ProjectorFieldsAreStoredUnchecked)
{
    Projector& projector = Component<Projector>("Projector", "Projector");
    MonoObject* material = NewMaterial("Projected");
    ExpectChecks(CallScriptString(kCases, "ProjectorMembers", { W(projector), material }),
                 { { "near", "-1" }, { "far", "250" }, { "fov", "200" }, { "aspect", "0" }, { "orthographic", "True" },
                   { "orthographicSize", "3.5" }, { "ignoreLayers", "-2" }, { "material", "True" } });
    EXPECT_FLOAT_EQ(-1.0F, projector.m_NearClipPlane);
    EXPECT_FLOAT_EQ(250.0F, projector.m_FarClipPlane);
    EXPECT_FLOAT_EQ(200.0F, projector.m_FieldOfView);
    EXPECT_FLOAT_EQ(0.0F, projector.m_AspectRatio);
    EXPECT_TRUE(projector.m_Orthographic);
    EXPECT_FLOAT_EQ(3.5F, projector.m_OrthographicSize);
    EXPECT_EQ(0xFFFFFFFEu, projector.m_IgnoreLayers.m_Bits);
    EXPECT_EQ(Engine<Material>(material)->GetInstanceID(), projector.m_Material.GetInstanceID());
}

TEST_F(MaterialBindings, SkyboxAndLensFlareMembers)
{
    Skybox& skybox = Component<Skybox>("Sky", "Skybox");
    MonoObject* material = NewMaterial("Sky");
    MonoObject* destroyed = NewMaterial("Gone");
    DestroySingleObject(Engine<Material>(destroyed));
    ExpectChecks(CallScriptString(kCases, "SkyboxMembers", { W(skybox), material, destroyed }),
                 { { "material before", "True" }, { "material", "True" }, { "material destroyed", "True" } });
    EXPECT_EQ(nullptr, skybox.GetMaterial());

    LensFlare& lensFlare = Component<LensFlare>("Flare", "LensFlare");
    Flare& flare = Asset<Flare>();
    ExpectChecks(CallScriptString(kCases, "LensFlareMembers", { W(lensFlare), W(flare) }),
                 { { "flare before", "True" }, { "flare", "True" }, { "brightness", "2.5" }, { "color", "0.5 1.5 -1 0.25" }, { "flare null", "True" } });
    EXPECT_FLOAT_EQ(2.5F, lensFlare.GetBrightness());
    EXPECT_FLOAT_EQ(1.5F, lensFlare.GetColor().g);
    EXPECT_EQ(nullptr, lensFlare.GetFlare());
}

TEST_F(MaterialBindings, TextMeshMembersAndColourBytes)
{
    TextMesh& textMesh = Component<TextMesh>("Text", "TextMesh");
    Font& font = Asset<Font>();
    ExpectChecks(CallScriptString(kCases, "TextMeshMembers", { W(textMesh), W(font) }),
                 { { "text", "Grüße" }, { "font", "True" }, { "fontSize", "24" }, { "fontStyle", "BoldAndItalic" }, { "offsetZ", "-0.5" },
                   { "alignment", "Right" }, { "anchor", "LowerCenter" }, { "characterSize", "0.25" }, { "lineSpacing", "1.5" },
                   { "tabSize", "8" }, { "richText", "False" } });
    EXPECT_EQ("Grüße", textMesh.GetText());
    EXPECT_EQ(font.GetInstanceID(), textMesh.GetFontInstanceID());
    EXPECT_EQ(24, textMesh.GetFontSize());
    EXPECT_EQ(3, textMesh.GetFontStyle());
    EXPECT_EQ(2, textMesh.GetAlignment());
    EXPECT_EQ(7, textMesh.GetAnchor());
    EXPECT_FALSE(textMesh.GetRichText());

    // Channels are clamped to 0..1 and rounded to the nearest byte; NaN stores 0.
    const float nan = std::nanf("");
    const struct
    {
        float in[4];
        uint8_t bytes[4];
    } rows[] = { { { 0.5F, 1.2F, -0.1F, 1.0F }, { 128, 255, 0, 255 } },
                 { { 0.0F, 1.0F, 0.001F, 0.999F }, { 0, 255, 0, 255 } },
                 { { 0.002F, 0.998F, nan, 0.25F }, { 1, 254, 0, 64 } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.in[0]);
        float r = row.in[0], g = row.in[1], b = row.in[2], a = row.in[3];
        CallScriptString(kCases, "SetTextMeshColor", { W(textMesh), &r, &g, &b, &a });
        const ColorRGBA32 stored = textMesh.GetColor();
        EXPECT_EQ(row.bytes[0], stored.r);
        EXPECT_EQ(row.bytes[1], stored.g);
        EXPECT_EQ(row.bytes[2], stored.b);
        EXPECT_EQ(row.bytes[3], stored.a);
    }
    float r = 0.5F, g = 1.2F, b = -0.1F, a = 1.0F;
    EXPECT_EQ("0.5019608 1 0 1", CallScriptString(kCases, "SetTextMeshColor", { W(textMesh), &r, &g, &b, &a }));
}

// Every member of the six classes on a wrapper whose engine object was destroyed.
TEST_F(MaterialBindings, DestroyedThisRaisesTheEmptyNullReference)
{
    MonoObject* material = NewMaterial("Gone");
    MonoObject* renderer = W(QuadRenderer());
    MonoObject* projector = W(Component<Projector>("Projector", "Projector"));
    MonoObject* skybox = W(Component<Skybox>("Sky", "Skybox"));
    MonoObject* lensFlare = W(Component<LensFlare>("Flare", "LensFlare"));
    MonoObject* textMesh = W(Component<TextMesh>("Text", "TextMesh"));
    for (MonoObject* wrapper : { material, renderer, projector, skybox, lensFlare, textMesh })
    {
        Object* object = Engine<Object>(wrapper);
        ASSERT_NE(nullptr, object);
        DestroyObjectHighLevel(object);
        EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(wrapper));
    }
    EXPECT_EQ("104", CallScriptString(kCases, "DestroyedMembers", { material, renderer, projector, skybox, lensFlare, textMesh }));
}
