// GUI text of a dynamic font drawn on llvmpipe and read back: its glyphs come from FreeType through the
// glyph cache, and the lit pixels lie inside the text block that FreeType's own metrics of DejaVu Sans at
// that size give, placed at the anchor point, with the ink box where FreeType puts the glyphs' bitmaps.

#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"

namespace
{
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Text meshes in their vertex colours, shaped by the glyph texture's alpha.
const char* const kTextShader = R"(Shader "Test/GUIText" {
  Properties { _MainTex ("Font Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off
      Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine primary, texture * primary }
    }
  }
}
)";

std::vector<char> GUITextPixelReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What FreeType itself says of a string at a pixel size: the pen advance, the ascender and line height,
// and the ink box of the rendered bitmaps relative to the pen start on the baseline (y up).
struct FreeTypeLine
{
    float advance = 0.0F;
    float ascender = 0.0F;
    float height = 0.0F;
    float inkLeft = 1e9F, inkRight = -1e9F, inkTop = -1e9F, inkBottom = 1e9F;
};

bool MeasureWithFreeType(const std::vector<char>& bytes, const char* text, int size, FreeTypeLine& out)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) == 0 &&
              FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) == 0;
    if (ok)
    {
        out.ascender = float(face->size->metrics.ascender) / 64.0F;
        out.height = float(face->size->metrics.height) / 64.0F;
        for (const char* c = text; *c != 0 && ok; ++c)
        {
            ok = FT_Load_Char(face, FT_ULong(*c), FT_LOAD_RENDER) == 0;
            const FT_GlyphSlot slot = face->glyph;
            if (ok && slot->bitmap.width > 0)
            {
                out.inkLeft = std::min(out.inkLeft, out.advance + float(slot->bitmap_left));
                out.inkRight = std::max(out.inkRight, out.advance + float(slot->bitmap_left) + float(slot->bitmap.width));
                out.inkTop = std::max(out.inkTop, float(slot->bitmap_top));
                out.inkBottom = std::min(out.inkBottom, float(slot->bitmap_top) - float(slot->bitmap.rows));
            }
            out.advance += float(slot->advance.x) / 64.0F;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

// Text meshes drawn as the renderers' mesh service draws them.
class GUITextPixelMeshDrawing : public IMeshRendering
{
public:
    void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex) override { DrawUtil::DrawMeshRaw(channels, mesh, subMeshIndex); }
    void SetMeshRendererSharedMesh(Nerin::GameObject&, Mesh&) override {}
};

class GUITextPixelTest : public GUIGLTest
{
protected:
    void SetUp() override
    {
        GUIGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_PreviousMeshRendering = GetIMeshRendering();
        SetIMeshRendering(&m_MeshDrawing);
        fontBytes = GUITextPixelReadFile(kDejaVuSans);
        ASSERT_FALSE(fontBytes.empty()) << kDejaVuSans;
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        world->Track(*texture);
        font = CreateObjectFromCode<Font>();
        world->Track(*font);
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontData(fontBytes.data(), fontBytes.size());
        font->SetFontNames({"DejaVu Sans"});
        font->SetFontSize(16);
        // The face's own ascender and line height at its size, as the data-folder writer gives them.
        FreeTypeLine own;
        ASSERT_TRUE(MeasureWithFreeType(fontBytes, "", 16, own));
        font->SetAscent(own.ascender);
        font->SetLineSpacing(own.height);
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);

        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(kTextShader);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        world->Track(*shader);
        material = Nerin::Material::CreateMaterial(shader, 0);
        world->Track(*material);
        material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
    }

    void TearDown() override
    {
        SetIMeshRendering(m_PreviousMeshRendering);
        GUIGLTest::TearDown();
    }

    std::vector<char> fontBytes;
    GUITextPixelMeshDrawing m_MeshDrawing;
    IMeshRendering* m_PreviousMeshRendering = nullptr;
    Font* font = nullptr;
    Nerin::Material* material = nullptr;
};
}

TEST_F(GUITextPixelTest, DrawnGlyphsLieInTheBlockFreeTypeGivesAtTheAnchor)
{
    const char* const text = "Hg";
    const struct { int size; int anchor; Vector3f position; } cases[] = {
        {32, 0, Vector3f(0.25F, 0.75F, 0.0F)},  // upper left: the block hangs below and right of the point
        {24, 8, Vector3f(0.75F, 0.25F, 0.0F)},  // lower right: the block stands above and left of it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", anchor " + std::to_string(c.anchor));
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        FreeTypeLine line;
        ASSERT_TRUE(MeasureWithFreeType(fontBytes, text, c.size, line));

        Nerin::GameObject& go = world->MakeGameObject("Text", c.position);
        GUIText& guiText = world->AddComponent<GUIText>(go);
        guiText.SetText(text);
        guiText.SetFont(font);
        guiText.SetMaterial(material);
        guiText.SetFontSize(c.size);
        guiText.SetAnchor(c.anchor);
        guiText.SetPixelCorrect(true);
        // Lays the glyphs out (filling the glyph texture), then draws them.
        guiText.RenderGUIElement(Rectf(0, 0, float(kTarget), float(kTarget)));

        // The lit pixels, origin bottom left.
        int left = kTarget, right = -1, bottom = kTarget, top = -1, lit = 0;
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x)
                if (Read(x, y).r > 0 || Read(x, y).g > 0 || Read(x, y).b > 0)
                {
                    ++lit;
                    left = std::min(left, x), right = std::max(right, x + 1);
                    bottom = std::min(bottom, y), top = std::max(top, y + 1);
                }
        ASSERT_GT(lit, 40);

        // The block by the anchor rules: its upper left at the anchor point, or its lower right.
        const float px = c.position.x * kTarget, py = c.position.y * kTarget;
        const float blockLeft = c.anchor == 0 ? px : px - line.advance;
        const float blockTop = c.anchor == 0 ? py : py + line.height;
        EXPECT_GE(left, blockLeft - 1.0F);
        EXPECT_LE(right, blockLeft + line.advance + 1.0F);
        EXPECT_LE(top, blockTop + 1.0F);
        EXPECT_GE(bottom, blockTop - line.height - 1.0F);

        // The ink box: FreeType's bitmaps placed on the baseline, an ascender below the block's top.
        const float baseline = blockTop - line.ascender;
        EXPECT_NEAR(left, blockLeft + line.inkLeft, 1.0F);
        EXPECT_NEAR(right, blockLeft + line.inkRight, 1.0F);
        EXPECT_NEAR(top, baseline + line.inkTop, 1.0F);
        EXPECT_NEAR(bottom, baseline + line.inkBottom, 1.0F);
        guiText.SetEnabled(false);
        TextMeshGenerator2::Flush();
    }
}
