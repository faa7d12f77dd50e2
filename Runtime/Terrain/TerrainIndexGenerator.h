#pragma once
// The index strips of terrain patch meshes. A patch is a 17 x 17 vertex grid (vertex 17 a + b, a along X,
// b along Z); its edge mask has one bit per side (0: -X, 1: +X, 2: +Z, 3: -Z), set for a side drawn at
// full resolution and clear for a side stitched to a neighbour one level coarser, whose odd border
// vertices are then left out. The 16 layouts are built on first use, turned into one strip each and
// shared by every patch of every terrain until the process ends. Main thread only.

#include <cstdint>

namespace TerrainIndexGenerator
{
// The shared 16-bit strip of edgeMask & 15 (count set to its length; 0 when no single strip could be
// made). The caller neither changes nor frees it.
const uint16_t* GetOptimizedIndexStrip(int edgeMask, unsigned& count);
// A new triangle list of the mask (32-bit indices, room for 1734, every triangle wound to face +Y); the
// last argument is unused. The caller frees it with delete[].
uint32_t* GetIndexBuffer(int edgeMask, unsigned& count, int);
}
