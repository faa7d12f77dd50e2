#include "Tests/Runtime/OcclusionKit/RoomsFixture.h"

#include <sstream>

namespace
{
CellVisibilityBox MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {Vector3f(x0, y0, z0), Vector3f(x1, y1, z1)};
}

void Line(std::ostringstream& out, const char* kind, const CellVisibilityBox& box)
{
    out << kind << ' ' << box.minimum.x << ' ' << box.minimum.y << ' ' << box.minimum.z << ' ' << box.maximum.x << ' ' << box.maximum.y << ' '
        << box.maximum.z << '\n';
}

// Crates sit at these (x, z) within a room.
const float kCrates[4][2] = {{2.0F, 2.0F}, {7.5F, 2.5F}, {2.5F, 8.0F}, {8.0F, 7.0F}};
} // namespace

Vector3f RoomCrateCenter(int room, int k)
{
    return Vector3f(10.0F * float(room) + kCrates[k][0], 0.5F, kCrates[k][1]);
}

RoomsFixture MakeRoomsFixture()
{
    RoomsFixture fixture;
    CellVisibilityBakeInput& in = fixture.input;
    for (int room = 0; room < 3; ++room)
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f c = RoomCrateCenter(room, k);
            in.objects.push_back(MakeBox(c.x - 0.5F, 0.0F, c.z - 0.5F, c.x + 0.5F, 1.0F, c.z + 0.5F));
        }
    std::vector<CellVisibilityBox> walls = {
        MakeBox(-0.2F, -0.2F, -0.2F, 30.2F, 0.0F, 10.2F),  // floor
        MakeBox(-0.2F, 0.0F, -0.2F, 0.0F, 3.0F, 10.2F),    // outer walls
        MakeBox(30.0F, 0.0F, -0.2F, 30.2F, 3.0F, 10.2F),
        MakeBox(-0.2F, 0.0F, -0.2F, 30.2F, 3.0F, 0.0F),
        MakeBox(-0.2F, 0.0F, 10.0F, 30.2F, 3.0F, 10.2F),
    };
    // The inner walls, each of three pieces around its doorway.
    const float doors[2][2] = {{4.0F, 6.0F}, {7.0F, 9.0F}};
    for (int w = 0; w < 2; ++w)
    {
        const float x = 10.0F * float(w + 1);
        walls.push_back(MakeBox(x - 0.1F, 0.0F, 0.0F, x + 0.1F, 3.0F, doors[w][0]));
        walls.push_back(MakeBox(x - 0.1F, 0.0F, doors[w][1], x + 0.1F, 3.0F, 10.0F));
        walls.push_back(MakeBox(x - 0.1F, 2.2F, doors[w][0], x + 0.1F, 3.0F, doors[w][1]));
    }
    for (const CellVisibilityBox& wall : walls)
    {
        in.objects.push_back(wall);
        in.occluders.push_back(wall);
    }
    in.gates.push_back(MakeBox(19.9F, 0.0F, 7.0F, 20.1F, 2.2F, 9.0F));
    for (int room = 0; room < 3; ++room)
    {
        const float x0 = room == 0 ? 0.0F : 10.0F * float(room) + 0.1F;
        const float x1 = room == 2 ? 30.0F : 10.0F * float(room + 1) - 0.1F;
        in.viewVolumes.push_back(MakeBox(x0, 0.1F, 0.0F, x1, 2.9F, 10.0F));
    }
    in.cellSize = 2.5F;

    std::ostringstream out;
    for (const CellVisibilityBox& box : in.objects)
        Line(out, "object", box);
    for (const CellVisibilityBox& box : in.occluders)
        Line(out, "occluder", box);
    for (const CellVisibilityBox& box : in.gates)
        Line(out, "gate", box);
    for (const CellVisibilityBox& box : in.viewVolumes)
        Line(out, "volume", box);
    fixture.text = out.str();
    return fixture;
}
