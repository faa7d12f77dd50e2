#include "Tools/SerializedFileWriter/Meshes/MeshDescription.h"

#include <map>
#include <sstream>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
void MakeCube(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> triangles;
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& n : axes)
    {
        // Two directions spanning the face, chosen so that u x v = n (counter-clockwise from outside).
        const Vector3f u = std::fabs(n.y) > 0.5F ? Vector3f(0, 0, n.y) : Vector3f(-n.z, 0, n.x);
        const Vector3f v = Cross(n, u);
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            positions.push_back((n + u * c[0] + v * c[1]) * 0.5F);
            normals.push_back(n);
            tangents.push_back(Vector4f(u.x, u.y, u.z, 1.0F));
            uvs.push_back(Vector2f((c[0] + 1) * 0.5F, (c[1] + 1) * 0.5F));
        }
        const uint16_t face[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        triangles.insert(triangles.end(), face, face + 6);
    }
    mesh.SetVertices(positions.data(), int(positions.size()));
    mesh.SetNormals(normals.data(), int(normals.size()));
    mesh.SetTangents(tangents.data(), int(tangents.size()));
    mesh.SetUv(0, uvs.data(), int(uvs.size()));
    mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
}

void MakeQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    const Vector2f uv0[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector2f uv1[4] = {{0, 0}, {0.5F, 0}, {0.5F, 0.5F}, {0, 0.5F}};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetColors(colors, 4);
    mesh.SetUv(0, uv0, 4);
    mesh.SetUv(1, uv1, 4);
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
}
} // namespace

bool ParseMeshDescriptions(const std::string& text, std::vector<MeshDescription>& out, std::string& error)
{
    out.clear();
    std::map<std::string, bool> names;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw))
    {
        ++lineNumber;
        const std::string line = Trim(raw, " \t\r");
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string keyword, option;
        MeshDescription mesh;
        words >> keyword >> mesh.name >> mesh.shape;
        auto fail = [&](const std::string& reason) {
            error = Format("line %d: %s", lineNumber, reason.c_str());
            out.clear();
            return false;
        };
        if (keyword != "mesh" || mesh.name.empty() || mesh.shape.empty())
            return fail("expected \"mesh <name> <shape> [compression <level>]\", found \"" + line + "\"");
        if (names.count(mesh.name))
            return fail("the name \"" + mesh.name + "\" is used twice");
        while (words >> option)
        {
            std::string value;
            if (option != "compression" || !(words >> value) || value.size() != 1 || value[0] < '0' || value[0] > '3')
                return fail("unknown option \"" + option + "\" (compression takes a level 0 to 3)");
            mesh.compression = value[0] - '0';
        }
        names[mesh.name] = true;
        out.push_back(mesh);
    }
    return true;
}

Mesh* MakeDescribedMesh(const MeshDescription& description, std::string& error)
{
    if (description.shape != "cube" && description.shape != "quad")
    {
        error = "unknown mesh shape \"" + description.shape + "\" (cube or quad)";
        return nullptr;
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(description.name.c_str());
    if (description.shape == "cube")
        MakeCube(*mesh);
    else
        MakeQuad(*mesh);
    mesh->RecalculateBounds();
    mesh->SetMeshCompression(uint8_t(description.compression));
    return mesh;
}

bool AddMeshesToFile(const std::vector<MeshDescription>& meshes, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
{
    for (const MeshDescription& description : meshes)
    {
        Mesh* mesh = MakeDescribedMesh(description, error);
        if (mesh == nullptr)
            return false;
        made.push_back(mesh);
        if (file.AddObject(*mesh) == 0)
        {
            error = "could not add the mesh \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}
