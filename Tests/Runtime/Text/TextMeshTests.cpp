#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = MakeBoxFont(m_Objects);
        m_Log = std::make_unique<LogCapture>();
    }

    // A text mesh added to the game object, leaving out the mesh renderer it requires.
    TextMesh* AddTextMesh(Nerin::GameObject& go)
    {
        std::string error;
        Nerin::Component* component = AddComponentUnchecked(go, ClassID(TextMesh), nullptr, &error);
        EXPECT_NE(nullptr, component) << error;
        return static_cast<TextMesh*>(component);
    }

    // An active game object with a text mesh in the box font.
    TextMesh& MakeTextMesh(const char* text)
    {
        Nerin::GameObject* go = m_Objects.Track(CreateGameObject("Text", "Transform", nullptr));
        TextMesh& textMesh = *AddTextMesh(*go);
        textMesh.SetFont(m_Font);
        textMesh.SetText(text);
        return textMesh;
    }

    std::vector<uint8_t> StoredBytes(bool bigEndian)
    {
        return Bytes(bigEndian)
            .I32(0)
            .I32(0)  // m_GameObject: none
            .String("Hi!")
            .F32(0.5F)   // m_OffsetZ
            .F32(2.0F)   // m_CharacterSize
            .F32(1.5F)   // m_LineSpacing
            .I16(8)      // m_Anchor
            .I16(2)      // m_Alignment
            .F32(4.0F)   // m_TabSize
            .I32(0)      // m_FontSize
            .I32(1)      // m_FontStyle
            .U8(0)       // m_RichText
            .Align()
            .I32(m_Font->GetInstanceID())
            .I32(0)  // m_Font
            .U8(10)
            .U8(20)
            .U8(30)
            .U8(40)  // m_Color, bytes r, g, b, a in either order
            .data();
    }

    TextObjects m_Objects;
    Font* m_Font = nullptr;
    std::unique_ptr<LogCapture> m_Log;
};

TypeTree* Child(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}
} // namespace

TEST_F(TextMeshTest, StoredFormIsTheHandMadeBytes)
{
    TextMesh* written = m_Objects.Track(CreateObjectFromCode<TextMesh>());
    written->SetFont(m_Font);
    written->SetText("Hi!");
    written->SetOffsetZ(0.5F);
    written->SetCharacterSize(2.0F);
    written->SetLineSpacing(1.5F);
    written->SetAnchor(kLowerRight);
    written->SetAlignment(kRight);
    written->SetFontStyle(1);
    written->SetRichText(false);
    written->SetColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(StoredBytes(false), WriteObjectBytes(*written));

    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        TextMesh* read = m_Objects.Track(CreateObjectFromCode<TextMesh>());
        ASSERT_TRUE(ReadAllObjectBytes(*read, StoredBytes(bigEndian), bigEndian));
        EXPECT_EQ("Hi!", read->GetText());
        EXPECT_EQ(0.5F, read->GetOffsetZ());
        EXPECT_EQ(2.0F, read->GetCharacterSize());
        EXPECT_EQ(1.5F, read->GetLineSpacing());
        EXPECT_EQ(kLowerRight, read->GetAnchor());
        EXPECT_EQ(kRight, read->GetAlignment());
        EXPECT_EQ(4.0F, read->GetTabSize());
        EXPECT_EQ(0, read->GetFontSize());
        EXPECT_EQ(1, read->GetFontStyle());
        EXPECT_FALSE(read->GetRichText());
        EXPECT_EQ(m_Font->GetInstanceID(), read->GetFontInstanceID());
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), read->GetColor());
    }

    TypeTree tree;
    GenerateTypeTree(*written, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("TextMesh", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(3, tree.m_Version);
    const char* const fields[][2] = {{"m_Text", "string"},       {"m_OffsetZ", "float"},   {"m_CharacterSize", "float"},
                                     {"m_LineSpacing", "float"},  {"m_Anchor", "SInt16"},   {"m_Alignment", "SInt16"},
                                     {"m_TabSize", "float"},      {"m_FontSize", "SInt32"}, {"m_FontStyle", "SInt32"},
                                     {"m_RichText", "bool"},      {"m_Font", "PPtr<Font>"}, {"m_Color", "ColorRGBA"}};
    ASSERT_EQ(13u, tree.m_Children.size());
    auto node = std::next(tree.m_Children.begin());
    for (const auto& field : fields)
    {
        EXPECT_EQ(field[0], std::string(node->m_Name.c_str()));
        EXPECT_EQ(field[1], std::string(node->m_Type.c_str()));
        EXPECT_EQ(0u, node->m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaChildAligns)) << field[0];
        ++node;
    }
    TypeTree* color = Child(tree, "m_Color");
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(2, color->m_Version);
    EXPECT_EQ("rgba", std::string(color->m_Children.front().m_Name.c_str()));
}

TEST_F(TextMeshTest, TheAnchorNamesThePointOfTheBlockAtTheOrigin)
{
    // "AB" over "A": the block is 20 wide and two 16-high lines tall; the box font's pixel scale is 0.1
    // and the character size 2, so the block spans 4 by 6.4 units.
    const struct
    {
        int anchor;
        int alignment;
        Vector3f min;
        Vector3f max;
    } cases[] = {
        {kLowerRight, kRight, {-4, 0, 0.25F}, {0, 6.4F, 0.25F}},
        {kMiddleCenter, kCenter, {-2, -3.2F, 0.25F}, {2, 3.2F, 0.25F}},
        {kUpperLeft, kLeft, {0, -6.4F, 0.25F}, {4, 0, 0.25F}},
        {kUpperRight, kLeft, {-4, -6.4F, 0.25F}, {0, 0, 0.25F}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.anchor) + " " + std::to_string(c.alignment));
        TextMesh& textMesh = MakeTextMesh("AB\nA");
        textMesh.SetCharacterSize(2.0F);
        textMesh.SetOffsetZ(0.25F);
        textMesh.SetAnchor(c.anchor);
        textMesh.SetAlignment(c.alignment);
        const AABB& bounds = textMesh.GetMesh()->GetBounds();
        const Vector3f lo = bounds.GetCenter() - bounds.GetExtent();
        const Vector3f hi = bounds.GetCenter() + bounds.GetExtent();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(c.min[k], lo[k], 1e-5F) << k;
            EXPECT_NEAR(c.max[k], hi[k], 1e-5F) << k;
        }
    }

    // Lower right, right-aligned: the end of the last line is at the right edge, one line up from the
    // bottom; layout y down becomes -y.
    TextMesh& textMesh = MakeTextMesh("AB\nA");
    textMesh.SetCharacterSize(2.0F);
    textMesh.SetAnchor(kLowerRight);
    textMesh.SetAlignment(kRight);
    const Mesh& mesh = *textMesh.GetMesh();
    ASSERT_EQ(20, mesh.GetVertexCount());
    const Vector3f end = MeshPosition(mesh, 4 * 4);
    EXPECT_NEAR(0.0F, end.x, 1e-5F);
    EXPECT_NEAR(3.2F, end.y, 1e-5F);
    // The first glyph's top left corner: layout (-19, -8).
    const Vector3f first = MeshPosition(mesh, 0);
    EXPECT_NEAR(-3.8F, first.x, 1e-5F);
    EXPECT_NEAR(8.0F, first.y, 1e-5F);
    EXPECT_EQ(MeshIndices(*TextMeshGenerator2::Get(UTF16String("AB\nA"), m_Font, kLowerRight, kRight, 0.0F, 4.0F, 1.0F, true, false,
                                                   ColorRGBA32(255, 255, 255, 255))
                               .GetMesh(),
                          0),
              MeshIndices(mesh, 0));
}

TEST_F(TextMeshTest, SettingAnEqualValueDoesNotRebuild)
{
    TextMesh& textMesh = MakeTextMesh("AB");
    const struct
    {
        const char* what;
        std::function<void(TextMesh&)> same;
        std::function<void(TextMesh&)> different;
    } cases[] = {
        {"text", [](TextMesh& t) { t.SetText("AB"); }, [](TextMesh& t) { t.SetText("AC"); }},
        {"colour", [](TextMesh& t) { t.SetColor(ColorRGBA32(255, 255, 255, 255)); }, [](TextMesh& t) { t.SetColor(ColorRGBA32(255, 255, 255, 0)); }},
        {"anchor", [](TextMesh& t) { t.SetAnchor(kUpperLeft); }, [](TextMesh& t) { t.SetAnchor(kUpperRight); }},
        {"alignment", [](TextMesh& t) { t.SetAlignment(kLeft); }, [](TextMesh& t) { t.SetAlignment(kCenter); }},
        {"character size", [](TextMesh& t) { t.SetCharacterSize(1.0F); }, [](TextMesh& t) { t.SetCharacterSize(1.5F); }},
        {"line spacing", [](TextMesh& t) { t.SetLineSpacing(1.0F); }, [](TextMesh& t) { t.SetLineSpacing(2.0F); }},
        {"tab size", [](TextMesh& t) { t.SetTabSize(4.0F); }, [](TextMesh& t) { t.SetTabSize(8.0F); }},
        {"offset", [](TextMesh& t) { t.SetOffsetZ(0.0F); }, [](TextMesh& t) { t.SetOffsetZ(1.0F); }},
        {"font size", [](TextMesh& t) { t.SetFontSize(0); }, [](TextMesh& t) { t.SetFontSize(3); }},
        {"font style", [](TextMesh& t) { t.SetFontStyle(0); }, [](TextMesh& t) { t.SetFontStyle(2); }},
        {"rich text", [](TextMesh& t) { t.SetRichText(true); }, [](TextMesh& t) { t.SetRichText(false); }},
        {"font", [&](TextMesh& t) { t.SetFont(m_Font); }, [](TextMesh& t) { t.SetFont(nullptr); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextMeshGenerator2::Flush();
        c.same(textMesh);
        EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
        c.different(textMesh);
        EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    }
}

TEST_F(TextMeshTest, InactiveObjectsWaitUntilActivated)
{
    Nerin::GameObject* go = m_Objects.Track(CreateGameObject("Text", "Transform", nullptr));
    go->Deactivate();
    TextMesh* textMesh = AddTextMesh(*go);
    ASSERT_NE(nullptr, textMesh);
    ASSERT_TRUE(ReadAllObjectBytes(*textMesh, StoredBytes(false), false));
    TextMeshGenerator2::Flush();
    textMesh->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());

    go->Activate();
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(4 * 3 + 4, textMesh->GetMesh()->GetVertexCount());
}

TEST_F(TextMeshTest, TheMeshRendererGetsTheMeshOnceTheObjectIsActive)
{
    RecordingMeshRendering rendering;
    Nerin::GameObject* go = m_Objects.Track(CreateGameObject("Text", "Transform", nullptr));
    go->Deactivate();
    TextMesh* textMesh = AddTextMesh(*go);
    ASSERT_TRUE(ReadAllObjectBytes(*textMesh, StoredBytes(false), false));
    textMesh->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(rendering.assignments.empty());

    go->Activate();
    ASSERT_FALSE(rendering.assignments.empty());
    const int meshID = textMesh->GetMesh()->GetInstanceID();
    for (const RecordingMeshRendering::Assignment& a : rendering.assignments)
    {
        EXPECT_EQ(go->GetInstanceID(), a.gameObjectID);
        EXPECT_EQ(meshID, a.meshID);
    }

    // A component added later (such as the mesh renderer) makes the text mesh hand its mesh over again.
    rendering.assignments.clear();
    AddTextMesh(*go);
    bool handedOver = false;
    for (const RecordingMeshRendering::Assignment& a : rendering.assignments)
        handedOver = handedOver || (a.gameObjectID == go->GetInstanceID() && a.meshID == meshID);
    EXPECT_TRUE(handedOver);
}

TEST_F(TextMeshTest, FontsAndDeviceResetsRebuildTextMeshes)
{
    TextMesh& textMesh = MakeTextMesh("AB");
    const int meshID = textMesh.GetMesh()->GetInstanceID();
    TextMeshGenerator2::Flush();
    // A font just read from its file comes before the text meshes that use it.
    m_Font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
    m_Font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());

    TextMeshGenerator2::Flush();
    SendEngineEvent(EngineEvent::AwakeTextMeshes);
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(meshID, textMesh.GetMesh()->GetInstanceID());

    // The component's mesh goes with it.
    DestroyObjectHighLevel(textMesh.GetGameObjectPtr(), true);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(meshID));
}

TEST_F(TextMeshTest, WithoutAnyFontTheMeshIsEmpty)
{
    Nerin::GameObject* go = m_Objects.Track(CreateGameObject("Text", "Transform", nullptr));
    TextMesh& textMesh = *AddTextMesh(*go);
    textMesh.SetText("no font");
    EXPECT_EQ(0, textMesh.GetMesh()->GetVertexCount());
    EXPECT_LE(1, m_Log->Count("Couldn't load default font or font material!"));
}
