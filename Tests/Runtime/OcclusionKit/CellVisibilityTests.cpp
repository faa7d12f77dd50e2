// The player's occlusion kit: a block assembled word by word loads and answers as its layout says;
// damaged blocks are refused with the rule they break; the bake of a level of rooms never hides what a
// segment from a cell reaches (occlusion_reference.py casts them) while hiding the rooms behind walls and
// a closed portal; queries read the cells the camera's near plane lies in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/OcclusionKit/CellVisibilityBaker.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Tests/Runtime/OcclusionKit/RoomsFixture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Two objects, gate 0, one area of two unit cells along x from the origin. Cell 0 sees object 0 and both
// cells; cell 1 sees object 1 and itself, and object 0 only while gate 0 is open.
std::vector<uint32_t> HandBlockWords()
{
    const uint32_t one = FloatWord(1.0F);
    return {0x4256434Eu, 1, 136, 2, 1, 1, 2, 1, 1, 1,  // header: O G A C K T R
            0, 1,                                     // object user IDs
            2,                                        // gate user ID
            0, 0, 0, one, one, one, 2, 1, 1, 0,       // the area
            0xDu, 0xAu,                               // cell 0: object 0, cells 0 and 1; cell 1: object 1, cell 1
            0, 0, 1,                                  // cell 1 has conditional 0
            0,                                        // ... for target 0
            0, 1,                                     // its one term
            0, 1,                                     // of one gate
            0};                                       // gate 0
}

std::vector<uint8_t> ToBytes(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

struct LoadedData
{
    OcclusionData* data = nullptr;
    ~LoadedData() { GetOcclusionKit().FreeData(data); }
};

// A camera at `position` looking along `forward` (y up), perspective.
OcclusionCamera LookAlong(const Vector3f& position, const Vector3f& forward, float near = 0.05F, float fov = 60.0F)
{
    const Vector3f f = Normalize(forward);
    const Vector3f right = Normalize(Cross(Vector3f(0, 1, 0), f));
    const Vector3f up = Cross(f, right);
    Matrix4x4f view;
    view.SetIdentity();
    const Vector3f rows[3] = {right, up, -f};
    for (int r = 0; r < 3; ++r)
    {
        view.Get(r, 0) = rows[r].x;
        view.Get(r, 1) = rows[r].y;
        view.Get(r, 2) = rows[r].z;
        view.Get(r, 3) = -Dot(rows[r], position);
    }
    Matrix4x4f projection;
    projection.SetPerspective(fov, 1.0F, near, 100.0F);
    OcclusionCamera camera;
    camera.Set(projection * view, position);
    return camera;
}

// What a query answers, and its region.
class Query
{
public:
    explicit Query(const OcclusionData& data)
        : m_Query(GetOcclusionKit().CreateQuery(data)), m_Indices(size_t(data.GetObjectCount()) + 1),
          m_RegionMemory(new (std::align_val_t(16)) unsigned char[kOcclusionRegionBytes])
    {
        m_Region = GetOcclusionKit().InitRegion(m_RegionMemory, kOcclusionRegionBytes);
    }
    ~Query()
    {
        GetOcclusionKit().DestroyQuery(m_Query);
        ::operator delete[](m_RegionMemory, std::align_val_t(16));
    }
    void SetGates(const OcclusionGateStates* states) { m_Query->SetGateStates(states); }
    std::vector<int> Run(const OcclusionCamera& camera)
    {
        OcclusionIndexList list(m_Indices.data(), int(m_Indices.size()) - 1);
        m_Query->SetVisibilityRegionOutput(m_Region);
        m_Query->QueryCameraVisibility(1, list, camera);
        m_Query->SetVisibilityRegionOutput(nullptr);
        return std::vector<int>(list.GetBuffer(), list.GetBuffer() + list.GetSize());
    }
    bool Sees(const Vector3f& minimum, const Vector3f& maximum) const { return m_Region->IsAABBVisible(minimum, maximum); }

private:
    OcclusionQuery* m_Query;
    std::vector<int> m_Indices;
    unsigned char* m_RegionMemory;
    OcclusionRegion* m_Region = nullptr;
};

std::vector<uint8_t> BakeRooms(CellVisibilityBakeStats* stats = nullptr)
{
    const RoomsFixture rooms = MakeRoomsFixture();
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BakeCellVisibility(rooms.input, bytes, error, stats)) << error;
    return bytes;
}

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

TEST(CellVisibility, AHandAssembledBlockLoadsAndAnswersAsItsLayoutSays)
{
    const std::vector<uint8_t> bytes = ToBytes(HandBlockWords());
    std::string why;
    LoadedData loaded;
    loaded.data = GetOcclusionKit().LoadFromBuffer(bytes.data(), bytes.size(), why);
    ASSERT_NE(nullptr, loaded.data) << why;
    const OcclusionData& data = *loaded.data;
    EXPECT_EQ(2, data.GetObjectCount());
    EXPECT_EQ(1, data.GetObjectUserID(1));
    EXPECT_EQ(1, data.GetGateCount());
    EXPECT_EQ(2, data.GetGateUserID(0));
    EXPECT_EQ(4u, data.GetGateStateSize());
    // The memory image is the block itself.
    ASSERT_EQ(bytes.size(), data.GetSize());
    EXPECT_EQ(0, std::memcmp(bytes.data(), data.GetImage(), bytes.size()));

    Query query(data);
    uint32_t gateBits = 0;
    OcclusionGateStates gates(&gateBits, sizeof(gateBits));
    query.SetGates(&gates);
    // From cell 0, looking along -z... and +z: which way the camera looks does not matter to the list.
    EXPECT_EQ((std::vector<int>{0}), query.Run(LookAlong(Vector3f(0.5F, 0.5F, 0.5F), Vector3f(0, 0, 1))));
    // From cell 1, looking at cell 0 along -x: object 0 only while the gate is open.
    const OcclusionCamera inCell1 = LookAlong(Vector3f(1.7F, 0.5F, 0.5F), Vector3f(-1, 0, 0));
    EXPECT_EQ((std::vector<int>{1}), query.Run(inCell1));
    gates.SetState(0, true);
    EXPECT_EQ((std::vector<int>{0, 1}), query.Run(inCell1));
    // The region: cell 1 does not see cell 0; a box outside the area is seen when in view, not behind.
    EXPECT_FALSE(query.Sees(Vector3f(0.3F, 0.3F, 0.3F), Vector3f(0.7F, 0.7F, 0.7F)));
    EXPECT_TRUE(query.Sees(Vector3f(1.1F, 0.3F, 0.3F), Vector3f(1.3F, 0.7F, 0.7F)));
    EXPECT_TRUE(query.Sees(Vector3f(-3.0F, 0.3F, 0.3F), Vector3f(-2.5F, 0.7F, 0.7F)));
    EXPECT_FALSE(query.Sees(Vector3f(4.0F, 0.3F, 0.3F), Vector3f(4.5F, 0.7F, 0.7F)));
    // A box partly outside the area is seen.
    EXPECT_TRUE(query.Sees(Vector3f(0.3F, 0.3F, 0.3F), Vector3f(0.7F, 0.7F, 1.5F)));
    // A camera whose near plane leaves the cells sees every object.
    EXPECT_EQ((std::vector<int>{0, 1}), query.Run(LookAlong(Vector3f(5.0F, 0.5F, 0.5F), Vector3f(-1, 0, 0))));
    EXPECT_EQ((std::vector<int>{0, 1}), query.Run(LookAlong(Vector3f(1.98F, 0.5F, 0.5F), Vector3f(1, 0, 0), 0.1F)));
}

TEST(CellVisibility, DamagedBlocksAreRefusedNamingWhatIsWrong)
{
    const struct
    {
        const char* name;
        std::function<void(std::vector<uint32_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"another magic", [](std::vector<uint32_t>& w) { w[0] = 0x454D4F54u; }, "does not start with \"NCVB\""},
        {"another version", [](std::vector<uint32_t>& w) { w[1] = 2; }, "its version is 2"},
        {"a wrong byte count", [](std::vector<uint32_t>& w) { w[2] = 140; }, "says it holds 140 bytes"},
        {"cut short", [](std::vector<uint32_t>& w) { w.pop_back(); w[2] = 132; }, "its counts need 136 bytes"},
        {"a huge object count", [](std::vector<uint32_t>& w) { w[3] = 0xFFFFFFF0u; }, "objects are more than"},
        {"a huge cell count", [](std::vector<uint32_t>& w) { w[6] = 0x10001; }, "cells are more than"},
        {"no areas", [](std::vector<uint32_t>& w) { w[5] = 0; }, "no cells"},
        {"an infinite corner", [](std::vector<uint32_t>& w) { w[13] = FloatWord(INFINITY); }, "area 0 has a corner or cell size"},
        {"a cell size of zero", [](std::vector<uint32_t>& w) { w[16] = 0; }, "area 0 has a corner or cell size"},
        {"a NaN cell size", [](std::vector<uint32_t>& w) { w[17] = 0x7FC00000u; }, "area 0 has a corner or cell size"},
        {"an area of more cells", [](std::vector<uint32_t>& w) { w[19] = 3; }, "the cells of area 0 do not follow"},
        {"an area of no cells", [](std::vector<uint32_t>& w) { w[20] = 0; }, "the cells of area 0 do not follow"},
        {"an area that skips cells", [](std::vector<uint32_t>& w) { w[22] = 1; }, "the cells of area 0 do not follow"},
        {"a bit past the targets", [](std::vector<uint32_t>& w) { w[24] |= 0x10u; }, "cell 1 sees targets past the last one"},
        {"conditional starts that decrease", [](std::vector<uint32_t>& w) { w[26] = 2; }, "decrease at entry 2"},
        {"conditional starts that end short", [](std::vector<uint32_t>& w) { w[27] = 0; }, "end at 0, not at 1"},
        {"a conditional target past the targets", [](std::vector<uint32_t>& w) { w[28] = 4; }, "conditional 0 names target 4 of 4"},
        {"term starts that do not begin at 0", [](std::vector<uint32_t>& w) { w[29] = 1; }, "do not begin at 0"},
        {"a term of a gate that does not exist", [](std::vector<uint32_t>& w) { w[33] = 1; }, "a term names gate 1 of 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words = HandBlockWords();
        c.damage(words);
        const std::vector<uint8_t> bytes = ToBytes(words);
        std::string why;
        LoadedData loaded;
        loaded.data = GetOcclusionKit().LoadFromBuffer(bytes.data(), bytes.size(), why);
        EXPECT_EQ(nullptr, loaded.data);
        EXPECT_NE(std::string::npos, why.find(c.reason)) << why;
    }
    // Bytes that are not even a header, and none at all (which is no data, not damage).
    std::string why;
    const uint8_t few[] = {'N', 'C', 'V', 'B', 1, 0};
    EXPECT_EQ(nullptr, GetOcclusionKit().LoadFromBuffer(few, sizeof(few), why));
    EXPECT_NE(std::string::npos, why.find("6 bytes are too few for a header")) << why;
    EXPECT_EQ(nullptr, GetOcclusionKit().LoadFromBuffer(nullptr, 0, why));
    EXPECT_TRUE(why.empty()) << why;
}

TEST(CellVisibility, TheBakeOfRoomsNeverHidesWhatASegmentReaches)
{
    CellVisibilityBakeStats stats;
    const std::vector<uint8_t> bytes = BakeRooms(&stats);
    EXPECT_EQ(bytes, BakeRooms()) << "the same level bakes the same bytes";
    EXPECT_GT(stats.hiddenPairs, 0u);
    EXPECT_GT(stats.conditionalPairs, 0u);

    PythonScriptRun run;
    run.Write("boxes.txt", MakeRoomsFixture().text);
    run.Write("block.bin", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(run.Run(NERIN_OCCLUSION_REFERENCE, "check " + run.Argument("boxes.txt") + " " + run.Argument("block.bin") + " 48"));
    std::istringstream out(run.OutputText());
    std::string word;
    long pairs = 0, hidden = 0, hiddenClosed = 0, violations = -1, reached = 0;
    out >> word >> pairs >> word >> hidden >> word >> hiddenClosed >> word >> violations >> word >> reached;
    EXPECT_EQ(0, violations) << run.OutputText();
    // Walls and the portal hide much: most of what no segment reaches with the gate open, more with it
    // closed.
    EXPECT_GT(hidden * 10, (pairs - reached) * 7) << run.OutputText();
    EXPECT_GT(hiddenClosed, hidden) << run.OutputText();
}

TEST(CellVisibility, QueriesInRoomsSeeTheirRoomAndNotWhatWallsAndAClosedPortalHide)
{
    const std::vector<uint8_t> bytes = BakeRooms();
    std::string why;
    LoadedData loaded;
    loaded.data = GetOcclusionKit().LoadFromBuffer(bytes.data(), bytes.size(), why);
    ASSERT_NE(nullptr, loaded.data) << why;
    Query query(*loaded.data);
    uint32_t gateBits = 1;
    OcclusionGateStates gates(&gateBits, sizeof(gateBits));
    query.SetGates(&gates);

    // In the middle of room 0 looking at room 1: every crate of room 0; none of room 2 behind its wall
    // at z 0 to 4; with the portal closed nothing of room 2 at all.
    const OcclusionCamera camera = LookAlong(Vector3f(5.0F, 1.5F, 5.0F), Vector3f(1, 0, 0), 0.3F);
    std::vector<int> seen = query.Run(camera);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Contains(seen, RoomCrate(0, k))) << k;
    EXPECT_FALSE(Contains(seen, RoomCrate(2, 0)));
    gates.SetState(0, false);
    seen = query.Run(camera);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(Contains(seen, RoomCrate(2, k))) << k;
    const Vector3f inRoom2 = RoomCrateCenter(2, 3);
    EXPECT_FALSE(query.Sees(inRoom2 - Vector3f(0.3F, 0.3F, 0.3F), inRoom2 + Vector3f(0.3F, 0.3F, 0.3F)));
    const Vector3f inRoom0 = RoomCrateCenter(0, 3);
    EXPECT_TRUE(query.Sees(inRoom0 - Vector3f(0.3F, 0.3F, 0.3F), inRoom0 + Vector3f(0.3F, 0.3F, 0.3F)));
    // Above the walls lies no cell: a box there is seen.
    EXPECT_TRUE(query.Sees(Vector3f(25, 4, 4), Vector3f(26, 5, 5)));

    // A camera right at the wall whose near plane reaches into it sees through: everything.
    const OcclusionCamera atTheWall = LookAlong(Vector3f(9.8F, 1.5F, 2.0F), Vector3f(1, 0, 0), 0.3F);
    EXPECT_EQ(size_t(loaded.data->GetObjectCount()), query.Run(atTheWall).size());
}

TEST(CellVisibility, BakeInputsThatAreNotBoxesAreRefused)
{
    const struct
    {
        const char* name;
        std::function<void(CellVisibilityBakeInput&)> damage;
        const char* error;
    } cases[] = {
        {"an inside-out object", [](CellVisibilityBakeInput& in) { std::swap(in.objects[0].minimum, in.objects[0].maximum); }, "object 0 is not a box"},
        {"a NaN occluder", [](CellVisibilityBakeInput& in) { in.occluders[1].minimum.y = NAN; }, "occluder 1 is not a box"},
        {"a far gate", [](CellVisibilityBakeInput& in) { in.gates[0].maximum.x = 1e9F; }, "gate 0 is not a box"},
        {"no cell size", [](CellVisibilityBakeInput& in) { in.cellSize = 0.0F; }, "the cell size must be a positive number"},
        {"nothing", [](CellVisibilityBakeInput& in) { in = CellVisibilityBakeInput(); }, "there is nothing to bake"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CellVisibilityBakeInput input = MakeRoomsFixture().input;
        c.damage(input);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(BakeCellVisibility(input, bytes, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
    // A cell budget smaller than the volumes grows the cells until they fit.
    CellVisibilityBakeInput input = MakeRoomsFixture().input;
    input.maxCells = 40;
    std::vector<uint8_t> bytes;
    std::string error;
    CellVisibilityBakeStats stats;
    ASSERT_TRUE(BakeCellVisibility(input, bytes, error, &stats)) << error;
    EXPECT_LE(stats.cells, 40u);
    EXPECT_GE(stats.cells, 3u);
}
