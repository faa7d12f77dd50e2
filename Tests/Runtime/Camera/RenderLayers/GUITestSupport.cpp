#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tools/SerializedFileWriter/Shaders/GUITextureShader.h"

namespace
{
Object* ProduceRecordingGUIElement(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(RecordingGUIElement, label)(label, mode);
}

class GUIEnvironment : public EngineTestEnvironment
{
public:
    GUIEnvironment()
        : EngineTestEnvironment({&kMeshModule, &kTexturesModule, &kShadersModule, &kTextModule, &kCameraModule, &kRenderLayersModule},
                                kWithMessageHandlers)
    {
    }
    void SetUp() override
    {
        EngineTestEnvironment::SetUp();
        Object::ClassIDToRTTI(ClassID(GUIElement))->factory = &ProduceRecordingGUIElement;
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GUIEnvironment);

void ResetGUIState()
{
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 128.0F, 128.0F));
    GUILayer::CleanupClass();
    GUILayer::InitializeClass();
    RecordingGUIElement::s_Draws.clear();
}
}

std::vector<int> RecordingGUIElement::s_Draws;
Rectf RecordingGUIElement::s_LastCameraRect;

RecordingGUIElement::RecordingGUIElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}

void RecordingGUIElement::RenderGUIElement(const Rectf& cameraRect)
{
    s_Draws.push_back(GetInstanceID());
    s_LastCameraRect = cameraRect;
}

GUIWorld::GUIWorld()
{
    ResetGUIState();
}

GUIWorld::~GUIWorld()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
        {
            if (object->IsDerivedFrom(ClassID(GameObject)))
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    TextMeshGenerator2::Flush();
    GUILayer::CleanupClass();
    GUILayer::InitializeClass();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
}

Nerin::GameObject& GUIWorld::MakeGameObject(const char* name, const Vector3f& position, int layer)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .layer = layer });
    Track(go);
    return go;
}

Nerin::Component& GUIWorld::AddComponentOfClass(Nerin::GameObject& go, int classID)
{
    Nerin::Component* component = static_cast<Nerin::Component*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    component->Reset();
    go.AddComponentInternal(component);
    return *component;
}

RecordingGUIElement& GUIWorld::MakeRecorder(const char* name, const Vector3f& position, const Rectf& screenRect, int layer)
{
    RecordingGUIElement& element = static_cast<RecordingGUIElement&>(AddComponentOfClass(MakeGameObject(name, position, layer), ClassID(GUIElement)));
    element.m_ScreenRect = screenRect;
    return element;
}

Camera& GUIWorld::MakeCamera(const char* name)
{
    return AddComponent<Camera>(MakeGameObject(name));
}

Font* MakeBoxFont(GUIWorld& world, Nerin::Material* material)
{
    Font* font = CreateObjectFromCode<Font>();
    world.Track(*font);
    font->SetName("Box");
    font->SetFontSize(16);
    font->SetLineSpacing(15.0F);
    font->SetAscent(12.0F);
    Font::CharacterInfos glyphs;
    for (unsigned c = 32; c <= 126; ++c)
    {
        Font::CharacterInfo glyph;
        glyph.index = c;
        glyph.uv = Rectf(0.25F, 0.5F, 0.125F, 0.25F);
        glyph.vert = Rectf(1.0F, 8.0F, 8.0F, -10.0F);
        glyph.width = 10.0F;
        if (c == '.')
            glyph.width = 5.0F;
        if (c == ' ')
        {
            glyph.vert = Rectf();
            glyph.uv = Rectf();
            glyph.width = 4.0F;
        }
        glyphs.push_back(glyph);
    }
    font->SetCharacterRects(glyphs);
    font->SetMaterial(material);
    return font;
}

void GUITest::SetUp()
{
    world = std::make_unique<GUIWorld>();
}

void GUITest::TearDown()
{
    world.reset();
}

void GUIGLTest::SetUp()
{
    GLDeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    Tintcraft::InitTintcraft();
    world = std::make_unique<GUIWorld>();
    NERINGL_glGenFramebuffersEXT(1, &m_Framebuffer);
    NERINGL_glGenRenderbuffersEXT(1, &m_Color);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Color);
    NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kTarget, kTarget);
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
    NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_Color);
    ASSERT_EQ(NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    device->SetViewport(0, 0, kTarget, kTarget);
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor, black, 1.0f, 0);

    if (GetGUI2DMaterial() == nullptr)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(kGUITextureShaderSource);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(shader->IsSupported());
        InitializeGUIShadersWithShader(shader);
    }
    ASSERT_NE(GetGUI2DMaterial(), nullptr);
    LoadPixelMatrix(Rectf(0.0F, 0.0F, float(kTarget), float(kTarget)), *device, true, false);
}

void GUIGLTest::TearDown()
{
    world.reset();
    if (device != nullptr)
    {
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        NERINGL_glDeleteFramebuffersEXT(1, &m_Framebuffer);
        NERINGL_glDeleteRenderbuffersEXT(1, &m_Color);
    }
    GLDeviceTest::TearDown();
}

gltest::Pixel GUIGLTest::Read(int x, int y)
{
    return gltest::ReadPixel(x, y);
}

Texture2D& GUIGLTest::MakeTexture(int width, int height, const std::vector<uint8_t>& rgba)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    world->Track(*texture);
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(rgba.size(), size_t(width) * height * 4);
    std::memcpy(texture->GetRawImageData(), rgba.data(), std::min(rgba.size(), size_t(width) * height * 4));
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);
    return *texture;
}

Texture2D& GUIGLTest::MakeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {r, g, b, a});
    return MakeTexture(width, height, rgba);
}
