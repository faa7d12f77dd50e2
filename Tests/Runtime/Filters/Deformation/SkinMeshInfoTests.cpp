// The skinning records and the nine deformation loops against a numpy skinning of the same records, the
// record's edge cases, and the device's batch on several workers against one thread.

#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Filters/Deformation/SkinningTestSupport.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// A hot stream of position, normal and tangent (40 bytes) and 4 bytes of extra data after them.
const int kStride = 44;
const int kNormalOffset = 12;
const int kTangentOffset = 24;
const int kExtraOffset = 40;
const uint8_t kUnwritten = 0xCD;

// Source vertices, influences and poses of one record, filled from a seed.
struct SkinFixture
{
    int vertexCount = 0;
    int boneCount = 0;
    std::vector<uint8_t> source;
    std::vector<BoneInfluence> skin;
    std::vector<BoneInfluence2> skin2;
    std::vector<int32_t> skin1;
    std::vector<Matrix4x4f> poses;

    SkinFixture(int vertices, int bones, unsigned seed) : vertexCount(vertices), boneCount(bones)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
        source.resize(size_t(vertices) * kStride);
        for (int v = 0; v < vertices; ++v)
        {
            uint8_t* at = source.data() + size_t(v) * kStride;
            const float p[3] = {unit(random) * 3, unit(random) * 3, unit(random) * 3};
            const Vector3f n = Normalize(Vector3f(unit(random), unit(random), unit(random)));
            const Vector3f t = Normalize(Vector3f(unit(random), unit(random), unit(random)));
            const float tangent[4] = {t.x, t.y, t.z, v % 2 == 0 ? 1.0F : -1.0F};
            const uint32_t extra = 0xA5000000u + uint32_t(v);
            std::memcpy(at, p, 12);
            std::memcpy(at + kNormalOffset, &n, 12);
            std::memcpy(at + kTangentOffset, tangent, 16);
            std::memcpy(at + kExtraOffset, &extra, 4);
            BoneInfluence influence;
            float total = 0.0F;
            for (int k = 0; k < 4; ++k)
            {
                influence.boneIndex[k] = int32_t(random() % uint32_t(bones));
                influence.weight[k] = 0.1F + 0.9F * (unit(random) + 1.0F) * 0.5F;
                total += influence.weight[k];
            }
            for (float& w : influence.weight)
                w /= total;
            skin.push_back(influence);
            const float two = influence.weight[0] + influence.weight[1];
            skin2.push_back(BoneInfluence2{{influence.weight[0] / two, influence.weight[1] / two}, {influence.boneIndex[0], influence.boneIndex[1]}});
            skin1.push_back(influence.boneIndex[0]);
        }
        for (int b = 0; b < bones; ++b)
        {
            Matrix4x4f m;
            const Quaternionf q = NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), 1.0F));
            m.SetTRS(Vector3f(unit(random), unit(random), unit(random)), q, Vector3f(1.0F + 0.5F * unit(random), 0.8F, 1.3F));
            poses.push_back(m);
        }
    }

    // A record over `destination`, its poses a copy owned by the record.
    SkinMeshInfo Record(int bonesPerVertex, bool normals, bool tangents, std::vector<uint8_t>& destination) const
    {
        destination.assign(source.size(), kUnwritten);
        SkinMeshInfo info;
        info.bonesPerVertex = bonesPerVertex;
        info.compactSkin = bonesPerVertex == 1 ? static_cast<const void*>(skin1.data())
                           : bonesPerVertex == 2 ? static_cast<const void*>(skin2.data())
                                                 : static_cast<const void*>(skin.data());
        info.boneCount = boneCount;
        info.srcVertices = source.data();
        info.destVertices = destination.data();
        info.srcStride = info.destStride = kStride;
        info.normalOffset = kNormalOffset;
        info.tangentOffset = kTangentOffset;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = vertexCount;
        info.AllocatePose(boneCount);
        std::memcpy(info.cachedPose, poses.data(), sizeof(Matrix4x4f) * poses.size());
        return info;
    }

    std::vector<uint8_t> Reference(int bonesPerVertex, bool normals, bool tangents) const
    {
        std::vector<uint8_t> input;
        const int32_t header[8] = {bonesPerVertex, normals, tangents, vertexCount, kStride, kNormalOffset, kTangentOffset, boneCount};
        AppendBytes(input, header, 8);
        AppendBytes(input, poses.data(), poses.size());
        AppendBytes(input, skin.data(), skin.size());
        AppendBytes(input, source.data(), source.size());
        return RunSkinningScript("skinning_reference.py", "", input);
    }
};

float ReadFloat(const uint8_t* at)
{
    float f;
    std::memcpy(&f, at, 4);
    return f;
}
} // namespace

TEST(SkinMeshInfo, ARecordMadeWithoutValuesIsAllZero)
{
    alignas(SkinMeshInfo) uint8_t storage[sizeof(SkinMeshInfo)];
    std::memset(storage, 0xAB, sizeof(storage));
    SkinMeshInfo* info = new (storage) SkinMeshInfo();
    EXPECT_EQ(0, info->bonesPerVertex);
    EXPECT_EQ(nullptr, info->compactSkin);
    EXPECT_EQ(nullptr, info->cachedPose);
    EXPECT_EQ(nullptr, info->destVertices);
    EXPECT_FALSE(info->skinNormals || info->skinTangents || info->memExport);
    EXPECT_EQ(0, info->vertexCount + info->boneCount + info->blendshapeCount + info->copyDataSize);
    info->AllocatePose(3);
    ASSERT_NE(nullptr, info->cachedPose);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(info->cachedPose) % 64) << "pose arrays start on 64 bytes";
    info->ReleasePose();
}

// Each loop against numpy: positions to float rounding, normals and tangents within 0.2 % of unit length
// and of the exact direction, the tangent's w bit for bit, channels a loop does not skin left unwritten.
TEST(SkinMeshInfo, TheNineLoopsMatchANumpySkinning)
{
    const SkinFixture fixture(96, 7, 11);
    const struct
    {
        int bones;
        bool normals, tangents;
    } cases[] = {
        {1, true, true}, {2, true, true}, {4, true, true}, {1, true, false}, {2, true, false},
        {4, true, false}, {1, false, false}, {2, false, false}, {4, false, false},
        // Tangents without normals skin the positions only.
        {4, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bones << " bones, normals " << c.normals << ", tangents " << c.tangents);
        std::vector<uint8_t> destination;
        SkinMeshInfo info = fixture.Record(c.bones, c.normals, c.tangents, destination);
        DeformSkinnedMesh(info);
        info.ReleasePose();

        const bool skinsNormals = c.normals, skinsTangents = c.normals && c.tangents;
        const std::vector<uint8_t> expected = fixture.Reference(c.bones, skinsNormals, skinsTangents);
        const size_t n = size_t(fixture.vertexCount);
        ASSERT_EQ(n * 40, expected.size());
        const float* positions = reinterpret_cast<const float*>(expected.data());
        const float* normals = positions + 3 * n;
        const float* tangents = normals + 3 * n;
        int wrong = 0;
        for (size_t v = 0; v < n && wrong < 5; ++v)
        {
            const uint8_t* d = destination.data() + v * kStride;
            for (int k = 0; k < 3; ++k)
            {
                const float want = positions[3 * v + size_t(k)];
                if (std::fabs(ReadFloat(d + 4 * k) - want) > 4e-6F * std::max(1.0F, std::fabs(want)))
                    ++wrong, ADD_FAILURE() << "vertex " << v << " position " << k << ": " << ReadFloat(d + 4 * k) << " != " << want;
            }
            auto checkDirection = [&](const uint8_t* at, const float* want, const char* what) {
                const Vector3f got(ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8));
                const float length = Magnitude(got);
                if (std::fabs(length - 1.0F) > 0.002F)
                    ++wrong, ADD_FAILURE() << "vertex " << v << " " << what << " length " << length;
                for (int k = 0; k < 3; ++k)
                    if (std::fabs(ReadFloat(at + 4 * k) - want[k]) > 0.0025F)
                        ++wrong, ADD_FAILURE() << "vertex " << v << " " << what << " " << k << ": " << ReadFloat(at + 4 * k) << " != " << want[k];
            };
            if (skinsNormals)
                checkDirection(d + kNormalOffset, normals + 3 * v, "normal");
            else
                for (int b = 0; b < 12; ++b)
                    EXPECT_EQ(kUnwritten, d[kNormalOffset + b]) << "vertex " << v << ": the normal is not written";
            if (skinsTangents)
            {
                checkDirection(d + kTangentOffset, tangents + 4 * v, "tangent");
                EXPECT_EQ(0, std::memcmp(d + kTangentOffset + 12, fixture.source.data() + v * kStride + kTangentOffset + 12, 4))
                    << "vertex " << v << ": the handedness is copied bit for bit";
            }
            else
                for (int b = 0; b < 16; ++b)
                    EXPECT_EQ(kUnwritten, d[kTangentOffset + b]) << "vertex " << v << ": the tangent is not written";
            EXPECT_EQ(kUnwritten, d[kExtraOffset]) << "no extra data without copyDataSize";
        }
    }
}

// Records that deform nothing, copy, or copy extra words.
TEST(SkinMeshInfo, EdgeCasesOfTheRecord)
{
    const SkinFixture fixture(8, 3, 5);
    const struct
    {
        const char* what;
        int bones, vertexCount, boneCount, copySize;
        int expectedCopiedVertices; // vertices whose bytes equal the source exactly
        bool positionsWritten;
        int extraWords;             // words of extra data copied per skinned vertex
    } cases[] = {
        {"three bones per vertex write nothing", 3, 8, 3, 0, 0, false, 0},
        {"no vertices", 4, 0, 3, 0, 0, false, 0},
        {"a negative vertex count", 4, -2, 3, 0, 0, false, 0},
        {"no bones copies the source", 4, 8, 0, 0, 8, false, 0},
        {"no bones copies whatever the influence count", 3, 8, 0, 0, 8, false, 0},
        {"a copy size of 3 copies nothing", 4, 8, 3, 3, 0, true, 0},
        {"a copy size of 4 copies one word", 4, 8, 3, 4, 0, true, 1},
        {"a copy size of 8 copies two words", 4, 8, 3, 8, 0, true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> destination;
        SkinMeshInfo info = fixture.Record(c.bones, false, false, destination);
        info.vertexCount = c.vertexCount;
        info.boneCount = c.boneCount;
        info.copyDataOffset = 32;
        info.copyDataSize = c.copySize;
        DeformSkinnedMesh(info);
        info.ReleasePose();
        for (int v = 0; v < fixture.vertexCount; ++v)
        {
            const uint8_t* d = destination.data() + size_t(v) * kStride;
            const uint8_t* s = fixture.source.data() + size_t(v) * kStride;
            if (v < c.expectedCopiedVertices)
            {
                EXPECT_EQ(0, std::memcmp(d, s, kStride)) << "vertex " << v;
                continue;
            }
            EXPECT_EQ(c.positionsWritten, d[0] != kUnwritten || d[1] != kUnwritten || d[2] != kUnwritten) << "vertex " << v;
            for (int w = 0; w < 3; ++w)
            {
                const bool copied = w < c.extraWords;
                EXPECT_EQ(copied, std::memcmp(d + 32 + 4 * w, s + 32 + 4 * w, 4) == 0) << "vertex " << v << " word " << w;
            }
        }
    }
}

TEST(SkinMeshInfo, DirectionsOfZeroLengthStayZeroAndWeightsBlendTranslations)
{
    // Two translation-only poses; weights 0.25 and 0.75.
    Matrix4x4f poses[2];
    poses[0].SetTranslate(Vector3f(4, 0, 0));
    poses[1].SetTranslate(Vector3f(0, 8, 0));
    const BoneInfluence2 influence = {{0.25F, 0.75F}, {0, 1}};
    float source[10] = {1, 2, 3, 0, 0, 0, 0, 0, 0, -1};
    float destination[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    SkinMeshInfo info;
    info.bonesPerVertex = 2;
    info.compactSkin = &influence;
    info.boneCount = 2;
    info.srcVertices = source;
    info.destVertices = destination;
    info.srcStride = info.destStride = 40;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = info.skinTangents = true;
    info.vertexCount = 1;
    info.cachedPose = poses;
    DeformSkinnedMesh(info);
    EXPECT_FLOAT_EQ(1 + 0.25F * 4, destination[0]);
    EXPECT_FLOAT_EQ(2 + 0.75F * 8, destination[1]);
    EXPECT_FLOAT_EQ(3, destination[2]);
    for (int k = 3; k < 9; ++k)
        EXPECT_EQ(0.0F, destination[k]) << "component " << k;
    EXPECT_EQ(-1.0F, destination[9]);
}

// The device's batch runs each record as one job; with several workers the bytes equal one thread's.
TEST(SkinMeshInfo, TheDeviceBatchOnSeveralWorkersGivesTheBytesOfOneThread)
{
    const int kRecords = 24;
    std::vector<SkinFixture> fixtures;
    for (int r = 0; r < kRecords; ++r)
        fixtures.emplace_back(200 + 13 * r, 5 + r % 4, 100u + unsigned(r));
    std::vector<std::vector<uint8_t>> alone(kRecords), batched(kRecords);
    const int bonesFor[3] = {1, 2, 4};
    for (int r = 0; r < kRecords; ++r)
    {
        SkinMeshInfo info = fixtures[size_t(r)].Record(bonesFor[r % 3], r % 2 == 0, r % 4 == 0, alone[size_t(r)]);
        DeformSkinnedMesh(info);
        info.ReleasePose();
    }

    DestroyJobScheduler();
    CreateJobScheduler(4);
    ASSERT_NE(nullptr, GetJobScheduler());
    ASSERT_EQ(4, GetJobScheduler()->GetThreadCount());
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    device.BeginSkinning(kRecords);
    for (int r = 0; r < kRecords; ++r)
    {
        SkinMeshInfo info = fixtures[size_t(r)].Record(bonesFor[r % 3], r % 2 == 0, r % 4 == 0, batched[size_t(r)]);
        ASSERT_TRUE(device.SkinMesh(info, nullptr));
    }
    device.EndSkinning();
    SetGfxDevice(nullptr);
    DestroyJobScheduler();
    for (int r = 0; r < kRecords; ++r)
        EXPECT_EQ(alone[size_t(r)], batched[size_t(r)]) << "record " << r;
}
