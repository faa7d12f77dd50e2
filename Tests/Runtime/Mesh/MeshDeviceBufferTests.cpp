// The mesh's shared device buffer on the recording device: when it uploads, which channels it lays out,
// the release of a non-readable mesh's CPU copies and the device reset.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
class MeshDeviceBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override
    {
        scope.reset();
        SetGfxDevice(nullptr);
    }

    // A square of two triangles with positions, normals and the first UV set.
    Mesh& MakeSquare()
    {
        Mesh& mesh = *scope->Make();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint16_t triangles[6] = {0, 2, 1, 0, 3, 2};
        mesh.SetVertices(positions, 4);
        mesh.SetNormals(normals, 4);
        mesh.SetUv(0, uvs, 4);
        mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        return mesh;
    }

    RecordingVBO& Buffer(Mesh& mesh) { return *static_cast<RecordingVBO*>(mesh.GetSharedVBOIfCreated()); }

    RecordingGfxDevice device;
    std::unique_ptr<MeshScope> scope = std::make_unique<MeshScope>();
};
} // namespace

TEST_F(MeshDeviceBufferTest, UploadsOnlyWhatChangedAndTheChannelSetOnlyGrows)
{
    Mesh& mesh = MakeSquare();
    device.ClearCalls();
    // Channels 0: the position alone.
    VBO* vbo = mesh.GetSharedVBO(0);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4", "VBO::UpdateIndexData 6"}), device.Calls());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex), mesh.GetChannelsInVBO());

    // Unchanged and asked for what it has: nothing is uploaded.
    device.ClearCalls();
    EXPECT_EQ(vbo, mesh.GetSharedVBO(kShaderChannelMaskVertex));
    EXPECT_TRUE(device.Calls().empty());

    // A new channel re-lays the vertices out, the indices stay.
    EXPECT_EQ(vbo, mesh.GetSharedVBO(kShaderChannelMaskNormal));
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4"}), device.Calls());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal), mesh.GetChannelsInVBO());

    // Asking for the position alone afterwards keeps the normals laid out.
    device.ClearCalls();
    mesh.GetSharedVBO(kShaderChannelMaskVertex);
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal), mesh.GetChannelsInVBO());

    // Changed vertices upload the vertices; changed indices the indices.
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    mesh.SetVertices(moved, 4);
    mesh.GetSharedVBO(kShaderChannelMaskVertex);
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4"}), device.Calls());
    device.ClearCalls();
    const uint16_t one[3] = {0, 2, 1};
    mesh.SetIndices(one, 3, 0, kPrimitiveTriangles);
    mesh.GetSharedVBO(kShaderChannelMaskVertex);
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateIndexData 3"}), device.Calls());
    EXPECT_EQ(uint32_t(1u << kPrimitiveTriangles), Buffer(mesh).lastIndexData.hasTopologies);
}

TEST_F(MeshDeviceBufferTest, AMeshWithoutIndicesHasNoBufferAndLosesTheOneItHad)
{
    Mesh& mesh = *scope->Make();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    EXPECT_EQ(nullptr, mesh.GetSharedVBO(0));

    const uint16_t triangle[3] = {0, 2, 1};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    ASSERT_NE(nullptr, mesh.GetSharedVBO(0));
    EXPECT_EQ(1, device.GetTotalVBOCount());
    mesh.SetIndices(triangle, 0, 0, kPrimitiveTriangles);
    EXPECT_EQ(nullptr, mesh.GetSharedVBO(0));
    EXPECT_EQ(0, device.GetTotalVBOCount());
}

TEST_F(MeshDeviceBufferTest, AskedColoursAreAddedWhiteAndUV1ReadsUV0)
{
    Mesh& mesh = MakeSquare();
    mesh.GetSharedVBO(kShaderChannelMaskColor | kShaderChannelMaskTexCoord1);
    const RecordingVBO& vbo = Buffer(mesh);

    // The colour channel is the mesh's own now, opaque white.
    EXPECT_NE(0u, mesh.GetAvailableChannels() & kShaderChannelMaskColor);
    std::vector<ColorRGBA32> colors(4);
    mesh.ExtractColorArray(colors.data());
    for (const ColorRGBA32& c : colors)
        EXPECT_EQ(0xFFFFFFFFu, c.GetPacked());

    // UV1 is laid out over UV0, in UV0's stream; the mesh itself has no UV1.
    EXPECT_EQ(0u, mesh.GetAvailableChannels() & kShaderChannelMaskTexCoord1);
    const ChannelInfo& uv0 = vbo.lastVertexData.channels[kShaderChannelTexCoord0];
    const ChannelInfo& uv1 = vbo.lastVertexData.channels[kShaderChannelTexCoord1];
    EXPECT_TRUE(uv1.IsValid());
    EXPECT_EQ(uv0.stream, uv1.stream);
    EXPECT_EQ(uv0.offset, uv1.offset);
    EXPECT_NE(0u, vbo.lastVertexData.streams[uv0.stream].channelMask & kShaderChannelMaskTexCoord1);

    // A mesh without UV0 gets no UV1 either.
    Mesh& bare = *scope->Make();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t triangle[3] = {0, 2, 1};
    bare.SetVertices(positions, 3);
    bare.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    bare.GetSharedVBO(kShaderChannelMaskTexCoord1);
    EXPECT_FALSE(Buffer(bare).lastVertexData.channels[kShaderChannelTexCoord1].IsValid());
}

TEST_F(MeshDeviceBufferTest, CopyToVBOFillsAForeignBufferAndLeavesTheSharedOneAlone)
{
    Mesh& mesh = MakeSquare();
    RecordingVBO foreign(device);
    device.ClearCalls();
    EXPECT_TRUE(mesh.CopyToVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal, foreign));
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4", "VBO::UpdateIndexData 6"}), device.Calls());
    EXPECT_EQ(nullptr, mesh.GetSharedVBOIfCreated());
    EXPECT_EQ(mesh.GetVertexData().GetDataPtr(), foreign.lastVertexData.buffer);

    Mesh& empty = *scope->Make();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    empty.SetVertices(positions, 3);
    RecordingVBO untouched(device);
    device.ClearCalls();
    EXPECT_FALSE(empty.CopyToVBO(kShaderChannelMaskVertex, untouched));
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(0, untouched.vertexUpdates);
}

TEST_F(MeshDeviceBufferTest, DynamicBatchingSizeIsAtMost300VerticesPerSubmesh)
{
    Mesh& mesh = *scope->Make();
    std::vector<Vector3f> positions(602, Vector3f(0, 0, 0));
    mesh.SetVertices(positions.data(), int(positions.size()));
    mesh.SetSubMeshCount(2);
    std::vector<uint32_t> first, second;
    for (uint32_t i = 0; i < 300; ++i)
        first.push_back(i);
    for (uint32_t i = 300; i < 601; ++i)
        second.push_back(i);
    first.resize(300 / 3 * 3);
    mesh.SetIndicesComplex(first.data(), int(first.size()), 0, kPrimitiveTriangles, 0);
    EXPECT_TRUE(mesh.IsSuitableSizeForDynamicBatching());
    // 301 vertices in the second submesh (as a strip, to use all of them).
    mesh.SetIndicesComplex(second.data(), int(second.size()), 1, kPrimitiveTriangleStripDeprecated, 0);
    EXPECT_EQ(301u, mesh.GetSubMeshFast(1).vertexCount);
    EXPECT_FALSE(mesh.IsSuitableSizeForDynamicBatching());
}

TEST_F(MeshDeviceBufferTest, ADeviceResetRebuildsTheBufferAtTheNextRequest)
{
    Mesh& mesh = MakeSquare();
    mesh.GetSharedVBO(kShaderChannelMaskNormal);
    mesh.UnloadVBOFromGfxDevice();
    EXPECT_EQ(nullptr, mesh.GetSharedVBOIfCreated());
    EXPECT_EQ(0, device.GetTotalVBOCount());
    mesh.ReloadVBOToGfxDevice();
    device.ClearCalls();
    ASSERT_NE(nullptr, mesh.GetSharedVBO(kShaderChannelMaskVertex));
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4", "VBO::UpdateIndexData 6"}), device.Calls());
    // The reset forgot the channels laid out before it.
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex), mesh.GetChannelsInVBO());
}

TEST_F(MeshDeviceBufferTest, ABufferHiddenFromTheStatisticsIsNotCounted)
{
    Mesh& shown = MakeSquare();
    Mesh& hidden = MakeSquare();
    hidden.SetHideFromRuntimeStats(true);
    shown.GetSharedVBO(0);
    hidden.GetSharedVBO(0);
    EXPECT_EQ(1, device.GetTotalVBOCount());
    EXPECT_EQ(shown.GetSharedVBOIfCreated()->GetRuntimeMemorySize(), device.GetTotalVBOBytes());
}

// ---------------------------------------------------------------------------------------------------------
// Non-readable meshes: the CPU copies go after the first upload, the buffer keeps drawing.

namespace
{
// A non-readable square stored in a file and loaded from it (awakening uploads and releases).
class StoredMeshTest : public MeshDeviceBufferTest
{
protected:
    void SetUp() override
    {
        MeshDeviceBufferTest::SetUp();
        InitPathNamePersistentManager();
        m_Folder = std::make_unique<TestFolder>("nerin-stored-meshes");
        folder = m_Folder->Folder();
    }
    void TearDown() override
    {
        scope.reset();
        CleanupPersistentManager();
        m_Folder.reset();
        MeshDeviceBufferTest::TearDown();
    }

    // Each load writes a file of its own.
    Mesh* Load(bool keepVertices, bool keepIndices)
    {
        const std::string path = (folder / ("mesh" + std::to_string(++files))).string();
        {
            // Written without a device: the square keeps its data until it is read back.
            SetGfxDevice(nullptr);
            MeshScope writing;
            Mesh& source = *writing.Make();
            const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            const uint16_t triangles[6] = {0, 2, 1, 0, 3, 2};
            source.SetVertices(positions, 4);
            source.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
            source.SetIsReadable(false);
            source.SetKeepVertices(keepVertices);
            source.SetKeepIndices(keepIndices);
            SerializedFileBuilder builder(path);
            builder.AddObject(source, 1);
            EXPECT_TRUE(builder.WriteToFile(path, SerializedFileWriteOptions()));
            SetGfxDevice(&device);
        }
        device.ClearCalls();
        Mesh* mesh = PPtr<Mesh>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
        if (mesh != nullptr)
            scope->Track(mesh);
        return mesh;
    }

    std::unique_ptr<TestFolder> m_Folder;
    std::filesystem::path folder;
    int files = 0;
};
} // namespace

TEST_F(StoredMeshTest, AwakeningUploadsWithWhiteColoursThenReleasesTheCopies)
{
    Mesh* mesh = Load(false, false);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4", "VBO::UpdateIndexData 6"}), device.Calls());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskColor), Buffer(*mesh).GetLastVertexChannels());
    EXPECT_TRUE(mesh->HasReleasedVertexCopy());
    EXPECT_TRUE(mesh->HasReleasedIndexCopy());
    // Counts, submeshes and bounds stay.
    EXPECT_EQ(4, mesh->GetVertexCount());
    EXPECT_EQ(6u, mesh->GetSubMeshFast(0).indexCount);
    EXPECT_FLOAT_EQ(0.5F, mesh->GetBounds().GetExtent().x);
}

TEST_F(StoredMeshTest, AReleasedVertexCopyKeepsTheLayoutWhenAPassAsksForMore)
{
    Mesh* mesh = Load(false, false);
    ASSERT_NE(nullptr, mesh);
    VBO* vbo = mesh->GetSharedVBOIfCreated();
    device.ClearCalls();
    // Normals were never uploaded and cannot be now: the buffer keeps what it holds, unbound normals.
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal));
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskColor), mesh->GetChannelsInVBO());
    EXPECT_NE(nullptr, Buffer(*mesh).lastVertexData.buffer) << "the last upload carried data";
}

TEST_F(StoredMeshTest, KeptVerticesWithReleasedIndicesKeepTheBuffer)
{
    Mesh* mesh = Load(true, false);
    ASSERT_NE(nullptr, mesh);
    EXPECT_FALSE(mesh->HasReleasedVertexCopy());
    EXPECT_TRUE(mesh->HasReleasedIndexCopy());
    VBO* vbo = mesh->GetSharedVBOIfCreated();
    ASSERT_NE(nullptr, vbo);
    // Kept vertices, no colour added; a request for normals must not drop the buffer for want of indices.
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex), mesh->GetChannelsInVBO());
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal));
    EXPECT_EQ(1, device.GetTotalVBOCount());

    // Colour comes from the kept vertices: the vertices are laid out again, the indices stay as uploaded.
    device.ClearCalls();
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kShaderChannelMaskColor));
    EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4"}), device.Calls());
    EXPECT_NE(0u, mesh->GetChannelsInVBO() & kShaderChannelMaskColor);
    EXPECT_NE(nullptr, Buffer(*mesh).lastVertexData.buffer);
}

TEST_F(StoredMeshTest, AfterADeviceResetAReleasedMeshIsReadAgainFromItsFile)
{
    for (bool keepVertices : {false, true})
    {
        SCOPED_TRACE(keepVertices ? "vertices kept" : "nothing kept");
        Mesh* mesh = Load(keepVertices, false);
        ASSERT_NE(nullptr, mesh);
        const int buffers = device.GetTotalVBOCount();
        mesh->UnloadVBOFromGfxDevice();
        EXPECT_EQ(buffers - 1, device.GetTotalVBOCount());
        device.ClearCalls();
        mesh->ReloadVBOToGfxDevice();
        // Read again and awakened: uploaded and released once more.
        EXPECT_EQ((std::vector<std::string>{"VBO::UpdateVertexData 4", "VBO::UpdateIndexData 6"}), device.Calls());
        ASSERT_NE(nullptr, mesh->GetSharedVBOIfCreated());
        EXPECT_EQ(6u, Buffer(*mesh).lastIndexData.count);
        EXPECT_EQ(mesh->GetSharedVBOIfCreated(), mesh->GetSharedVBO(kShaderChannelMaskVertex));
    }
}
