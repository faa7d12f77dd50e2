#include "Tests/Runtime/Text/TextTestSupport.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kMeshModule, &kTexturesModule, &kTextModule}, EngineTestEnvironment::kWithMessageHandlers));

template<class T>
T ReadChannel(const Mesh& mesh, ShaderChannel channel, int vertex)
{
    const VertexData& data = mesh.GetVertexData();
    T value;
    std::memcpy(&value, data.GetChannelDataPtr(channel) + size_t(vertex) * data.GetChannelStride(channel), sizeof(T));
    return value;
}
} // namespace

TextObjects::~TextObjects()
{
    TextMeshGenerator2::Flush();
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        Object* object = Object::IDToPointerNoThreadCheck(*it);
        if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)))
            DestroyObjectHighLevel(object, true);
        else if (object != nullptr)
            DestroySingleObject(object);
    }
}

void RecordingMeshRendering::DrawMeshRaw(const ChannelAssigns&, Mesh& mesh, int subMeshIndex)
{
    Draw draw{mesh.GetInstanceID(), subMeshIndex, {}};
    if (IsGfxDevice())
        std::memcpy(draw.view, GetGfxDevice().GetViewMatrix(), sizeof(draw.view));
    draws.push_back(draw);
}

void RecordingMeshRendering::SetMeshRendererSharedMesh(Nerin::GameObject& gameObject, Mesh& mesh)
{
    assignments.push_back({gameObject.GetInstanceID(), mesh.GetInstanceID()});
}

TestTime::TestTime() : m_Time(CreateObjectFromCode<TimeManager>())
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
}

TestTime::~TestTime()
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(m_Time);
}

void TestTime::Advance(int frames)
{
    for (int i = 0; i < frames; ++i)
        m_Time->Update();
}

int TestTime::Frame() const
{
    return m_Time->GetRenderFrameCount();
}

Font* MakeBoxFont(TextObjects& objects)
{
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetName("Box");
    font->SetFontSize(16);
    font->SetLineSpacing(16.0F);
    font->SetAscent(12.0F);
    Font::CharacterInfos glyphs;
    for (unsigned c = 32; c <= 126; ++c)
    {
        Font::CharacterInfo glyph;
        glyph.index = c;
        glyph.uv = Rectf(0.25F, 0.5F, 0.125F, 0.25F);
        glyph.vert = Rectf(1.0F, 8.0F, 8.0F, -10.0F);
        glyph.width = 10.0F;
        if (c == ' ')
        {
            glyph.vert = Rectf();
            glyph.uv = Rectf();
            glyph.width = 4.0F;
        }
        if (c == 'W')
        {
            glyph.uv = Rectf(0.5F, 0.25F, 0.25F, 0.125F);
            glyph.vert = Rectf(0.0F, 8.0F, 14.0F, -10.0F);
            glyph.width = 14.0F;
            glyph.flipped = true;
        }
        glyphs.push_back(glyph);
    }
    font->SetCharacterRects(glyphs);
    FontKerningTable kerning;
    kerning.insert({{'A', 'V'}, -2.0F});
    font->SetKerningValues(kerning);
    return font;
}

Vector3f MeshPosition(const Mesh& mesh, int vertex)
{
    return ReadChannel<Vector3f>(mesh, kShaderChannelVertex, vertex);
}

Vector2f MeshUV(const Mesh& mesh, int vertex)
{
    return ReadChannel<Vector2f>(mesh, kShaderChannelTexCoord0, vertex);
}

ColorRGBA32 MeshColor(const Mesh& mesh, int vertex)
{
    return ReadChannel<ColorRGBA32>(mesh, kShaderChannelColor, vertex);
}

std::vector<uint16_t> MeshIndices(const Mesh& mesh, int subMesh)
{
    const SubMesh& sm = mesh.GetSubMeshFast(subMesh);
    std::vector<uint16_t> indices(sm.indexCount);
    if (sm.indexCount != 0)
        std::memcpy(indices.data(), mesh.GetIndexBuffer().data() + sm.firstByte, sm.indexCount * 2);
    return indices;
}

std::vector<uint8_t> RunTextScript(const std::string& script, const std::string& arguments)
{
    return RunPythonScript(std::string(NERIN_TEXT_TEST_SCRIPTS) + "/" + script, arguments);
}

std::vector<uint8_t> WriteFontBytes(Font& font, bool bigEndian)
{
    if (!bigEndian)
        return WriteObjectBytes(font);
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<true> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    font.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
