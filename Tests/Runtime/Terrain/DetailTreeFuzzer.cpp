// libFuzzer entry over damaged detail and tree records: the input is one stored terrain data record
// (read as TerrainFuzzRead.h says, picked by the first byte modulo 3), awakened as a file load; then what
// the grass and the trees do with what was read: every prototype gets a quad (billboards keep at most
// four vertices) in its stored render mode, the patches (at most 64 of them) are built into meshes of
// each mode at the density of the second byte, layers are read, written and counted over rectangles the
// third to sixth bytes place (also outside the map), the trees are clamped, removed around a point with a
// negative radius and split into the renderer's partition. Seeds are the reference script's fixtures
// with three bytes of choices and the record:
//   /usr/bin/python3 terrain_reference.py stored '<' [key=value]...   (prefix 0x00 ..., 0x01 for '>')

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Terrain/TerrainFuzzRead.h"

namespace
{
const EngineModule* const kModules[] = {&kPlayerModule, &kMeshModule, &kTerrainModule};
const size_t kChoiceBytes = 6;

bool Setup()
{
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}

void GiveQuads(DetailDatabase& details)
{
    for (DetailPrototype& p : details.GetDetailPrototypes())
    {
        p.vertices = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(-0.5F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F)};
        p.normals = p.vertices;
        p.colors = std::vector<ColorRGBA32>(4, ColorRGBA32(255, 255, 255, 255));
        p.uvs = {Vector2f(0.0F, 0.0F), Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F), Vector2f(1.0F, 0.0F)};
        p.triangles = {0, 1, 2, 2, 3, 0};
    }
}

void UseDetails(TerrainData& data, const uint8_t* choice)
{
    DetailDatabase& details = data.GetDetailDatabase();
    GiveQuads(details);
    const float density = float(choice[1]) / 200.0F;
    const int count = details.GetPatchCount();
    const int patches = count * count;
    const int stride = patches > 64 ? patches / 64 : 1;
    for (int i = 0; i < patches; i += stride)
        for (int mode = 0; mode < 3; ++mode)
            if (Mesh* mesh = details.BuildMesh(i % count, i / count, data.GetHeightmap().GetSize(), DetailRenderMode(mode), density))
                DestroySingleObject(mesh);
    const int resolution = details.GetResolution();
    const int x = int(int8_t(choice[2])) * 4, y = int(int8_t(choice[3])) * 4;
    const int width = choice[4] % 40, height = choice[5] % 40;
    std::vector<int> buffer(size_t(width) * size_t(height), 300);
    const int layer = int(choice[2] % 5) - 1;
    details.GetLayer(x, y, width, height, layer, buffer.data());
    details.SetLayer(x, y, width, height, layer, buffer.data());
    details.SetLayer(resolution - width / 2, resolution - height / 2, width, height, 0, buffer.data());
    std::vector<int> supported(details.GetDetailPrototypes().size() + 1);
    details.GetSupportedLayers(x, y, width, height, supported.data());
    details.ResetDirtyDetails();
}

void UseTrees(TerrainData& data, const uint8_t* choice)
{
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.UpdateTreeInstances();
    trees.RemoveTrees(Vector2f(float(choice[2]) / 255.0F, float(choice[3]) / 255.0F), -float(choice[4]) / 512.0F, int(choice[5] % 3) - 1);
    if (trees.GetInstances().empty())
        return;
    TreeBinaryTree root;
    root.instances = trees.GetInstances();
    TreeBinaryTreeBuilder::Split(root, trees.GetPrototypes(), Vector3f(0.0F, 0.0F, 0.0F), data.GetHeightmap().GetSize(), 4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < kChoiceBytes)
        return 0;
    TerrainData* data = CreateObjectFromCode<TerrainData>(kDefaultAwakeFromLoad);
    ReadTerrain(*data, bytes[0], bytes + kChoiceBytes, size - kChoiceBytes);
    data->AwakeFromLoad(kDidLoadFromDisk);
    UseDetails(*data, bytes);
    UseTrees(*data, bytes);
    // Alphamaps are assets of their own; the ones the awakening made go with the run.
    for (const PPtr<Texture2D>& alphamap : data->GetSplatDatabase().GetAlphaTextures())
        if (Texture2D* texture = alphamap)
            DestroySingleObject(texture);
    DestroySingleObject(data);
    return 0;
}
