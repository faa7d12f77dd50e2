#include "Runtime/Text/TextMesh.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextUtil.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
// Gives the game object's mesh renderer the mesh to draw; the renderer library finds it. A program
// without that library has no mesh renderers, so there is none to give it to.
void AssignToMeshRenderer(Nerin::GameObject& gameObject, Mesh& mesh)
{
    if (IMeshRendering* rendering = GetIMeshRendering())
        rendering->SetMeshRendererSharedMesh(gameObject, mesh);
}
} // namespace

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_OffsetZ(0.0F), m_Alignment(kLeft), m_Anchor(kUpperLeft), m_CharacterSize(1.0F), m_LineSpacing(1.0F),
      m_TabSize(4.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255), m_RichText(true), m_MeshID(0)
{
}

TextMesh::~TextMesh()
{
    if (Object* mesh = Object::IDToPointerNoThreadCheck(m_MeshID))
        DestroySingleObject(mesh);
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
template void TextMesh::Transfer(StreamedBinaryWrite<true>& transfer);

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0F;
    m_Alignment = kLeft;
    m_Anchor = kUpperLeft;
    m_CharacterSize = 1.0F;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Nerin::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinDefaultFont();
}

Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = static_cast<Mesh*>(Object::IDToPointerNoThreadCheck(m_MeshID)))
        return mesh;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetHideFlags(13);
    m_MeshID = mesh->GetInstanceID();
    return mesh;
}

void TextMesh::SetupMeshRenderer()
{
    Nerin::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        AssignToMeshRenderer(*gameObject, *GetMesh());
}

void TextMesh::DidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

void TextMesh::ApplyToMesh()
{
    Mesh& mesh = *GetMesh();
    Font* font = GetFont();
    const UTF16String text(m_Text.c_str());
    TextMeshGenerator2& layout = TextMeshGenerator2::Get(text, font, m_Anchor, m_Alignment, 0.0F, m_TabSize, m_LineSpacing, m_RichText,
                                                         false, m_Color, m_FontSize, m_FontStyle);
    const float width = layout.GetRect().width;
    const float height = layout.GetRect().height;
    Vector2f offset = layout.GetTextOffset(Rectf(0.0F, 0.0F, -width, 2.0F * height));
    // Centred and right-aligned lines are already shifted by the layout.
    if (layout.GetAlignment() == kCenter)
        offset.x += width / 2.0F;
    else if (layout.GetAlignment() == kRight)
        offset.x += width;

    const float scale = m_CharacterSize * (font != nullptr ? font->GetPixelScale() : 1.0F);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(scale * offset.x, scale * offset.y, m_OffsetZ));
    matrix.Scale(Vector3f(scale, -scale, scale));
    if (Mesh* source = layout.GetMesh())
    {
        mesh.CopyTransformed(*source, matrix);
        AABB bounds;
        TransformAABB(mesh.GetBounds(), matrix, bounds);
        mesh.SetBounds(bounds);
    }
    if (Nerin::GameObject* gameObject = GetGameObjectPtr())
        AssignToMeshRenderer(*gameObject, mesh);
}

void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(Font* font)
{
    const int id = font != nullptr ? font->GetInstanceID() : 0;
    if (id == m_Font.GetInstanceID())
        return;
    m_Font.SetInstanceID(id);
    ApplyToMesh();
}

#define NERIN_TEXT_MESH_SETTER(Name, Type, member)  \
    void TextMesh::Set##Name(Type value)             \
    {                                                \
        if (member == value)                         \
            return;                                  \
        member = value;                              \
        ApplyToMesh();                               \
    }
NERIN_TEXT_MESH_SETTER(FontSize, int, m_FontSize)
NERIN_TEXT_MESH_SETTER(FontStyle, int, m_FontStyle)
NERIN_TEXT_MESH_SETTER(OffsetZ, float, m_OffsetZ)
NERIN_TEXT_MESH_SETTER(CharacterSize, float, m_CharacterSize)
NERIN_TEXT_MESH_SETTER(LineSpacing, float, m_LineSpacing)
NERIN_TEXT_MESH_SETTER(TabSize, float, m_TabSize)
NERIN_TEXT_MESH_SETTER(RichText, bool, m_RichText)
#undef NERIN_TEXT_MESH_SETTER

void TextMesh::SetAlignment(int alignment)
{
    if (m_Alignment == alignment)
        return;
    m_Alignment = int16_t(alignment);
    ApplyToMesh();
}

void TextMesh::SetAnchor(int anchor)
{
    if (m_Anchor == anchor)
        return;
    m_Anchor = int16_t(anchor);
    ApplyToMesh();
}

void TextMesh::SetColor(const ColorRGBA32& color)
{
    if (m_Color == color)
        return;
    m_Color = color;
    ApplyToMesh();
}

void TextMesh::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(TextMesh), kDidAddComponent, &TextMesh::DidAddComponent, ClassID(Component));
}

void ApplyToAllTextMeshes()
{
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(ClassID(TextMesh), &meshes);
    for (Object* object : meshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}

NERIN_IMPLEMENT_CLASS(TextMesh, &TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass)
