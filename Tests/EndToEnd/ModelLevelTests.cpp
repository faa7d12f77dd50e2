// Levels of real models (the package assimp-testmodels) written by the data-folder writer and played by
// the release player in batch mode. Every model of its glTF 2.0, COLLADA, FBX and OBJ folders that Assimp
// imports goes into one level; the player loads it without an error, and each mesh it holds has the
// vertex, triangle and bone counts and the bounds that the test reads from the file with Assimp itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Tools/SerializedFileWriter/Models/AssimpReference.h"

namespace fs = std::filesystem;

namespace
{
const char* const kModelFolders[] = {"glTF2", "Collada", "FBX", "OBJ"};
const char* const kModelExtensions[] = {".gltf", ".glb", ".dae", ".zae", ".fbx", ".obj"};

// One mesh as the player should hold it: a node's meshes together.
struct ExpectedMesh
{
    size_t vertices = 0;
    size_t triangles = 0;
    size_t bones = 0;
    float low[3] = {1e30F, 1e30F, 1e30F};
    float high[3] = {-1e30F, -1e30F, -1e30F};
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The file's scale to metres: FBX files say how many centimetres their unit is.
float UnitScale(const aiScene& scene)
{
    if (scene.mMetaData != nullptr)
        for (unsigned i = 0; i < scene.mMetaData->mNumProperties; ++i)
            if (std::string(scene.mMetaData->mKeys[i].C_Str()) == "UnitScaleFactor")
            {
                const aiMetadataEntry& entry = scene.mMetaData->mValues[i];
                if (entry.mType == AI_DOUBLE)
                    return float(*static_cast<const double*>(entry.mData) / 100.0);
                if (entry.mType == AI_FLOAT)
                    return *static_cast<const float*>(entry.mData) / 100.0F;
            }
    return 1.0F;
}

// The meshes of the file as the test reads it: Assimp's triangles and welded vertices in the file's
// own right-handed frame, mirrored in z and scaled to metres here; one mesh per node with triangles.
// False when Assimp does not import the file; `nonFinite` when a position is no finite number, which the
// writer refuses.
bool ExpectedMeshes(const std::string& path, std::vector<ExpectedMesh>& out, bool& nonFinite)
{
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (scene == nullptr)
        return false;
    const float scale = UnitScale(*scene);
    scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                                         aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure);
    if (scene == nullptr)
        return false;
    std::vector<const aiNode*> nodes = {scene->mRootNode};
    for (size_t n = 0; n < nodes.size(); ++n)
        for (unsigned c = 0; c < nodes[n]->mNumChildren; ++c)
            nodes.push_back(nodes[n]->mChildren[c]);
    for (const aiNode* node : nodes)
    {
        ExpectedMesh mesh;
        std::set<std::string> bones;
        bool skinned = false, unweighted = false;
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
            skinned = skinned || scene->mMeshes[node->mMeshes[i]]->mNumBones > 0;
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
        {
            const aiMesh& source = *scene->mMeshes[node->mMeshes[i]];
            if ((source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0)
                continue;
            mesh.vertices += source.mNumVertices;
            for (unsigned f = 0; f < source.mNumFaces; ++f)
                mesh.triangles += source.mFaces[f].mNumIndices == 3;
            std::vector<bool> weighted(source.mNumVertices, false);
            for (unsigned b = 0; b < source.mNumBones; ++b)
            {
                bones.insert(source.mBones[b]->mName.C_Str() + std::string("|") + std::to_string(b));
                for (unsigned w = 0; w < source.mBones[b]->mNumWeights; ++w)
                    if (source.mBones[b]->mWeights[w].mWeight > 0.0F && source.mBones[b]->mWeights[w].mVertexId < source.mNumVertices)
                        weighted[source.mBones[b]->mWeights[w].mVertexId] = true;
            }
            unweighted = unweighted || (skinned && std::find(weighted.begin(), weighted.end(), false) != weighted.end());
            for (unsigned v = 0; v < source.mNumVertices; ++v)
            {
                if (!std::isfinite(source.mVertices[v].x) || !std::isfinite(source.mVertices[v].y) || !std::isfinite(source.mVertices[v].z))
                    nonFinite = true;
                const float p[3] = {source.mVertices[v].x * scale, source.mVertices[v].y * scale, -source.mVertices[v].z * scale};
                for (int a = 0; a < 3; ++a)
                {
                    mesh.low[a] = std::min(mesh.low[a], p[a]);
                    mesh.high[a] = std::max(mesh.high[a], p[a]);
                }
            }
        }
        // A bone a file names twice with one binding is one bone; a vertex no bone moves gets one more.
        std::set<std::string> named;
        for (const std::string& bone : bones)
            named.insert(bone.substr(0, bone.rfind('|')));
        mesh.bones = named.size() + (unweighted ? 1 : 0);
        if (mesh.triangles > 0 || mesh.vertices > 0)
            out.push_back(mesh);
    }
    return true;
}

struct CensusMesh
{
    size_t vertices, triangles, bones;
    float bounds[6];
};

std::string Describe(size_t vertices, size_t triangles, size_t bones)
{
    return std::to_string(vertices) + " vertices, " + std::to_string(triangles) + " triangles, " + std::to_string(bones) + " bones";
}
} // namespace

TEST(ModelLevel, EveryTestModelAssimpImportsLoadsWithItsMeshesCountsAndBounds)
{
    std::vector<std::string> models;
    for (const char* folder : kModelFolders)
        for (const auto& entry : fs::recursive_directory_iterator(std::string("/usr/share/assimp/models/") + folder))
            if (entry.is_regular_file() && std::find(std::begin(kModelExtensions), std::end(kModelExtensions), Lower(entry.path().extension().string())) !=
                                               std::end(kModelExtensions))
                models.push_back(entry.path().string());
    std::sort(models.begin(), models.end());
    std::string level = "gameobject Census\n  script EndToEndScripts.dll ModelCensus\n";
    std::map<std::string, std::vector<ExpectedMesh>> expected;
    std::map<std::string, std::string> fileOf;
    std::vector<std::string> refused;
    for (const std::string& model : models)
    {
        std::vector<ExpectedMesh> meshes;
        bool nonFinite = false;
        if (!ExpectedMeshes(model, meshes, nonFinite))
            continue;
        if (nonFinite)
        {
            refused.push_back(model);
            continue;
        }
        const std::string name = "Model" + std::to_string(expected.size() + 1);
        expected[name] = meshes;
        fileOf[name] = model;
        level += "gameobject " + name + "\n  model " + model + "\n";
    }
    // The package holds about a hundred models Assimp reads in these folders.
    ASSERT_GE(expected.size(), 80u);

    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/models.scene";
    WriteTextFile(scene, level);
    const std::string log = PlayBatchLevel(sandbox, scene);
    ASSERT_NE(std::string::npos, log.find("census done")) << log;
    std::istringstream logLines(log);
    for (std::string text; std::getline(logLines, text);)
        // The census names the file's nodes, and the device's extensions list is no fault.
        if (text.compare(0, 7, "census ") != 0 && text.find("Extensions:") == std::string::npos)
            for (const char* fault : {"rror", "damaged", "refused", "xception", "not valid"})
                EXPECT_EQ(std::string::npos, text.find(fault)) << text;

    // A file whose positions are not all finite numbers is refused, with the file and the reason.
    ASSERT_FALSE(refused.empty());
    for (const std::string& model : refused)
    {
        WriteTextFile(scene, "gameobject Refused\n  model " + model + "\n");
        std::string output;
        EXPECT_FALSE(sandbox.WriteDataFolder("Refused", {"mainData=standard", "--scene", "mainData=" + scene}, &output)) << model;
        EXPECT_NE(std::string::npos, output.find("line 2: the model " + model + " cannot be read: the mesh")) << output;
        EXPECT_NE(std::string::npos, output.find("is not a finite number")) << output;
    }

    std::map<std::string, std::vector<CensusMesh>> census;
    const std::regex line("census (\\S+) \\| .* \\| (static|skinned) vertices (\\d+) triangles (\\d+) bones (\\d+) submeshes \\d+ bounds (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)");
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);)
    {
        std::smatch match;
        if (!std::regex_search(text, match, line))
            continue;
        CensusMesh mesh{std::stoul(match[3]), std::stoul(match[4]), std::stoul(match[5]), {}};
        for (int i = 0; i < 6; ++i)
            mesh.bounds[i] = std::stof(match[6 + i]);
        census[match[1]].push_back(mesh);
    }
    for (const auto& [name, meshes] : expected)
    {
        const std::string& file = fileOf[name];
        std::vector<CensusMesh>& loaded = census[name];
        ASSERT_EQ(meshes.size(), loaded.size()) << file;
        // Matched by counts, then bounds: the census lists meshes in no set order.
        std::vector<bool> used(loaded.size(), false);
        for (const ExpectedMesh& mesh : meshes)
        {
            bool found = false;
            for (size_t i = 0; i < loaded.size() && !found; ++i)
            {
                const CensusMesh& candidate = loaded[i];
                if (used[i] || candidate.vertices != mesh.vertices || candidate.triangles != mesh.triangles || candidate.bones != mesh.bones)
                    continue;
                bool same = true;
                for (int a = 0; a < 3; ++a)
                {
                    const float tolerance = 1e-4F * std::max(1.0F, mesh.high[a] - mesh.low[a]);
                    same = same && std::fabs(candidate.bounds[a] - mesh.low[a]) <= tolerance && std::fabs(candidate.bounds[3 + a] - mesh.high[a]) <= tolerance;
                }
                if (same)
                    found = used[i] = true;
            }
            EXPECT_TRUE(found) << file << ": no mesh of " << Describe(mesh.vertices, mesh.triangles, mesh.bones) << " within (" << mesh.low[0] << " "
                               << mesh.low[1] << " " << mesh.low[2] << ") (" << mesh.high[0] << " " << mesh.high[1] << " " << mesh.high[2] << ")";
        }
    }
}

namespace
{
// The player's logged poses ("pose <time> <vertex> x y z") against the file's; the largest distance.
double LargestPoseError(const std::string& log, const ReferenceModel& reference, int& moments, size_t& vertices)
{
    std::map<std::string, std::vector<aiVector3D>> byTime;
    double largest = 0.0;
    moments = 0;
    vertices = 0;
    const std::regex line("pose (\\S+) (\\d+) (\\S+) (\\S+) (\\S+)");
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);)
    {
        std::smatch match;
        if (!std::regex_search(text, match, line))
            continue;
        std::vector<aiVector3D>& pose = byTime[match[1]];
        if (pose.empty())
        {
            pose = reference.Pose(std::stod(match[1]));
            ++moments;
        }
        const size_t v = std::stoul(match[2]);
        if (v >= pose.size())
            return 1e30;
        const aiVector3D d = pose[v] - aiVector3D(std::stof(match[3]), std::stof(match[4]), std::stof(match[5]));
        largest = std::max(largest, double(d.Length()));
        ++vertices;
    }
    return largest;
}
} // namespace

// Characters of a glTF and an FBX file playing their take through the legacy Animation and through an
// Animator: at three moments of the take the skinned vertices stand where the file's keys put them.
TEST(ModelLevel, SkinnedAndMorphedModelsPlayTheirTakeAtTheFilesPose)
{
    const struct
    {
        const char* file;
        const char* options;
    } cases[] = {
        {"glTF2/simple_skin/simple_skin.gltf", ""},
        {"glTF2/simple_skin/simple_skin.gltf", "animator"},
        {"FBX/huesitos.fbx", ""},
        {"FBX/huesitos.fbx", "animator"},
        {"FBX/animation_with_skeleton.fbx", ""},
        {"FBX/animation_with_skeleton.fbx", "animator"},
    };
    for (const auto& c : cases)
    {
        const std::string path = std::string("/usr/share/assimp/models/") + c.file;
        ReferenceModel reference(path);
        ASSERT_NE(nullptr, reference.scene) << c.file;
        ASSERT_GT(reference.scene->mNumAnimations, 0u) << c.file;
        PlayerSandbox sandbox;
        const std::string scene = sandbox.Root() + "/pose.scene";
        WriteTextFile(scene, std::string("gameobject Character\n  model ") + path + " " + c.options +
                                 "\n  script EndToEndScripts.dll SkinnedPose\n");
        const std::string log = PlayBatchLevel(sandbox, scene);
        ASSERT_NE(std::string::npos, log.find("pose done")) << c.file << " " << c.options << "\n" << log;
        int moments = 0;
        size_t vertices = 0;
        const double error = LargestPoseError(log, reference, moments, vertices);
        EXPECT_EQ(3, moments) << c.file << " " << c.options;
        EXPECT_GT(vertices, 20u) << c.file << " " << c.options;
        EXPECT_LT(error, 1e-3) << c.file << " " << c.options;
    }
}

// A cube's morph targets through the legacy Animation: the take drives the renderer's blend-shape
// weights, which grow its bounds (the player's skinning leaves a mesh's vertices to its bones) by each
// shape's offsets as the file's weights at three moments give them.
TEST(ModelLevel, AMorphTargetTakeDrivesTheBlendShapeWeights)
{
    const std::string path = "/usr/share/assimp/models/glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";
    ReferenceModel reference(path);
    ASSERT_NE(nullptr, reference.scene);
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/morph.scene";
    WriteTextFile(scene, "gameobject Cube\n  model " + path + "\n  script EndToEndScripts.dll SkinnedPose\n");
    const std::string log = PlayBatchLevel(sandbox, scene);
    ASSERT_NE(std::string::npos, log.find("pose done")) << log;
    const std::regex line("bounds (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)");
    std::istringstream lines(log);
    int moments = 0;
    std::set<double> weightsSeen;
    for (std::string text; std::getline(lines, text);)
    {
        std::smatch match;
        if (!std::regex_search(text, match, line))
            continue;
        ++moments;
        const double seconds = std::stod(match[1]);
        aiVector3D low, high;
        reference.MorphBounds(seconds, low, high);
        const float expected[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(expected[i], std::stof(match[2 + i]), 1e-3) << "at " << seconds << " s, bound " << i << "\n" << text;
        weightsSeen.insert(std::round(reference.MorphWeights(seconds)[0] * 1000.0));
    }
    EXPECT_EQ(3, moments);
    // The weights differ between the moments: the take moves them.
    EXPECT_EQ(3u, weightsSeen.size());
}
