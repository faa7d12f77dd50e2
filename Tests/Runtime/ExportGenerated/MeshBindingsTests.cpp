// Mesh, mesh filter and skinned-mesh renderer bindings from scripts: channels round-trip and reach the
// mesh, index lists and sub-meshes, the access rule, combining, and the failures scripts see.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
class MeshBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
            {
                if (Nerin::GameObject* go = dynamic_cast<Nerin::GameObject*>(object))
                    DestroyObjectHighLevel(go);
                else
                    DestroySingleObject(object);
            }
    }
    // The quad a script builds: four vertices, two triangles.
    Mesh& Quad(const char* name = "Quad")
    {
        MonoObject* wrapper = CallScript("MeshScripts", "Quad");
        Mesh* mesh = static_cast<Mesh*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(wrapper)));
        EXPECT_NE(nullptr, mesh);
        m_Ids.push_back(mesh->GetInstanceID());
        mesh->SetName(name);
        return *mesh;
    }
    template<class T>
    T& Make(const char* name, const char* component)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return go->GetComponent<T>();
    }
    static MonoObject* W(Object& o) { return ObjectToScriptingObjectImpl(&o); }

    std::vector<int> m_Ids;
};
}

// The channels share one interleaved stream; each getter returns exactly its own channel.
TEST_F(MeshBindings, EveryChannelRoundTripsAndReachesTheMesh)
{
    Mesh& mesh = Quad();
    EXPECT_EQ(4, mesh.GetVertexCount());
    ExpectChecks(CallScriptString("MeshScripts", "Channels", { W(mesh) }),
                 { { "absent", "0 0 0 0" }, { "vertices", "4 0.000 2.000 3.000" }, { "normals", "4 0.000 0.000 1.000" },
                   { "tangents", "4 1.000 0.000 0.000 -1.000" }, { "uv", "4 1.000 1.000" }, { "uv2", "4 0.500 0.500" }, { "colors", "4 1.000 0.502" },
                   { "colors32 from colors", "255 128" }, { "colors32", "11 16" }, { "vertexCount", "4" }, { "isReadable", "True" },
                   { "bounds", "0.500 1.000 1.500 0.500 1.000 1.500" }, { "set bounds", "2.000 2.000 2.000" }, { "after RecalculateNormals", "4" } });
    const VertexData& data = mesh.GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).stream, data.GetChannel(kShaderChannelNormal).stream);
    EXPECT_GT(data.GetChannelStride(kShaderChannelVertex), 12u);
    std::vector<Vector2f> uv2(4);
    mesh.ExtractUvArray(1, uv2.data());
    EXPECT_FLOAT_EQ(0.75F, uv2[2].y);
    std::vector<ColorRGBA32> colors(4);
    mesh.ExtractColorArray(colors.data());
    EXPECT_EQ(9, colors[2].r);
    EXPECT_FLOAT_EQ(2.0F, mesh.GetBounds().m_Extent.x);
    EXPECT_TRUE(mesh.IsDynamic());
}

TEST_F(MeshBindings, IndicesSubMeshesAndTopology)
{
    Mesh& mesh = Quad();
    LogCapture log;
    ExpectChecks(CallScriptString("MeshScripts", "Indices", { W(mesh) }),
                 { { "subMeshCount", "3" }, { "GetTriangles(1)", "3:0,1,2" }, { "GetIndices(2)", "4:0,1,1,2" }, { "GetTopology(2)", "Lines" },
                   { "GetTopology(-1)", "Triangles" }, { "GetTopology(3)", "Triangles" }, { "subMeshCount after triangles", "1" },
                   { "triangles", "3:2,1,0" }, { "strip as triangles", "6:0,1,2,2,1,3" }, { "GetTriangleStrip", "True" }, { "after -1", "1" } });
    EXPECT_EQ(2, log.Count("Failed getting topology. Submesh index is out of bounds."));
    EXPECT_EQ(1, log.Count("subMeshCount can't be set to negative value"));
    EXPECT_EQ(1, mesh.GetSubMeshCount());
}

TEST_F(MeshBindings, BoneWeightsAndBindPoses)
{
    Mesh& mesh = Quad();
    ExpectChecks(CallScriptString("MeshScripts", "Skin", { W(mesh) }),
                 { { "without skin", "0 0" }, { "boneWeights", "4 1" }, { "bindposes", "2 2.000" } });
    ASSERT_EQ(4u, mesh.GetBoneWeights().size());
    EXPECT_EQ(1, mesh.GetBoneWeights()[1].boneIndex[0]);
    EXPECT_FLOAT_EQ(1.0F, mesh.GetBoneWeights()[1].weight[0]);
    ASSERT_EQ(2u, mesh.GetBindposes().size());
    EXPECT_FLOAT_EQ(2.0F, mesh.GetBindposes()[1].Get(1, 3));
}

// A record without a mesh reaches the combiner as a null instance.
TEST_F(MeshBindings, CombineMeshesPassesAZeroIDAsNull)
{
    Mesh& target = Quad("Target");
    Mesh& source = Quad("Source");
    LogCapture log;
    CallScript("MeshScripts", "Combine", { W(target), W(source) });
    EXPECT_EQ(1, log.Count("Combine mesh instance 1 is null."));
    EXPECT_EQ(4, target.GetVertexCount());
    EXPECT_TRUE(CallScriptBool("MeshScripts", "CombineInstanceMesh", { W(source) }));
}

TEST_F(MeshBindings, UnreadableMeshLogsAndGivesEmptyArrays)
{
    Mesh& mesh = Quad("Locked");
    mesh.SetIsReadable(false);
    LogCapture log;
    ExpectChecks(CallScriptString("MeshScripts", "Unreadable", { W(mesh) }),
                 { { "vertices", "0" }, { "normals", "0" }, { "tangents", "0" }, { "uv", "0" }, { "uv2", "0" }, { "colors", "0" }, { "colors32", "0" },
                   { "triangles", "0" }, { "GetTriangles", "0" }, { "GetIndices", "0" }, { "canAccess", "False" } });
    const struct
    {
        const char* message;
        int count;
    } rows[] = { { "Not allowed to access vertices on mesh 'Locked'", 2 }, { "Not allowed to access normals on mesh 'Locked'", 2 },
                 { "Not allowed to access tangents on mesh 'Locked'", 2 }, { "Not allowed to access uv on mesh 'Locked'", 2 },
                 { "Not allowed to access uv2 on mesh 'Locked'", 2 }, { "Not allowed to access colors on mesh 'Locked'", 4 },
                 { "Not allowed to access triangles on mesh 'Locked'", 2 }, { "Not allowed to call GetTriangles() on mesh 'Locked'", 1 },
                 { "Not allowed to call SetTriangles() on mesh 'Locked'", 1 }, { "Not allowed to call GetIndices() on mesh 'Locked'", 1 },
                 { "Not allowed to call SetIndices() on mesh 'Locked'", 1 }, { "Not allowed to call RecalculateBounds() on mesh 'Locked'", 1 },
                 { "Not allowed to call RecalculateNormals() on mesh 'Locked'", 1 } };
    for (const auto& row : rows)
        EXPECT_EQ(row.count, log.Count(row.message)) << row.message;
    EXPECT_EQ(4, mesh.GetVertexCount());
    EXPECT_EQ(6, mesh.GetTotalndexCount());
    EXPECT_FALSE(mesh.IsDynamic());
}

TEST_F(MeshBindings, MeshFilterSharedAndOwnMesh)
{
    MeshFilter& filter = Make<MeshFilter>("Filter", "MeshFilter");
    Mesh& mesh = Quad();
    ExpectChecks(CallScriptString("MeshScripts", "Filter", { W(filter), W(mesh) }),
                 { { "sharedMesh", "True" }, { "mesh is a copy", "True" }, { "sharedMesh is the copy", "True" }, { "mesh set", "True" },
                   { "cleared", "True" } });
    EXPECT_EQ(0, filter.GetSharedMesh().GetInstanceID());
}

TEST_F(MeshBindings, SkinnedMeshRendererSettingsAndBaking)
{
    SkinnedMeshRenderer& renderer = Make<SkinnedMeshRenderer>("Skinned", "SkinnedMeshRenderer");
    Transform& a = Make<Transform>("BoneA", nullptr);
    Transform& b = Make<Transform>("BoneB", nullptr);
    Mesh& mesh = Quad();
    Mesh& baked = Quad("Baked");
    ExpectChecks(CallScriptString("MeshScripts", "Skinned", { W(renderer), W(mesh), W(a), W(b), W(baked) }),
                 { { "sharedMesh", "True" }, { "bones", "3 True True True" }, { "rootBone", "True" }, { "quality", "Bone2" },
                   { "updateWhenOffscreen", "True" }, { "localBounds", "0.000 1.000 0.000" }, { "BakeMesh(null)", "null reference ''" },
                   { "bones cleared", "0" } });
    EXPECT_EQ(&mesh, renderer.GetMesh());
    EXPECT_EQ(a.GetInstanceID(), renderer.GetRootBone().GetInstanceID());
    EXPECT_EQ(2, renderer.GetQuality());
    EXPECT_TRUE(renderer.GetUpdateWhenOffscreen());
    EXPECT_EQ(4, baked.GetVertexCount());
}

TEST_F(MeshBindings, DestroyedObjectsRaiseTheEmptyNullReference)
{
    Mesh& mesh = Quad();
    Mesh& live = Quad("Live");
    MeshFilter& filter = Make<MeshFilter>("Filter", "MeshFilter");
    SkinnedMeshRenderer& renderer = Make<SkinnedMeshRenderer>("Skinned", "SkinnedMeshRenderer");
    MonoObject* wrappers[] = { W(mesh), W(filter), W(renderer) };
    DestroySingleObject(&mesh);
    DestroyObjectHighLevel(&filter.GetGameObject());
    DestroyObjectHighLevel(&renderer.GetGameObject());
    LogCapture log;
    EXPECT_EQ("", CallScriptString("MeshScripts", "Destroyed", { wrappers[0], wrappers[1], wrappers[2], W(live) }));
    EXPECT_EQ(1, log.Count("subMeshCount can't be set to negative value"));
}
