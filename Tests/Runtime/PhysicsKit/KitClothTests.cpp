// The kit's cloth: the cloth mesh record refused when damaged, cloths refused without a soft-body scene,
// a live mesh or room in their receive buffers, the receive buffers filled at creation, a released mesh
// living on in its cloth, and a released shape dropping the cloth's attachments with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.softBodies = true;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        scene = kit->CreateScene(desc);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // The cooked record of a unit square of two triangles.
    std::vector<uint8_t> SquareRecord()
    {
        ClothMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.points = points;
        desc.triangles = triangles;
        desc.triangleStrideBytes = 6;
        desc.flags = kClothMesh16BitIndices;
        MemoryStream stream(nullptr, 0);
        EXPECT_TRUE(CookClothMesh(desc, stream));
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetWrittenSize());
    }
    ClothMeshHandle MeshFrom(std::vector<uint8_t> bytes)
    {
        MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
        return kit->CreateClothMesh(stream);
    }
    ClothDesc Desc(ClothMeshHandle mesh)
    {
        ClothDesc desc;
        desc.mesh = mesh;
        desc.meshData.positions = positions;
        desc.meshData.normals = normals;
        desc.meshData.maxVertices = 4;
        desc.meshData.numVerticesWritten = &written;
        desc.meshData.indices = indices;
        desc.meshData.maxIndices = 6;
        desc.meshData.numIndicesWritten = &writtenIndices;
        return desc;
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
    const Vector3f points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    Vector3f positions[4];
    Vector3f normals[4];
    uint16_t indices[6] = {};
    uint32_t written = 0, writtenIndices = 0;
};
} // namespace

TEST_F(KitClothTest, DamagedRecordsAreRefused)
{
    const std::vector<uint8_t> good = SquareRecord();
    EXPECT_TRUE(MeshFrom(good));
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // Tag, version, vertex count, triangle count, an index past the vertices, the end tag.
    const Case cases[] = {{"tag", 0, 0x4D52544E}, {"version", 4, 2}, {"vertices", 8, 0}, {"triangles", 12, 0x7FFFFFFF},
                          {"index", 16 + 48, 9}, {"end", good.size() - 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        if (std::string(c.name) == "index")
            std::memcpy(&bad[c.offset], &c.value, 2);
        else
            std::memcpy(&bad[c.offset], &c.value, 4);
        EXPECT_FALSE(MeshFrom(bad));
    }
    EXPECT_FALSE(MeshFrom(std::vector<uint8_t>(good.begin(), good.begin() + 20))) << "cut short";
    EXPECT_EQ(kit->GetClothMeshCount(), 1);
}

TEST_F(KitClothTest, CreationNeedsASoftBodySceneALiveMeshAndRoom)
{
    const ClothMeshHandle mesh = MeshFrom(SquareRecord());
    const SceneHandle rigidOnly = kit->CreateScene(SceneDesc());
    EXPECT_FALSE(kit->CreateCloth(rigidOnly, Desc(mesh)));
    EXPECT_FALSE(kit->CreateCloth(scene, Desc(ClothMeshHandle{})));
    ClothDesc small = Desc(mesh);
    small.meshData.maxIndices = 3;
    EXPECT_FALSE(kit->CreateCloth(scene, small));
    EXPECT_EQ(kit->GetClothCount(scene), 0);

    const ClothHandle cloth = kit->CreateCloth(scene, Desc(mesh));
    ASSERT_TRUE(cloth);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(writtenIndices, 6u);
    EXPECT_EQ(positions[3], Vector3f(1.0F, 0.0F, 1.0F));
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), std::vector<uint16_t>(triangles, triangles + 6));
    EXPECT_EQ(kit->GetClothParticleCount(scene), 4);

    // The mesh lives on in its cloth.
    kit->ReleaseClothMesh(mesh);
    kit->Simulate(scene, 0.02F);
    EXPECT_LT(positions[0].y, 0.0F);
    kit->ReleaseCloth(cloth);
    EXPECT_FALSE(kit->GetClothFlags(cloth)) << "a released cloth's handle is stale";
}

TEST_F(KitClothTest, AReleasedShapeTakesItsAttachmentsAlong)
{
    const ClothHandle cloth = kit->CreateCloth(scene, Desc(MeshFrom(SquareRecord())));
    ActorDesc actorDesc;
    const ActorHandle bar = kit->CreateActor(scene, actorDesc);
    ShapeDesc shapeDesc;
    shapeDesc.halfExtents = Vector3f(2.0F, 0.05F, 0.05F);
    const ShapeHandle shape = kit->CreateShape(bar, shapeDesc);
    kit->AttachClothToShape(cloth, shape, kClothAttachmentTwoWay);
    EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 2);
    kit->ReleaseActor(bar);
    EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 0);
    kit->Simulate(scene, 0.02F);
    EXPECT_LT(positions[0].y, 0.0F) << "nothing holds it any more";
}

namespace
{
// A 1 m sheet of 5 x 5 particles in the XZ plane, held along z = 0 by a static bar and along z = 1 by a
// kinematic bar that is then dragged 3 m away along z in a second; the receive buffers have room for twice
// the particles.
class KitClothTearTest : public KitClothTest
{
protected:
    static constexpr int kSide = 5;
    ClothHandle Sheet(uint32_t flags, float tearFactor, uint32_t farAttachment = 0, float attachmentTearFactor = 1.5F)
    {
        std::vector<Vector3f> points;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                points.emplace_back(float(x) / float(kSide - 1), 0.0F, float(z) / float(kSide - 1));
        std::vector<uint16_t> faces;
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide), d = uint16_t(c + 1);
                faces.insert(faces.end(), {a, c, b, b, c, d});
            }
        ClothMeshDesc mesh;
        mesh.numVertices = uint32_t(points.size());
        mesh.numTriangles = uint32_t(faces.size() / 3);
        mesh.points = points.data();
        mesh.triangles = faces.data();
        mesh.triangleStrideBytes = 6;
        mesh.flags = kClothMesh16BitIndices | kClothMeshTearable;
        MemoryStream stream(nullptr, 0);
        EXPECT_TRUE(CookClothMesh(mesh, stream));
        ClothDesc desc;
        desc.mesh = kit->CreateClothMesh(stream);
        meshTriangles.clear();
        for (size_t i = 0; i + 2 < faces.size(); i += 3)
            meshTriangles.push_back(SortedTriangle(faces[i], faces[i + 1], faces[i + 2]));
        desc.meshData.positions = sheetPositions;
        desc.meshData.normals = sheetNormals;
        desc.meshData.maxVertices = 2 * kSide * kSide;
        desc.meshData.numVerticesWritten = &written;
        desc.meshData.indices = sheetIndices;
        desc.meshData.maxIndices = uint32_t(faces.size());
        desc.meshData.numIndicesWritten = &writtenIndices;
        desc.meshData.parentIndices = parents;
        desc.meshData.maxParentIndices = 2 * kSide * kSide;
        desc.meshData.numParentIndicesWritten = &writtenParents;
        desc.flags = kClothGravity | flags;
        desc.tearFactor = tearFactor;
        desc.attachmentTearFactor = attachmentTearFactor;
        const ClothHandle cloth = kit->CreateCloth(scene, desc);
        ShapeDesc bar;
        bar.halfExtents = Vector3f(0.6F, 0.05F, 0.05F);
        ActorDesc nearDesc;
        nearDesc.position = Vector3f(0.5F, 0.0F, 0.0F);
        nearBar = kit->CreateActor(scene, nearDesc);
        kit->AttachClothToShape(cloth, kit->CreateShape(nearBar, bar), 0);
        BodyDesc kinematic;
        kinematic.mass = 1.0F;
        kinematic.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        kinematic.flags |= kBodyKinematic;
        ActorDesc farDesc;
        farDesc.body = &kinematic;
        farDesc.position = Vector3f(0.5F, 0.0F, 1.0F);
        farBar = kit->CreateActor(scene, farDesc);
        kit->AttachClothToShape(cloth, kit->CreateShape(farBar, bar), farAttachment);
        return cloth;
    }
    // The bar dragged along in a second, then held still for `restSteps` steps.
    void Drag(float metres = 3.0F, int restSteps = 25)
    {
        for (int step = 1; step <= 50; ++step)
        {
            kit->MoveGlobalPosition(farBar, Vector3f(0.5F, 0.0F, 1.0F + metres * float(step) / 50.0F));
            kit->Simulate(scene, 0.02F);
        }
        for (int step = 0; step < restSteps; ++step)
            kit->Simulate(scene, 0.02F);
    }

    static std::vector<uint16_t> SortedTriangle(uint16_t a, uint16_t b, uint16_t c)
    {
        std::vector<uint16_t> t = {a, b, c};
        std::sort(t.begin(), t.end());
        return t;
    }

    ActorHandle nearBar, farBar;
    std::vector<std::vector<uint16_t>> meshTriangles;
    Vector3f sheetPositions[2 * kSide * kSide];
    Vector3f sheetNormals[2 * kSide * kSide];
    uint16_t sheetIndices[6 * (kSide - 1) * (kSide - 1)] = {};
    uint16_t parents[2 * kSide * kSide] = {};
    uint32_t writtenParents = 0;
};
} // namespace

// Dragged apart, a tearable sheet splits its particles at links stretched past 1.5 times their length:
// particles are added, each remembering the mesh vertex it was torn from (through which every triangle is
// still one of the mesh's), the triangles take them, and the
// two halves part, one hanging at each bar. Without the tearable flag the sheet stretches and keeps its
// particles.
TEST_F(KitClothTearTest, ParticlesSplitAtLinksStretchedPastTheTearFactorAndTheMeshFollows)
{
    const ClothHandle cloth = Sheet(kClothTearable, 1.5F);
    EXPECT_EQ(writtenParents, 25u);
    Drag();
    const int particles = kit->GetClothParticleCount(scene);
    EXPECT_GT(particles, 25);
    EXPECT_LE(particles, 50);
    EXPECT_EQ(written, uint32_t(particles));
    EXPECT_EQ(writtenIndices, 96u) << "as many triangles as before";
    EXPECT_EQ(writtenParents, uint32_t(particles));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(parents[i], i);
    for (int i = 25; i < particles; ++i)
    {
        EXPECT_LT(parents[i], 25) << i;
        EXPECT_TRUE(std::isfinite(sheetPositions[i].x + sheetPositions[i].y + sheetPositions[i].z)) << i;
    }
    // Through the parents, every triangle is one of the mesh's.
    for (uint32_t i = 0; i + 2 < writtenIndices; i += 3)
    {
        const std::vector<uint16_t> triangle = SortedTriangle(parents[sheetIndices[i]], parents[sheetIndices[i + 1]], parents[sheetIndices[i + 2]]);
        EXPECT_NE(std::find(meshTriangles.begin(), meshTriangles.end(), triangle), meshTriangles.end()) << "triangle " << i / 3;
    }
    bool usesTorn = false;
    for (uint32_t i = 0; i < writtenIndices; ++i)
        usesTorn = usesTorn || sheetIndices[i] >= 25;
    EXPECT_TRUE(usesTorn) << "the triangles on the far side of a cut take the new particles";
    // Parted: no triangle spans the gap between the bars.
    for (uint32_t i = 0; i + 2 < writtenIndices; i += 3)
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& a = sheetPositions[sheetIndices[i + k]];
            const Vector3f& b = sheetPositions[sheetIndices[i + (k + 1) % 3]];
            EXPECT_LT(Magnitude(a - b), 1.0F) << "triangle " << i / 3;
        }
    EXPECT_NEAR(sheetPositions[0].z, 0.0F, 0.01F);
    EXPECT_NEAR(sheetPositions[20].z, 4.0F, 0.01F);
    (void)cloth;

    TearDown();
    SetUp();
    Sheet(0, 1.5F);
    Drag();
    EXPECT_EQ(kit->GetClothParticleCount(scene), 25);
    EXPECT_EQ(written, 25u);
}

// The same sheet, not tearable itself, its far bar's attachment tearable or not. A tearable attachment
// holds its particles elastically, as a two-way one does (keeping them up with the bar at least as well
// while it does not tear), and lets go of those drawn off the bar by more than (factor - 1) times their
// links' mean length (a little over a quarter metre): dragged away at the factor of 1.5 it lets go of the
// far row, which swings down from the near bar; held still, the row sags by up to 0.15 of that length,
// within 1.5 but past 1.08; at a factor of 1 the least pull tears it, in the first step. A non-tearable one
// pins the row to the bar. The near bar released, what the far bar holds stays held, at the bar; then the
// far bar and the sheet released leave nothing behind.
TEST_F(KitClothTearTest, ATearableAttachmentLetsGoOfTheParticlesPulledOffIt)
{
    const float nan = std::nanf("");
    const struct
    {
        const char* name;
        uint32_t farAttachment;
        float attachmentTearFactor;
        float dragMetres;
        bool tears;
        bool tearsAtOnce;
        bool likeTwoWay; // dragged as far as the two-way case above drags it
    } cases[] = {
        {"tearable", kClothAttachmentTearable, 1.5F, 3.0F, true, false, false},
        {"tearable two-way", kClothAttachmentTearable | kClothAttachmentTwoWay, 1.5F, 3.0F, true, false, false},
        {"tearable, held still", kClothAttachmentTearable, 1.5F, 0.0F, false, false, false},
        {"factor 1.08, held still", kClothAttachmentTearable, 1.08F, 0.0F, true, false, false},
        {"factor 1, held still", kClothAttachmentTearable, 1.0F, 0.0F, true, true, false},
        {"not tearable", 0, 1.5F, 3.0F, false, false, false},
        {"two-way, not tearable", kClothAttachmentTwoWay, 1.5F, 3.0F, false, false, false},
        {"factor NaN", kClothAttachmentTearable, nan, 3.0F, false, false, true},
        {"factor huge", kClothAttachmentTearable, 3e38F, 3.0F, false, false, true},
    };
    std::vector<Vector3f> twoWayFarRow;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const ClothHandle cloth = Sheet(0, 1.5F, c.farAttachment, c.attachmentTearFactor);
        ASSERT_EQ(kit->GetClothAttachmentCount(cloth), 2 * kSide);
        kit->Simulate(scene, 0.02F);
        EXPECT_EQ(kit->GetClothAttachmentCount(cloth), c.tearsAtOnce ? kSide : 2 * kSide) << "after one step";
        Drag(c.dragMetres, 0);
        std::vector<Vector3f> farRow(sheetPositions + (kSide - 1) * kSide, sheetPositions + kSide * kSide);
        if (std::string(c.name) == "two-way, not tearable")
            twoWayFarRow = farRow;
        for (size_t x = 0; c.likeTwoWay && x < twoWayFarRow.size(); ++x)
            EXPECT_GT(farRow[x].z, twoWayFarRow[x].z - 1e-3F) << x << ": the drag just over, it keeps up with the bar as a two-way one does";
        for (int step = 0; step < 25; ++step)
            kit->Simulate(scene, 0.02F);
        farRow.assign(sheetPositions + (kSide - 1) * kSide, sheetPositions + kSide * kSide);
        EXPECT_EQ(kit->GetClothParticleCount(scene), kSide * kSide) << "the cloth itself does not tear";
        EXPECT_EQ(kit->GetClothAttachmentCount(cloth), c.tears ? kSide : 2 * kSide);
        for (int x = 0; x < kSide; ++x)
        {
            SCOPED_TRACE(x);
            EXPECT_LT(Magnitude(sheetPositions[x] - Vector3f(float(x) / float(kSide - 1), 0.0F, 0.0F)), 0.01F) << "the near bar holds";
            if (c.tears)
            {
                EXPECT_LT(farRow[x].z, 1.0F) << "it hangs from the near bar";
                EXPECT_LT(farRow[x].y, -0.5F);
            }
            else if (c.farAttachment == 0)
                EXPECT_LT(Magnitude(farRow[x] - Vector3f(float(x) / float(kSide - 1), 0.0F, 1.0F + c.dragMetres)), 0.01F);
            else
            {
                // Sagging, or carried elastically well past its start.
                EXPECT_GT(farRow[x].z, c.dragMetres > 0.0F ? 1.3F : 0.95F);
                EXPECT_GT(farRow[x].y, -0.2F);
            }
        }
        kit->ReleaseActor(nearBar);
        for (int step = 0; step < 50; ++step)
            kit->Simulate(scene, 0.02F);
        EXPECT_EQ(kit->GetClothAttachmentCount(cloth), c.tears ? 0 : kSide);
        for (int x = 0; x < kSide && !c.tears; ++x)
            EXPECT_LT(Magnitude(sheetPositions[(kSide - 1) * kSide + x] - Vector3f(float(x) / float(kSide - 1), 0.0F, 1.0F + c.dragMetres)), 0.06F)
                << x << ": the far row hangs at the far bar";
        kit->ReleaseActor(farBar);
        for (int step = 0; step < 10; ++step)
            kit->Simulate(scene, 0.02F);
        EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 0);
        for (int i = 0; i < kSide * kSide; ++i)
            EXPECT_TRUE(std::isfinite(sheetPositions[i].x + sheetPositions[i].y + sheetPositions[i].z)) << i;
        kit->ReleaseCloth(cloth);
        kit->Simulate(scene, 0.02F);
    }
}

// The far bar a falling body instead: through a two-way attachment the sheet, pinned to the near bar,
// holds the bar up, tearable (under a factor that never tears) or not, while a one-way one lets it fall
// freely, 4.9 m in a second.
TEST_F(KitClothTearTest, OnlyATwoWayAttachmentPullsItsBody)
{
    const struct
    {
        const char* name;
        uint32_t farAttachment;
        bool pulls;
    } cases[] = {
        {"one-way", 0, false},
        {"tearable one-way", kClothAttachmentTearable, false},
        {"two-way", kClothAttachmentTwoWay, true},
        {"tearable two-way", kClothAttachmentTearable | kClothAttachmentTwoWay, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const ClothHandle cloth = Sheet(0, 1.5F, c.farAttachment, 3e38F);
        kit->SetBodyFlags(farBar, 0);
        for (int step = 0; step < 50; ++step)
            kit->Simulate(scene, 0.02F);
        const float fallen = -kit->GetGlobalPosition(farBar).y;
        if (c.pulls)
            EXPECT_LT(fallen, 1.0F);
        else
            EXPECT_GT(fallen, 0.5F * 9.81F - 0.2F);
        EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 2 * kSide);
    }
}

// A square dropped on a slab comes to rest and falls asleep by itself (its particles slower than the
// kit's sleep velocity, 0.15 m/s, for 0.4 s); a box falling onto it wakes it. A square put to sleep stays
// asleep under the same box.
TEST_F(KitClothTest, AClothAtRestSleepsAndABodyThatReachesItWakesIt)
{
    ActorDesc slab;
    slab.position = Vector3f(0.5F, -0.6F, 0.5F);
    ShapeDesc slabShape;
    slabShape.halfExtents = Vector3f(2.0F, 0.5F, 2.0F);
    kit->CreateShape(kit->CreateActor(scene, slab), slabShape);
    // The cloth's user data is the caller's, whatever its bytes: the kit never reads it as its own.
    static const uint32_t kCallerData[16] = {~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U};
    for (bool putToSleep : {false, true})
    {
        SCOPED_TRACE(putToSleep ? "put to sleep" : "at rest");
        ClothDesc clothDesc = Desc(MeshFrom(SquareRecord()));
        clothDesc.userData = const_cast<uint32_t*>(kCallerData);
        const ClothHandle cloth = kit->CreateCloth(scene, clothDesc);
        int steps = 0;
        if (putToSleep)
            kit->PutClothToSleep(cloth);
        else
            for (; steps < 150 && !kit->IsClothSleeping(cloth); ++steps)
                kit->Simulate(scene, 0.02F);
        ASSERT_TRUE(kit->IsClothSleeping(cloth));
        EXPECT_GT(positions[0].y, -0.2F) << "it rests on the slab";
        BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = Vector3f(0.1F, 0.1F, 0.1F);
        ActorDesc box;
        box.body = &body;
        box.position = Vector3f(0.5F, 1.0F, 0.5F);
        ShapeDesc boxShape;
        boxShape.halfExtents = Vector3f(0.2F, 0.2F, 0.2F);
        const ActorHandle falling = kit->CreateActor(scene, box);
        kit->CreateShape(falling, boxShape);
        bool woke = false;
        for (int step = 0; step < 50; ++step)
        {
            kit->Simulate(scene, 0.02F);
            woke = woke || !kit->IsClothSleeping(cloth);
        }
        EXPECT_EQ(woke, !putToSleep);
        kit->ReleaseActor(falling);
        kit->ReleaseCloth(cloth);
    }
}
