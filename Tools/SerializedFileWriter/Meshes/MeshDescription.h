#pragma once
// Meshes written into data folders, for sample games and tests. One mesh per line:
//   mesh <name> <shape> [compression <level>]
// where <shape> is "cube" (24 vertices with normals, tangents and UVs, 12 triangles) or "quad" (4
// vertices with colours and two UV sets, 2 triangles), and <level> the packing level 0 to 3 of the
// stored form (0, the default, stores the mesh whole). Blank lines and lines starting with '#' are
// ignored.

#include <string>
#include <vector>

class Mesh;
class Object;
class SerializedFileBuilder;

struct MeshDescription
{
    std::string name;
    std::string shape;
    int compression = 0;
};

// False, with the line number and the reason in `error`, when the text is not a valid description.
bool ParseMeshDescriptions(const std::string& text, std::vector<MeshDescription>& out, std::string& error);

// Makes the mesh of a description (a new object the caller destroys); null, with the reason, for an
// unknown shape.
Mesh* MakeDescribedMesh(const MeshDescription& description, std::string& error);

// Makes every mesh and adds it to the file; the meshes are appended to `made`.
bool AddMeshesToFile(const std::vector<MeshDescription>& meshes, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error);
