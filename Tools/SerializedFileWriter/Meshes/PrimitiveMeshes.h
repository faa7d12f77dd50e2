#pragma once
// The meshes of the six primitive shapes, as the default resources file ships them and scene
// descriptions use them. Every mesh has positions, normals, one UV set and tangents (w = -1 or 1, the
// handedness of the UV frame) and one triangle list wound so that (b - a) x (c - a) points out of the
// surface. Sizes, centred on the origin:
//   Cube      24 vertices, side 1
//   Sphere    radius 0.5, 24 segments around, 16 rings
//   Capsule   radius 0.5, 2 tall along y (hemispheres at y = +-0.5)
//   Cylinder  radius 0.5, 2 tall along y, with flat caps
//   Plane     10 x 10 on the xz plane facing +y, 11 x 11 vertices
//   Quad      1 x 1 on the xy plane facing -z
// Textures are not mirrored seen from outside: on every face u runs to the viewer's right and v up.

#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

enum class PrimitiveShape
{
    Sphere,
    Capsule,
    Cylinder,
    Cube,
    Plane,
    Quad,
    Count
};

struct PrimitiveMeshData
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> triangles;
};

PrimitiveMeshData BuildPrimitiveMeshData(PrimitiveShape shape);
// The mesh's name ("Sphere", "Capsule", ...), and the shape of a name in lower case ("cube"); false for
// another name.
const char* GetPrimitiveShapeName(PrimitiveShape shape);
bool FindPrimitiveShape(const std::string& lowerCaseName, PrimitiveShape& out);
// A new mesh of the shape with its bounds (the caller destroys it).
Mesh* MakePrimitiveMesh(PrimitiveShape shape);
