// Model lines of scene descriptions: refused lines naming the line, and written levels read back through
// the player's persistent manager: the nodes as game objects, skinned meshes with the file's bind poses
// and their bones, legacy clips and animators, mesh colliders, the textures the materials name, a mesh
// past the player's vertex limit split in two, a texture that cannot be read left out, and each material's
// standard shader chosen from what the file draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment(EngineTestEnvironment::kWithMessageHandlers, [] { InitializeStdConverters(); }));

const std::string kModelFolder = "/usr/share/assimp/models/";

bool Write(const std::string& text, const TestFolder& folder, std::vector<WrittenObject>& written, std::string& error)
{
    return WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Folder(), .written = &written}, error);
}

std::string PathOf(Transform& transform)
{
    std::string path = transform.GetGameObject().GetName();
    for (Transform* up = transform.GetParent(); up != nullptr; up = up->GetParent())
        path = std::string(up->GetGameObject().GetName()) + "/" + path;
    return path;
}
} // namespace

TEST(ModelDescription, RefusesBadModelLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  model\n", "line 2: model needs a file"},
        {"gameobject A\n  model a.gltf sideways\n", "line 2: model takes a file, then animator and collider [convex]"},
        {"gameobject A\n  model a.gltf convex\n", "line 2: model takes a file, then animator and collider [convex]"},
        {"gameobject A\n  model a.gltf\n  model b.gltf\n", "line 3: \"A\" has a model already"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
    TestFolder folder("nerin-model-lines");
    std::vector<WrittenObject> written;
    std::string error;
    EXPECT_FALSE(Write("gameobject A\n  model missing.gltf\n", folder, written, error));
    EXPECT_EQ(0u, error.find("line 2: the model " + folder.Path("missing.gltf") + " cannot be read: ")) << error;
}

// The glTF skin: its three nodes below the described game object, a skinned renderer over the two joint
// nodes with the file's inverse bind matrices mirrored into the player's frame, its take as the legacy
// Animation's one clip, the material of the standard Diffuse.
TEST(ModelDescription, ASkinnedModelReadsBackWithItsNodesBonesBindPosesAndClip)
{
    TestFolder folder("nerin-model-skin");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(Write("gameobject Character\n  position 1 2 3\n  model " + kModelFolder + "glTF2/simple_skin/simple_skin.gltf collider\n", folder, written, error))
        << error;
    ReadBackLevel level(folder.Path("Data"), written);
    SkinnedMeshRenderer* skin = level.Find<SkinnedMeshRenderer>();
    ASSERT_NE(nullptr, skin);
    EXPECT_EQ("Character/nodes[0]", PathOf(skin->GetGameObject().GetComponent<Transform>()));
    ASSERT_EQ(2u, skin->GetBones().size());
    EXPECT_EQ("Character/nodes[0]/nodes[1]", PathOf(*skin->GetBones()[0]));
    EXPECT_EQ("Character/nodes[0]/nodes[1]/nodes[2]", PathOf(*skin->GetBones()[1]));
    EXPECT_EQ(skin->GetBones()[0], skin->GetRootBone());
    EXPECT_EQ(2, skin->GetQuality());
    Mesh* mesh = skin->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(10, mesh->GetVertexCount());
    ASSERT_EQ(2u, mesh->GetBindposes().size());

    Assimp::Importer importer;
    const aiScene* file = importer.ReadFile(kModelFolder + "glTF2/simple_skin/simple_skin.gltf", aiProcess_Triangulate);
    ASSERT_NE(nullptr, file);
    for (unsigned b = 0; b < 2; ++b)
    {
        const aiMatrix4x4& offset = file->mMeshes[0]->mBones[b]->mOffsetMatrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // z mirrored on both sides: S M S.
                const float sign = ((r == 2) != (c == 2)) ? -1.0F : 1.0F;
                EXPECT_NEAR(sign * offset[r][c], mesh->GetBindposes()[b].Get(r, c), 1e-6F) << "bone " << b << " " << r << "," << c;
            }
    }
    Animation* animation = level.Find<Animation>();
    ASSERT_NE(nullptr, animation);
    ASSERT_EQ(1u, animation->GetClips().size());
    AnimationClip* clip = animation->GetClip();
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ("nodes[0]/nodes[1]/nodes[2]", clip->GetRotationCurves()[0].path);
    ASSERT_EQ(1, skin->GetMaterialCount());
    Nerin::Material* material = skin->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader());
    EXPECT_NE(std::string::npos, std::string(material->GetShader()->GetScript().c_str()).find("Shader \"Diffuse\""));
    MeshCollider* collider = level.Find<MeshCollider>();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(PPtr<Mesh>(mesh), collider->GetSharedMesh());
    EXPECT_FALSE(collider->GetConvex());
}

TEST(ModelDescription, AnAnimatorModelGetsAnAvatarAndAControllerAndConvexColliders)
{
    TestFolder folder("nerin-model-animator");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(Write("gameobject Bones\n  model " + kModelFolder + "FBX/huesitos.fbx animator collider convex\n", folder, written, error)) << error;
    ReadBackLevel level(folder.Path("Data"), written);
    Animator* animator = level.Find<Animator>();
    ASSERT_NE(nullptr, animator);
    EXPECT_STREQ("Bones", animator->GetGameObject().GetName());
    ASSERT_NE(nullptr, animator->GetAvatar());
    ASSERT_NE(nullptr, animator->GetAnimatorController());
    EXPECT_EQ(nullptr, level.Find<Animation>());
    MeshCollider* collider = level.Find<MeshCollider>();
    ASSERT_NE(nullptr, collider);
    EXPECT_TRUE(collider->GetConvex());
}

// The duck's material shows its texture (the TGA beside it, compressed with its mip chain).
TEST(ModelDescription, TexturesBesideTheModelReachItsMaterials)
{
    TestFolder folder("nerin-model-duck");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(Write("gameobject Duck\n  model " + kModelFolder + "Collada/duck.dae\n", folder, written, error)) << error;
    ReadBackLevel level(folder.Path("Data"), written);
    MeshRenderer* renderer = level.Find<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    ASSERT_EQ(1, renderer->GetMaterialCount());
    Nerin::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    Texture* texture = material->GetTexture(Tintcraft::FastPropertyName("_MainTex"));
    ASSERT_NE(nullptr, texture);
    Texture2D* image = dynamic_cast<Texture2D*>(texture);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(kTexFormatDXT1, image->GetTextureFormat());
    EXPECT_EQ(512, image->GetDataWidth());
    EXPECT_EQ(10, image->CountDataMipmaps());
}

// A mesh of 67,600 vertices is written as two meshes (the player's meshes hold 65,535), the second on a
// child game object, their triangles those of the file.
TEST(ModelDescription, AMeshPastThePlayersVertexLimitIsSplit)
{
    TestFolder folder("nerin-model-large");
    const int side = 260;
    {
        std::ofstream obj(folder.Path("grid.obj"));
        obj << "mtllib grid.mtl\nusemtl Ground\n";
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                obj << "v " << x << " 0 " << z << "\n";
        for (int z = 0; z + 1 < side; ++z)
            for (int x = 0; x + 1 < side; ++x)
            {
                const int a = z * side + x + 1, b = a + 1, c = a + side, d = c + 1;
                obj << "f " << a << " " << c << " " << d << " " << b << "\n";
            }
        std::ofstream(folder.Path("grid.mtl")) << "newmtl Ground\nKd 0.5 0.6 0.7\nmap_Kd missing.png\n";
    }
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(Write("gameobject Ground\n  model grid.obj\n", folder, written, error)) << error;
    ReadBackLevel level(folder.Path("Data"), written);
    std::vector<Mesh*> meshes;
    for (const WrittenObject& object : written)
        if (object.classID == ClassID(Mesh))
            meshes.push_back(dynamic_cast<Mesh*>(level.Load(object.localID)));
    ASSERT_EQ(2u, meshes.size());
    size_t triangles = 0;
    for (Mesh* mesh : meshes)
    {
        ASSERT_NE(nullptr, mesh);
        EXPECT_LE(mesh->GetVertexCount(), 65535);
        triangles += mesh->GetIndexBuffer().size() / 2 / 3;
    }
    EXPECT_EQ(size_t(2 * (side - 1) * (side - 1)), triangles);
    // The material keeps its colour; the texture that cannot be read is left out.
    MeshRenderer* renderer = level.Find<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    Nerin::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(nullptr, material->GetTexture(Tintcraft::FastPropertyName("_MainTex")));
    EXPECT_NEAR(0.6F, material->GetSavedProperties().m_Colors.at(Tintcraft::FastPropertyName("_Color")).g, 1e-6F);
}

// A material's texture named by the path of the machine the model was made on, in another case: the file
// of that name beside the model.
TEST(ModelDescription, ATextureNamedByAnotherMachinesPathIsFoundBesideTheModel)
{
    TestFolder folder("nerin-model-texture-path");
    std::ofstream(folder.Path("tile.obj")) << "mtllib tile.mtl\nusemtl Tile\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    std::ofstream(folder.Path("tile.mtl")) << "newmtl Tile\nmap_Kd C:\\Art\\Textures\\WOOD.PNG\n";
    ASSERT_EQ(0, std::system(("convert -size 8x8 xc:'rgb(120,80,40)' PNG24:" + ShellQuote(folder.Path("wood.png")) + " 2>/dev/null").c_str()));
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(Write("gameobject Tile\n  model tile.obj\n", folder, written, error)) << error;
    ReadBackLevel level(folder.Path("Data"), written);
    MeshRenderer* renderer = level.Find<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    Nerin::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    Texture2D* texture = dynamic_cast<Texture2D*>(material->GetTexture(Tintcraft::FastPropertyName("_MainTex")));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(8, texture->GetDataWidth());
}

// Each material takes the standard shader nearest to what the file draws, and the file's values: real
// models of the package, a copy of one given an alpha mask, and an OBJ tile whose material has all.
TEST(ModelDescription, MaterialsTakeTheNearestStandardShaderWithTheFilesValues)
{
    TestFolder folder("nerin-model-shaders");
    // A glTF box whose material masks its alpha at 0.3.
    {
        const std::string from = kModelFolder + "glTF2/BoxTextured-glTF/";
        std::filesystem::copy_file(from + "BoxTextured0.bin", folder.Path("BoxTextured0.bin"));
        std::filesystem::copy_file(from + "CesiumLogoFlat.png", folder.Path("CesiumLogoFlat.png"));
        std::ifstream in(from + "BoxTextured.gltf");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t name = text.find("\"name\": \"Texture\"", text.find("\"materials\""));
        ASSERT_NE(std::string::npos, name);
        text.insert(name, "\"alphaMode\": \"MASK\", \"alphaCutoff\": 0.3, ");
        std::ofstream(folder.Path("masked.gltf")) << text;
    }
    // An OBJ tile drawn specular, with a normal map and a texture that sees through in places.
    std::ofstream(folder.Path("tile.obj")) << "mtllib tile.mtl\nusemtl Glass\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvn 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                              "f 1/1/1 2/2/1 3/3/1\n";
    std::ofstream(folder.Path("tile.mtl")) << "newmtl Glass\nKd 1 1 1\nKs 0.5 0.25 0.125\nNs 40\nmap_Kd glass.png\nmap_Bump ripples.png\n";
    ASSERT_EQ(0, std::system(("convert -size 8x8 xc:'rgba(120,80,40,0.5)' PNG32:" + ShellQuote(folder.Path("glass.png")) +
                              " && convert -size 8x8 xc:'rgb(128,128,255)' PNG24:" + ShellQuote(folder.Path("ripples.png")) + " 2>/dev/null")
                                 .c_str()));
    struct Case
    {
        std::string model;
        const char* material;
        const char* shader;
        bool bumpMap;
        ColorRGBAf specular;  // the saved _SpecColor's red, green, blue
        float shininess;      // the saved _Shininess, negative where the importer makes it of the file's roughness
        float cutoff;         // the saved _Cutoff, negative for none
        float alpha;          // the saved _Color's alpha
    };
    const Case cases[] = {
        {kModelFolder + "Collada/sphere.dae", "lambert1", "Specular", false, ColorRGBAf(0.4F, 0.4F, 0.4F, 1), 10.0F / 128.0F, -1, 1},
        {kModelFolder + "FBX/phong_cube.fbx", "phong1", "Transparent/Specular", false, ColorRGBAf(0.25F, 0.25F, 0.5F, 1), 10.0F / 128.0F, -1, 0.5F},
        {kModelFolder + "3DS/cubes_with_alpha.3DS", "Transparent", "Transparent/Specular", false, ColorRGBAf(0.0F, 0.682353F, 0.745098F, 1), 0.03F,
         -1, 0.83F},
        {kModelFolder + "glTF2/ClearCoat-glTF/ClearCoatTest.gltf", "BaseNorm_Base", "Bumped Diffuse", true, ColorRGBAf(0, 0, 0, 1), -1, -1, 1},
        {kModelFolder + "glTF2/ClearCoat-glTF/ClearCoatTest.gltf", "Partial_Coating", "Transparent/Diffuse", false, ColorRGBAf(0, 0, 0, 1), -1, -1,
         1},
        {kModelFolder + "glTF2/ClearCoat-glTF/ClearCoatTest.gltf", "Simple_Base", "Diffuse", false, ColorRGBAf(0, 0, 0, 1), -1, -1, 1},
        {"masked.gltf", "Texture", "Transparent/Cutout/Diffuse", false, ColorRGBAf(0, 0, 0, 1), -1, 0.3F, 1},
        {"tile.obj", "Glass", "Transparent/Bumped Specular", true, ColorRGBAf(0.5F, 0.25F, 0.125F, 1), 40.0F / 128.0F, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model + ": " + c.material);
        const std::string data = folder.Path("Data" + std::to_string(&c - cases));
        std::vector<WrittenObject> written;
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = "gameobject Model\n  model " + c.model + "\n", .dataFolder = data, .descriptionFolder = folder.Folder(),
                                .written = &written},
                               error))
            << error;
        ReadBackLevel level(data, written);
        Nerin::Material* material = level.Find<Nerin::Material>(c.material);
        ASSERT_NE(nullptr, material);
        ASSERT_NE(nullptr, material->GetShader());
        EXPECT_EQ(c.shader, DeclaredShaderName(material->GetShader()->GetScript().c_str()));
        const NerinPropertySheet& saved = material->GetSavedProperties();
        const ColorRGBAf& specular = saved.m_Colors.at(Tintcraft::FastPropertyName("_SpecColor"));
        EXPECT_NEAR(c.specular.r, specular.r, 1e-5F);
        EXPECT_NEAR(c.specular.g, specular.g, 1e-5F);
        EXPECT_NEAR(c.specular.b, specular.b, 1e-5F);
        if (c.shininess >= 0.0F)
            EXPECT_NEAR(c.shininess, saved.m_Floats.at(Tintcraft::FastPropertyName("_Shininess")), 1e-5F);
        EXPECT_NEAR(c.alpha, saved.m_Colors.at(Tintcraft::FastPropertyName("_Color")).a, 1e-5F);
        const auto cutoff = saved.m_Floats.find(Tintcraft::FastPropertyName("_Cutoff"));
        if (c.cutoff < 0.0F)
            EXPECT_EQ(saved.m_Floats.end(), cutoff);
        else
        {
            ASSERT_NE(saved.m_Floats.end(), cutoff);
            EXPECT_NEAR(c.cutoff, cutoff->second, 1e-5F);
        }
        Texture2D* bumps = dynamic_cast<Texture2D*>(material->GetTexture(Tintcraft::FastPropertyName("_BumpMap")));
        EXPECT_EQ(c.bumpMap, bumps != nullptr);
        if (bumps == nullptr)
            continue;
        EXPECT_EQ(kTexUsageNormalmapDXT5nm, bumps->GetUsageMode());
        // The meshes it draws carry the tangents of its normal map's frame.
        for (const WrittenObject& object : written)
            if (object.classID == ClassID(MeshRenderer))
            {
                MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(level.Load(object.localID));
                ASSERT_NE(nullptr, renderer);
                for (int m = 0; m < renderer->GetMaterialCount(); ++m)
                    if (renderer->GetMaterial(m).GetInstanceID() == material->GetInstanceID())
                    {
                        MeshFilter* filter = renderer->GetGameObject().QueryComponent<MeshFilter>();
                        ASSERT_NE(nullptr, filter);
                        Mesh* mesh = filter->GetSharedMesh();
                        ASSERT_NE(nullptr, mesh);
                        std::vector<Vector4f> tangents(size_t(mesh->GetVertexCount()), Vector4f(0, 0, 0, 0));
                        mesh->ExtractTangentArray(tangents.data());
                        EXPECT_NEAR(1.0F, std::fabs(tangents[0].w), 1e-6F) << "no tangents on " << mesh->GetName();
                    }
            }
    }
}
