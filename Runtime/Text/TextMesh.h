#pragma once
// TextMesh (class 102): a text shown in the 3D world. It lays its text out through the layout cache,
// copies the layout's mesh into a mesh of its own, scaled by the character size times the font's pixel
// scale and placed so that the point of the text block named by the anchor sits at the game object's
// origin (layout y down becomes the object's -y), and hands that mesh to the game object's MeshRenderer,
// which draws it with one material per text material index.
//
// The mesh is rebuilt when a setting changes to a different value, when the component is loaded on an
// active game object, and when a font rebuilds its glyphs (ApplyToAllTextMeshes). The component owns its
// mesh (made on first use, destroyed with the component); the layout it copies from is the cache's.
// Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Color.h"

class Font;
class Mesh;

class TextMesh : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(TextMesh, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(TextMesh)
public:
    enum { kClassVersion = 3 };

    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // The font laid out with: m_Font, else the built-in default font; null when neither exists.
    Font* GetFont() const;
    // The component's own mesh, made on first use.
    Mesh* GetMesh();
    // Lays the text out again and copies the layout into the mesh.
    void ApplyToMesh();
    // Hands the mesh to the game object's MeshRenderer when the game object is active and has one.
    void SetupMeshRenderer();

    // Each stores the value and rebuilds the mesh only when it differs from the current one.
    void SetText(const std::string& text);
    void SetFont(Font* font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetOffsetZ(float offset);
    void SetAlignment(int alignment);
    void SetAnchor(int anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool richText);
    void SetColor(const ColorRGBA32& color);

    const std::string& GetText() const { return m_Text; }
    int GetFontInstanceID() const { return m_Font.GetInstanceID(); }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    float GetOffsetZ() const { return m_OffsetZ; }
    int GetAlignment() const { return m_Alignment; }
    int GetAnchor() const { return m_Anchor; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    bool GetRichText() const { return m_RichText; }
    const ColorRGBA32& GetColor() const { return m_Color; }

    static void InitializeClass();
    static void CleanupClass() {}

private:
    static void DidAddComponent(void* receiver, int messageID, MessageData& data);

    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    int m_MeshID;
};

// Rebuilds the mesh of every text mesh (after a font changed its glyphs).
void ApplyToAllTextMeshes();

void RegisterClass_TextMesh();
