#pragma once
// The kit's cooked mesh record, as CookTriangleMesh and CookConvexMesh write it and mesh creation reads
// it back. Native byte order, dwords unless said otherwise:
//   triangle mesh: "NTRM", version 1, vertex count, triangle count, the vertices (three floats each), the
//                  triangles (three 16-bit indices each, windings already reversed for flipped normals),
//                  then "END!".
//   convex mesh:   "NCVX", version 1, hull vertex count, hull triangle count, the hull vertices, the hull
//                  triangles (three 16-bit indices each, wound outwards), then "END!".
//   cloth mesh:    "NCLT", version 1, vertex count, triangle count, the vertices, the triangles, "END!".
// Nothing on disk holds these records; they live only between cooking and mesh creation.

#include <cstdint>
#include <vector>

namespace physkit
{
class Stream;

constexpr uint32_t kCookedTriangleMeshTag = 0x4D52544E; // "NTRM"
constexpr uint32_t kCookedConvexMeshTag = 0x5856434E;   // "NCVX"
constexpr uint32_t kCookedClothMeshTag = 0x544C434E;   // "NCLT"
constexpr uint32_t kCookedMeshEndTag = 0x21444E45;      // "END!"
constexpr uint32_t kCookedMeshVersion = 1;

struct CookedMesh
{
    std::vector<float> vertices;     // three per vertex
    std::vector<uint16_t> triangles; // three per triangle
};

// Reads one record of the given tag from the stream's read position; false when the bytes are not one
// (wrong tag or version, counts past the record's limits, an index past the vertices, a vertex that is
// not finite, or a missing end tag).
bool ReadCookedMesh(Stream& stream, uint32_t tag, CookedMesh& mesh);
// The volume a closed, outward-wound triangle mesh encloses.
float EnclosedVolume(const CookedMesh& mesh);
} // namespace physkit
