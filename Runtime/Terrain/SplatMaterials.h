#pragma once
// The materials a terrain is drawn with: one pass material per group of four splat layers (the first from
// the first-pass shader, the others from the add-pass shader, one render queue step apart), each with its
// alphamap in "_Control" and four layer textures with their tiling, and one base-map material for far
// patches. Shaders come from the template material when there is one (its shader and that shader's
// "AddPassShader" and "BaseMapShader" dependencies), else from the shaders found by name. Everything is
// made on first use and kept while the template stays the same; materials carry hide flags 13 and are
// destroyed here. At most 32 passes (128 layers). Main thread only.

#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class TerrainData;
namespace Nerin { class Material; }

class SplatMaterials
{
public:
    enum { kMaxPasses = 32 };

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // The 32 pass materials; count gets the number of passes to draw (the first count entries are valid).
    Nerin::Material** GetMaterials(Nerin::Material* templateMaterial, int& count);
    Nerin::Material* GetSplatBaseMaterial(Nerin::Material* templateMaterial);
    // Forgets the shaders and the template and destroys every material.
    void Cleanup();

    void LoadSplatShaders(Nerin::Material* templateMaterial);
    void SetupSplat(Nerin::Material& material, int slot, int layer, bool setNormalMap);

private:
    void DestroyMaterials();

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_SplatShaders[2] = {nullptr, nullptr};
    Nerin::Material* m_AllocatedMaterials[kMaxPasses] = {};
    Nerin::Material* m_BaseMapMaterial = nullptr;
    Nerin::Material* m_TemplateMaterial = nullptr;
};
