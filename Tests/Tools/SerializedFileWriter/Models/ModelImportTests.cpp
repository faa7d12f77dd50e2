// The model importer: what it reads of real models (assimp-testmodels) checked against the file as Assimp
// reads it without conversion (the same triangles; positions mirrored in z; FBX centimetres in metres),
// every file of the package's invalid folder and damaged copies of real models refused with a reason and
// never crashing or hanging the writer, and the plain data carried between the processes intact.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Tools/SerializedFileWriter/Models/AssimpReference.h"
#include "Tools/SerializedFileWriter/Models/ModelImport.h"
#include "Tools/SerializedFileWriter/Models/ModelPose.h"

namespace
{
const std::string kModels = "/usr/share/assimp/models/";

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

// The duck as stored: 4,212 triangles; its positions, mirrored in z, span what the imported mesh spans.
TEST(ModelImport, ReadsTheTrianglesAndPositionsOfTheFileMirroredInZ)
{
    const struct
    {
        const char* file;
        float scale;
    } cases[] = {{"Collada/duck.dae", 1.0F}, {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1.0F}, {"OBJ/spider.obj", 1.0F},
                 {"FBX/huesitos.fbx", 0.01F}};
    for (const auto& c : cases)
    {
        ImportedModel model;
        std::string reason;
        ASSERT_TRUE(ImportModelFile(kModels + c.file, model, reason)) << c.file << ": " << reason;
        Assimp::Importer reference;
        const aiScene* scene = reference.ReadFile(kModels + c.file, aiProcess_Triangulate);
        ASSERT_NE(nullptr, scene) << c.file;
        size_t triangles = 0, imported = 0;
        Vector3f low(1e30F, 1e30F, 1e30F), high(-1e30F, -1e30F, -1e30F), importedLow = low, importedHigh = high;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        {
            for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
                triangles += scene->mMeshes[m]->mFaces[f].mNumIndices == 3;
            for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v)
            {
                const aiVector3D& p = scene->mMeshes[m]->mVertices[v];
                const Vector3f mirrored(p.x * c.scale, p.y * c.scale, -p.z * c.scale);
                low = Min(low, mirrored);
                high = Max(high, mirrored);
            }
        }
        for (const ModelMesh& mesh : model.meshes)
        {
            imported += mesh.triangles.size() / 3;
            for (const Vector3f& p : mesh.positions)
            {
                importedLow = Min(importedLow, p);
                importedHigh = Max(importedHigh, p);
            }
        }
        EXPECT_EQ(triangles, imported) << c.file;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float tolerance = 1e-4F * std::max(1.0F, high[axis] - low[axis]);
            EXPECT_NEAR(low[axis], importedLow[axis], tolerance) << c.file << " axis " << axis;
            EXPECT_NEAR(high[axis], importedHigh[axis], tolerance) << c.file << " axis " << axis;
        }
    }
}

// Each triangle wound so that (b - a) x (c - a) points along its vertices' normals, out of the surface.
TEST(ModelImport, WindsTrianglesOutwardAlongTheirNormals)
{
    ImportedModel model;
    std::string reason;
    ASSERT_TRUE(ImportModelFile(kModels + "OBJ/box.obj", model, reason)) << reason;
    size_t outward = 0, total = 0;
    for (const ModelMesh& mesh : model.meshes)
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        {
            const Vector3f& a = mesh.positions[mesh.triangles[t]];
            const Vector3f n = Cross(mesh.positions[mesh.triangles[t + 1]] - a, mesh.positions[mesh.triangles[t + 2]] - a);
            // The box is centred on the origin: outward is away from it.
            outward += Dot(n, a) > 0.0F;
            ++total;
        }
    EXPECT_EQ(12u, total);
    EXPECT_EQ(total, outward);
}

TEST(ModelImport, SkinsKeepFourNormalisedWeightsAndMorphTargetsTheirOffsets)
{
    ImportedModel skin, morph;
    std::string reason;
    ASSERT_TRUE(ImportModelFile(kModels + "FBX/animation_with_skeleton.fbx", skin, reason)) << reason;
    ASSERT_EQ(1u, skin.meshes.size());
    const ModelMesh& mesh = skin.meshes[0];
    ASSERT_EQ(mesh.positions.size(), mesh.influences.size());
    for (const ModelInfluence& influence : mesh.influences)
    {
        float sum = 0.0F;
        for (int k = 0; k < 4; ++k)
        {
            sum += influence.weight[k];
            if (k > 0 && influence.bone[k] >= 0)
                EXPECT_LE(influence.weight[k], influence.weight[k - 1]);
        }
        EXPECT_NEAR(1.0F, sum, 1e-5F);
    }
    ASSERT_EQ(1u, skin.animations.size());
    EXPECT_NEAR(20.0 / 24.0, skin.animations[0].duration, 1e-6);

    ASSERT_TRUE(ImportModelFile(kModels + "glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", morph, reason)) << reason;
    ASSERT_EQ(1u, morph.meshes.size());
    ASSERT_EQ(2u, morph.meshes[0].shapes.size());
    ASSERT_EQ(1u, morph.animations.size());
    ASSERT_EQ(1u, morph.animations[0].morphs.size());
    EXPECT_EQ(2, morph.animations[0].morphs[0].shapeCount);
    float largest = 0.0F;
    for (const Vector3f& offset : morph.meshes[0].shapes[0].positions)
        largest = std::max(largest, Magnitude(offset));
    EXPECT_GT(largest, 0.001F);
}

// Every file of the package's invalid folder is refused with a reason (the importer's, or that it ran out
// of memory), never a crash of the writer or a hang; but one: an OBJ whose one empty face line Assimp
// skips, read as the cube's five good faces.
TEST(ModelImport, RefusesTheInvalidFilesWithAReason)
{
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kModels + "invalid"))
    {
        if (entry.path().extension() == ".txt")
            continue;
        ++files;
        ImportedModel model;
        std::string reason;
        const bool read = ImportModelFile(entry.path().string(), model, reason, 20);
        if (entry.path().filename() == "malformed2.obj")
        {
            ASSERT_TRUE(read) << reason;
            ASSERT_EQ(1u, model.meshes.size());
            EXPECT_EQ(30u, model.meshes[0].triangles.size());
            continue;
        }
        EXPECT_FALSE(read) << entry.path();
        EXPECT_FALSE(reason.empty()) << entry.path();
    }
    EXPECT_GE(files, 14u);
}

// Real models cut short or with bytes changed at random, a few rounds each: read or refused with a
// reason; a crash or a hang of the importer is its child's alone.
TEST(ModelImport, DamagedModelsAreReadOrRefusedNeverCrashTheWriter)
{
    TestFolder folder("nerin-model-damage");
    std::mt19937 random(142);
    for (const char* file : {"Collada/duck.dae", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "FBX/box.fbx", "OBJ/box.obj",
                             "glTF2/simple_skin/simple_skin.gltf", "FBX/huesitos.fbx"})
    {
        const std::vector<uint8_t> original = ReadAll(kModels + file);
        ASSERT_FALSE(original.empty()) << file;
        const std::string name = folder.Path("damaged" + std::filesystem::path(file).extension().string());
        for (int round = 0; round < 6; ++round)
        {
            std::vector<uint8_t> bytes = original;
            if (round % 2 == 0)
                bytes.resize(bytes.size() * size_t(1 + round) / 8);
            else
                for (int flips = 0; flips < 12; ++flips)
                    bytes[random() % bytes.size()] = uint8_t(random());
            WriteAll(name, bytes);
            ImportedModel model;
            std::string reason;
            if (!ImportModelFile(name, model, reason, 20))
                EXPECT_FALSE(reason.empty()) << file << " round " << round;
            for (const ModelMesh& mesh : model.meshes)
                for (uint32_t index : mesh.triangles)
                    EXPECT_LT(index, mesh.positions.size()) << file << " round " << round;
        }
    }
}

TEST(ModelImport, ThePlainModelCrossesBetweenProcessesIntactAndDamageIsRefused)
{
    ImportedModel model;
    std::string reason;
    ASSERT_TRUE(ImportModelHere(kModels + "glTF2/simple_skin/simple_skin.gltf", model, reason)) << reason;
    const std::vector<uint8_t> bytes = StoreImportedModel(model);
    ImportedModel back;
    ASSERT_TRUE(LoadImportedModel(bytes.data(), bytes.size(), back));
    EXPECT_EQ(bytes, StoreImportedModel(back));
    ASSERT_EQ(model.nodes.size(), back.nodes.size());
    EXPECT_EQ(model.meshes[0].influences.size(), back.meshes[0].influences.size());
    for (size_t cut : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(LoadImportedModel(bytes.data(), cut, back)) << cut;
    std::vector<uint8_t> huge = bytes;
    // The first count (nodes) claims more than there are bytes.
    huge[7] = 0x7F;
    EXPECT_FALSE(LoadImportedModel(huge.data(), huge.size(), back));
}

// The imported keys, bind poses and weights pose the skin where the file's own keys put it (the test's
// reading of the file with Assimp, mirrored in z), at three moments of the take.
TEST(ModelImport, TheImportedTakePosesTheSkinAtTheFilesPose)
{
    for (const char* file : {"glTF2/simple_skin/simple_skin.gltf", "FBX/huesitos.fbx", "FBX/animation_with_skeleton.fbx"})
    {
        ImportedModel model;
        std::string reason;
        ASSERT_TRUE(ImportModelFile(kModels + file, model, reason)) << reason;
        ReferenceModel reference(kModels + file);
        ASSERT_NE(nullptr, reference.scene);
        size_t skinned = 0;
        while (model.meshes[skinned].bones.empty())
            ++skinned;
        const ModelMesh& mesh = model.meshes[skinned];
        size_t meshNode = 0;
        while (std::find(model.nodes[meshNode].meshes.begin(), model.nodes[meshNode].meshes.end(), int32_t(skinned)) == model.nodes[meshNode].meshes.end())
            ++meshNode;
        for (double seconds : {0.15, 0.4, 0.65})
        {
            const std::vector<Matrix4x4f> global = GlobalMatrices(model, PoseModel(model, &model.animations[0], seconds));
            const std::vector<aiVector3D> expected = reference.Pose(seconds);
            ASSERT_EQ(expected.size(), mesh.positions.size());
            double largest = 0.0;
            size_t worst = 0;
            for (size_t v = 0; v < mesh.positions.size(); ++v)
            {
                Vector3f p(0, 0, 0);
                for (int k = 0; k < 4; ++k)
                {
                    const int32_t b = mesh.influences[v].bone[k];
                    if (b < 0)
                        continue;
                    const ModelBone& bone = mesh.bones[size_t(b)];
                    size_t node = meshNode;
                    for (size_t n = 0; n < model.nodes.size() && !bone.node.empty(); ++n)
                        if (model.nodes[n].name == bone.node)
                        {
                            node = n;
                            break;
                        }
                    p += (global[node] * bone.bindPose).MultiplyPoint3(mesh.positions[v]) * mesh.influences[v].weight[k];
                }
                const double d = Magnitude(p - Vector3f(expected[v].x, expected[v].y, expected[v].z));
                if (d > largest)
                    largest = d, worst = v;
            }
            EXPECT_LT(largest, 1e-4) << file << " at " << seconds << " s, vertex " << worst;
        }
    }
}
