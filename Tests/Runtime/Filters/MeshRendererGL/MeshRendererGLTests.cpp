// A mesh renderer on llvmpipe before any camera exists: a material pass and a hand-set view and
// projection, then MeshRenderer::Render draws a textured cube whose silhouette and face colours match
// a numpy projection of its corners and its texture; also a cube that released its vertices after the
// upload, under a non-uniform scale, drawn with the matrix its renderer gives.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstdio>
#include <cstring>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule}, EngineTestEnvironment::kWithMessageHandlers));

const char* const kTexturedShader = "Shader \"TexturedCube\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                    "SubShader { Pass { Cull Back ZTest LEqual ZWrite On Lighting Off\n"
                                    "SetTexture [_MainTex] { combine texture } } } }";

// A unit cube of 24 vertices, every face mapping the whole texture, wound so that (b - a) x (c - a)
// points out of the cube.
void FillCube(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> triangles;
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& n : axes)
    {
        const Vector3f u = std::fabs(n.y) > 0.5F ? Vector3f(0, 0, n.y) : Vector3f(-n.z, 0, n.x);
        const Vector3f v = Cross(n, u);
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            positions.push_back((n + u * c[0] + v * c[1]) * 0.5F);
            normals.push_back(n);
            uvs.push_back(Vector2f((c[0] + 1) * 0.5F, (c[1] + 1) * 0.5F));
        }
        const uint16_t face[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        triangles.insert(triangles.end(), face, face + 6);
    }
    mesh.SetVertices(positions.data(), int(positions.size()));
    mesh.SetNormals(normals.data(), int(normals.size()));
    mesh.SetUv(0, uvs.data(), int(uvs.size()));
    mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
}

template<class T>
void Append(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

// Runs the projection script on the input and returns what it printed.
std::vector<uint8_t> Project(const std::vector<uint8_t>& input)
{
    return RunPythonScript(std::string(NERIN_RENDERER_GL_TEST_SCRIPTS) + "/cube_projection.py", "", input);
}

class MeshRendererGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
    }
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectHighLevel(m_GameObject, true);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        GLDeviceTest::TearDown();
    }

    Nerin::GameObject* m_GameObject = nullptr;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(MeshRendererGLTest, ATexturedCubeShowsItsProjectedSilhouetteAndFaces)
{
    const struct
    {
        const char* what;
        Vector3f scale;
        bool readable;
    } cases[] = {
        {"a readable cube", Vector3f(1, 1, 1), true},
        // Nothing on the CPU to copy scaled: the whole scale is in the renderer's world matrix.
        {"a cube without CPU vertices, scaled non-uniformly", Vector3f(1.3F, 0.6F, 1.0F), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(kTexturedShader);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Assets.push_back(shader);
        ASSERT_TRUE(shader->IsSupported());

        // Bottom row red, green; top row blue, white.
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Assets.push_back(texture);
        ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->Apply(false, false);
        Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);

        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Assets.push_back(mesh);
        FillCube(*mesh);
        // What the projection needs, read before a mesh that is not readable lets its vertices go.
        std::vector<Vector3f> positions(size_t(mesh->GetVertexCount()));
        std::vector<Vector2f> uvs(positions.size());
        mesh->ExtractVertexArray(positions.data());
        mesh->ExtractUvArray(0, uvs.data());
        MeshIndexList triangles;
        mesh->GetTriangles(triangles, 0);
        if (!c.readable)
        {
            mesh->SetIsReadable(false);
            mesh->AwakeFromLoad(kDidLoadFromDisk);
            ASSERT_TRUE(mesh->HasReleasedVertexCopy());
        }
        m_GameObject = CreateGameObject("Cube", "MeshFilter", "MeshRenderer", nullptr);
        ASSERT_NE(nullptr, m_GameObject);
        static_cast<MeshFilter*>(m_GameObject->QueryComponentImplementation(ClassID(MeshFilter)))->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(m_GameObject->QueryComponentImplementation(ClassID(MeshRenderer)));
        Transform& transform = *m_GameObject->QueryTransform();
        transform.SetRotation(EulerToQuaternion(Vector3f(0.35F, 0.6F, 0.0F)));
        transform.SetLocalScale(c.scale);
        const Matrix4x4f world = transform.GetLocalToWorldMatrix();

        // An eye at z = -3 looking along +z at the cube, set up as a camera's world-to-camera matrix is: the
        // eye's inverse placement, then z flipped, since camera space looks down -z.
        Matrix4x4f view, projection, flip, placement;
        placement.SetTranslate(Vector3f(0, 0, 3));
        flip.SetScale(Vector3f(1, 1, -1));
        view = flip * placement;
        projection.SetPerspective(50.0F, 1.0F, 0.5F, 10.0F);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view.GetPtr());
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearAll, black, 1.0F, 0);

        const ChannelAssigns* channels = material->SetPass(0);
        ASSERT_NE(nullptr, channels);
        const TransformInfo& drawn = renderer.GetTransformInfo();
        SetupObjectMatrix(drawn.worldMatrix, drawn.transformType);
        renderer.Render(0, *channels);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

        std::vector<uint8_t> input;
        Append(input, world.GetPtr(), 16);
        Append(input, view.GetPtr(), 16);
        Append(input, projection.GetPtr(), 16);
        const int32_t vertexCount = int32_t(positions.size());
        Append(input, &vertexCount, 1);
        Append(input, positions.data(), positions.size());
        Append(input, uvs.data(), uvs.size());
        std::vector<uint16_t> indices(triangles.begin(), triangles.end());
        const int32_t indexCount = int32_t(indices.size());
        Append(input, &indexCount, 1);
        Append(input, indices.data(), indices.size());
        Append(input, texels, 16);
        const std::vector<uint8_t> expected = Project(input);
        const size_t maskBytes = size_t(gltest::kSize) * gltest::kSize;
        ASSERT_GE(expected.size(), maskBytes + 4);

        std::vector<uint8_t> pixels(maskBytes * 4);
        glReadPixels(0, 0, gltest::kSize, gltest::kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int wrongInside = 0, wrongOutside = 0, inside = 0;
        for (size_t p = 0; p < maskBytes; ++p)
        {
            const bool covered = pixels[4 * p + 3] != 0 || pixels[4 * p] != 0 || pixels[4 * p + 1] != 0 || pixels[4 * p + 2] != 0;
            if (expected[p] == 1)
            {
                ++inside;
                wrongInside += covered ? 0 : 1;
            }
            else if (expected[p] == 0)
                wrongOutside += covered ? 1 : 0;
        }
        EXPECT_GT(inside, 200) << "the cube covers a good part of the target";
        EXPECT_EQ(0, wrongInside);
        EXPECT_EQ(0, wrongOutside);

        int32_t samples = 0;
        std::memcpy(&samples, &expected[maskBytes], 4);
        EXPECT_EQ(6, samples) << "three faces, two triangles each, face the eye";
        ASSERT_EQ(expected.size(), maskBytes + 4 + size_t(samples) * 12);
        for (int32_t s = 0; s < samples; ++s)
        {
            const uint8_t* sample = &expected[maskBytes + 4 + size_t(s) * 12];
            int32_t x = 0, y = 0;
            std::memcpy(&x, sample, 4);
            std::memcpy(&y, sample + 4, 4);
            const gltest::Pixel seen = gltest::ReadPixel(x, y);
            SCOPED_TRACE("sample at " + std::to_string(x) + ", " + std::to_string(y) + " expects " + std::to_string(sample[8]) + " " +
                         std::to_string(sample[9]) + " " + std::to_string(sample[10]) + ", drawn " + std::to_string(seen.r) + " " +
                         std::to_string(seen.g) + " " + std::to_string(seen.b));
            gltest::ExpectPixel(x, y, {int(sample[8]), int(sample[9]), int(sample[10]), int(sample[11])}, 0);
        }
        DestroyObjectHighLevel(m_GameObject, true);
        m_GameObject = nullptr;
    }
}
