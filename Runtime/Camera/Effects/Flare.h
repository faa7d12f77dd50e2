#pragma once
// Lens flares: rows of sprites along the line from a bright source through the view centre, faded in and
// out per camera as the source enters or leaves the view or is hidden behind a collider.
// - Flare (class 121): the asset: images cut from one texture by a layout, and the elements (sprites).
// - LensFlare (class 123): makes its game object a flare source; lights with a flare asset are sources
//   too (through ICameraEffects).
// - FlareLayer (class 124): makes the camera on its game object keep flare fades and draw flares.
// - FlareManager: the single registry of sources (entries are never moved; a freed one is reused) and of
//   every registered camera's fade value per entry. Each RenderFlares tests visibility for the current
//   camera (viewport, then a physics ray test when a physics manager answers), steps the fades (in by 3 x
//   delta time while playing, else 3; out by half that) and draws every visible source in camera space
//   with the built-in "Internal-Flare.shader", one quad chunk per source.
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Effects/EffectsLayerMask.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Shader;
class ChannelAssigns;
namespace Nerin { class Material; }

class Flare : public NamedObject
{
    NERIN_DECLARE_OBJECT(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Flare)
public:
    struct FlareElement
    {
        uint32_t m_ImageIndex = 0;
        float m_Position = 0.0F;
        float m_Size = 0.5F;
        ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
        bool m_UseLightColor = true;
        bool m_Rotate = false;
        bool m_Zoom = true;
        bool m_Fade = true;

        static const char* GetTypeString() { return "FlareElement"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    Flare(MemLabelId label, ObjectCreationMode mode);
    ~Flare() override;

    // One default element, layout 0, fog on; the texture stays.
    void Reset() override;
    // The half-texel inset is recomputed at the next draw.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Draws the elements for a source at camera-space position p with intensity and colour, as one quad
    // chunk of the device's dynamic buffer.
    void Render(const Vector3f& p, float intensity, const ColorRGBAf& color, const ChannelAssigns& channels);
    // Null when unset or unresolvable.
    Texture* GetTexture() const;

    void SetTexture(Texture* texture) { m_FlareTexture = PPtr<Texture>(texture); }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }
    const Vector2f& GetHalfTexelInset() const { return m_HalfTexel; }

    // The image rectangle of one image of a layout: left, top, right, bottom in sheet units, y growing
    // downwards, inset by the half texel (hx, hy).
    static void GetImageRect(int layout, int image, float hx, float hy, float& x0, float& y0, float& x1, float& y1);

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout;
    bool m_UseFog;
    Vector2f m_HalfTexel;
};

class LensFlare : public Behaviour
{
    NERIN_DECLARE_OBJECT(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE(LensFlare)
public:
    LensFlare(MemLabelId label, ObjectCreationMode mode);
    ~LensFlare() override;

    // Brightness 1, colour (1, 1, 1, 0), not directional, ignored layers 6; the flare stays.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    void SetFlare(Flare* flare);
    Flare* GetFlare() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetBrightness(float brightness);
    float GetBrightness() const { return m_Brightness; }
    void SetDirectional(bool directional) { m_Directional = directional; }
    bool GetDirectional() const { return m_Directional; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    int GetHandle() const { return m_Handle; }

    static void InitializeClass();

private:
    // Fills the entry from the component (only while registered).
    void UpdateFlare();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    EffectsLayerMask m_IgnoreLayers;
    int m_Handle;
    bool m_Directional;
};

class FlareLayer : public Behaviour
{
    NERIN_DECLARE_OBJECT(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE(FlareLayer)
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode);
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;
};

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color;
        Vector3f position;
        int flare;
        uint32_t layers;
        uint32_t ignoredLayers;
        float brightness;
        bool directional;
        bool used;
    };

    // The single manager; (re)tries to make the flare material while it is missing.
    static FlareManager& Get();

    int AddFlare();
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                     uint32_t layers, uint32_t ignoredLayers);
    void DeleteFlare(int handle);
    // Keyed by the camera object (null never matches a camera).
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    // Visibility and fading for the current camera.
    void Update();
    void RenderFlares();

    const std::vector<FlareEntry>& GetEntries() const { return m_Flares; }
    // The camera's fade values, null when it is not registered.
    const std::vector<float>* GetFades(const Camera* camera) const;
    // Empties the registry (tests).
    void Clear();

private:
    FlareManager() = default;

    std::map<const Camera*, std::vector<float>> m_Fades;
    std::vector<FlareEntry> m_Flares;
};

// Makes the shared flare material from this shader instead (null forgets the material). A test seam:
// the flare tests draw with a shader of their own instead of the built-in one; the player sets none.
void SetFlareMaterialShader(Shader* shader);

template<class TransferFunction>
void Flare::FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", TransferMetaFlags(0x800));
    transfer.Transfer(m_Position, "m_Position", TransferMetaFlags(0x800));
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", TransferMetaFlags(0x800));
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", TransferMetaFlags(0x800));
    transfer.Transfer(m_Elements, "m_Elements", TransferMetaFlags(0x800));
    // No alignment after the bools of this class.
    transfer.Transfer(m_UseFog, "m_UseFog");
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RegisterClass_Flare();
void RegisterClass_LensFlare();
void RegisterClass_FlareLayer();
