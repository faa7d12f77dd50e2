#pragma once
// Halos: soft camera-facing squares around points. HaloManager (class 127, manager-context slot 19) keeps
// one entry per source (a Halo component or a light with its halo on) in order of creation and, as the
// camera renderable at queue 3000, draws every entry the current camera sees in one triangle-strip chunk
// (21 vertices per halo, at most 3120 halos) with the built-in "Internal-Halo.shader". Halo (class 122)
// glows at its game object's position; HaloLayer (class 125) has no behaviour. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Shader;
namespace Nerin { class Material; }

const int kHaloRenderQueue = 3000;
const int kMaxHalosDrawn = 3120;
const int kHaloVerticesPerHalo = 21;

class HaloManager : public LevelGameManager, public Renderable
{
    NERIN_DECLARE_OBJECT(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(HaloManager)
public:
    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size;
        int handle;
        uint32_t layers;
    };

    HaloManager(MemLabelId label, ObjectCreationMode mode);
    ~HaloManager() override;

    // Registers the manager as the camera renderable at queue 3000.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The new entry's handle: the last entry's + 1, or 1 for the first.
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    void RenderRenderable(bool replacementShader) override;

private:
    std::vector<Halo> m_Halos;
};

class Halo : public Behaviour
{
    NERIN_DECLARE_OBJECT(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Halo)
public:
    Halo(MemLabelId label, ObjectCreationMode mode);
    ~Halo() override;

    // Colour (128, 128, 128, 255), size 5.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    ColorRGBA32 GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }
    int GetHandle() const { return m_Handle; }

    static void InitializeClass();

private:
    void UpdateEntry();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};

class HaloLayer : public Behaviour
{
    NERIN_DECLARE_OBJECT(HaloLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE(HaloLayer)
public:
    HaloLayer(MemLabelId label, ObjectCreationMode mode);
    ~HaloLayer() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

HaloManager* GetHaloManagerPtr();
// Creates the shared halo material from the built-in shader once; null while the shader is missing.
Nerin::Material* LoadHaloMaterial();
// Makes the shared material from this shader instead (null forgets the material). A test seam: the
// halo and deferred-lighting tests draw with a shader of their own; the player sets none.
void SetHaloMaterialShader(Shader* shader);
// The halo colour at camera depth z for size s: full at z <= -2s, scaled by k / 256 with
// k = floor(-255 z / s - 255 + 0.5) + 1 between -s and -2s.
ColorRGBA32 FadeHaloColor(const ColorRGBA32& color, float z, float s);

void RegisterClass_HaloManager();
void RegisterClass_Halo();
void RegisterClass_HaloLayer();
