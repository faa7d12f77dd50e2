#pragma once
// Three rooms in a row along x, each 10 x 3 x 10 inside walls 0.2 thick on a floor, for the occlusion
// kit's tests: a doorway (z 4 to 6, 2.2 high) between rooms 0 and 1 and another (z 7 to 9) between rooms
// 1 and 2 with the portal gate 0 in it. Each room holds four crates (1 x 1 x 1 boxes on the floor);
// objects 0 to 11 are the crates (room r: 4r to 4r + 3), then every wall piece and the floor.

#include <string>

#include "Runtime/OcclusionKit/CellVisibilityBaker.h"

struct RoomsFixture
{
    CellVisibilityBakeInput input;
    // The fixture's boxes as text, one "kind x0 y0 z0 x1 y1 z1" line each (kind: object, occluder, gate,
    // volume), for the reference model.
    std::string text;
};

// The view volumes are the rooms' insides up to 2.9 high, so that no sight line rises over the walls.
RoomsFixture MakeRoomsFixture();
// The object index of crate k of room r.
inline int RoomCrate(int room, int k)
{
    return room * 4 + k;
}
// The centre of crate k of room r.
Vector3f RoomCrateCenter(int room, int k);
