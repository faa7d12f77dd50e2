// The terrain, detail and tree renderers, the terrain data, Tree and TerrainCollider called from C#:
// renderers made on a null terrain data or disposed touch nothing, the tree renderer's null camera and
// light raise, prototypes, trees, detail layers and alphamaps cross as stored while bad rectangles and
// null elements raise before anything changes, the tree's data reads null, and the collider's terrain
// data round-trips.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
const bool s_TerrainBindingsTerrainModule = AddBindingsTestModule(&kTerrainModule);
const bool s_TerrainBindingsWindModule = AddBindingsTestModule(&kWindModule);
const bool s_TerrainBindingsPhysicsModule = AddBindingsTestModule(&kDynamicsModule);

class TerrainBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Ids.rbegin(); it != m_Ids.rend(); ++it)
            if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            {
                if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                    DestroyObjectHighLevel(object);
                else
                    DestroySingleObject(object);
            }
    }
    template<class T> T& Component(const char* name, const char* component)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return *static_cast<T*>(go->QueryComponentImplementation(Object::StringToClassID(component)));
    }
    TerrainData& Data()
    {
        TerrainData* data = CreateObjectFromCode<TerrainData>();
        data->GetHeightmap().SetResolution(33);
        m_Ids.push_back(data->GetInstanceID());
        return *data;
    }
    std::vector<int> m_Ids;
};
} // namespace

TEST_F(TerrainBindings, RenderersWithoutTerrainDataOrDisposedTouchNothing)
{
    TerrainData& data = Data();
    Camera& camera = Component<Camera>("Eye", "Camera");
    const std::string reported =
        CallScriptString("TerrainScripts", "RendererCalls", {ObjectToScriptingObjectImpl(&data), ObjectToScriptingObjectImpl(&camera)});
    ExpectChecks(reported, {
                               {"tree renderer on null data", "NullReferenceException"},
                               {"ground terrainData", "True"},
                               {"ground lightmapIndex 300", "300"},
                               {"trees lightmapIndex", "5"},
                               {"trees Render null camera", "NullReferenceException"},
                               {"trees Render 20 null lights", "done"},
                               {"trees Render null lights", "done"},
                               {"trees RenderShadowCasters null light", "NullReferenceException"},
                               {"orphan members", "True"},
                               {"disposed members", "True"},
                           });
}

TEST_F(TerrainBindings, TreeDataReadsNullAndTheColliderKeepsItsTerrainData)
{
    TerrainData& data = Data();
    Tree& tree = Component<Tree>("Birch", "Tree");
    TerrainCollider& collider = Component<TerrainCollider>("Ground", "TerrainCollider");
    Tree& gone = Component<Tree>("Gone", "Tree");
    MonoObject* destroyed = ObjectToScriptingObjectImpl(&gone);
    DestroyObjectHighLevel(gone.GetGameObjectPtr());
    const std::string reported = CallScriptString("TerrainScripts", "ComponentCalls",
                                                  {ObjectToScriptingObjectImpl(&tree), ObjectToScriptingObjectImpl(&collider),
                                                   ObjectToScriptingObjectImpl(&data), destroyed});
    ExpectChecks(reported, {
                               {"tree data", "null"},
                               {"tree data after set", "null"},
                               {"destroyed tree data", "NullReferenceException"},
                               {"collider terrainData", "True"},
                               {"collider terrainData null", "null"},
                           });
    EXPECT_EQ(collider.GetTerrainData(), nullptr);
}

TEST_F(TerrainBindings, HeightBlocksOutsideTheGridRaise)
{
    TerrainData& data = Data();
    TerrainData* gone = CreateObjectFromCode<TerrainData>();
    MonoObject* destroyed = ObjectToScriptingObjectImpl(gone);
    DestroySingleObject(gone);
    const std::string reported = CallScriptString("TerrainScripts", "HeightCalls", {ObjectToScriptingObjectImpl(&data), destroyed});
    ExpectChecks(reported, {
                               {"GetHeights -1 on destroyed", "NerinException"},
                               {"GetHeights on destroyed", "NullReferenceException"},
                               {"GetHeights whole", "1089"},
                               {"GetHeights one too wide", "NerinException"},
                               {"GetHeights beyond the top", "NerinException"},
                               {"SetHeights beyond", "NerinException"},
                               {"SetHeights inside", "0.2500153"},
                           });
}

TEST_F(TerrainBindings, DetailRenderersKeepEightBitLightmapIndicesAndTouchNothingOnceDisposed)
{
    TerrainData& data = Data();
    Camera& camera = Component<Camera>("Eye", "Camera");
    const std::string reported =
        CallScriptString("TerrainScripts", "DetailRendererCalls", {ObjectToScriptingObjectImpl(&data), ObjectToScriptingObjectImpl(&camera)});
    ExpectChecks(reported, {
                               {"details lightmapIndex", "3"},
                               {"details lightmapIndex 300", "44"},
                               {"details Render", "done"},
                               {"orphan details", "0"},
                               {"disposed details", "0"},
                           });
}

TEST_F(TerrainBindings, DetailsTreesAlphamapsAndPrototypesCrossAsStoredAndBadRectanglesRaise)
{
    TerrainData& data = Data();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Ids.push_back(texture->GetInstanceID());
    LogCapture log;
    const std::string reported =
        CallScriptString("TerrainScripts", "DataCalls", {ObjectToScriptingObjectImpl(&data), ObjectToScriptingObjectImpl(texture)});
    // 33 x 33 samples over 64 x 20 x 32: 2 x 20 x 1 per step; flat ground faces up.
    ExpectChecks(reported, {
                               {"heightmapScale", "2 20 1"},
                               {"flat normal", "0 1 0"},
                               {"detail sizes", "64 64 64"},
                               {"detail prototypes", "2 True 0.25 0.25 GrassBillboard Grass 2"},
                               {"detail layer", "1 3 255 layers 1"},
                               {"detail layer outside", "ArgumentException"},
                               {"detail layer negative", "ArgumentException"},
                               {"detail layer outside kept", "0"},
                               {"tree prototypes", "1 0.75 True"},
                               {"tree prototypes null element", "NullReferenceException"},
                               {"tree prototypes kept", "1"},
                               {"remove tree prototype", "1"},
                               {"tree instances", "2 0.75 2 30 True"},
                               {"tree instances null", "NullReferenceException"},
                               {"remove trees", "2 0"},
                               {"splat prototypes", "2 True 8 15 layers 2"},
                               {"alphamaps", "16 16 2 191 1"},
                               {"alphamaps outside", "ArgumentException"},
                               {"alphamaps short", "ArgumentException"},
                               {"splat prototypes null", "0"},
                           });
    EXPECT_EQ(1, log.Count("only implemented in editor"));
    EXPECT_EQ(data.GetTreeDatabase().GetTreePrototypes().size(), 1U);
}
