#pragma once
// Fixtures of the text tests: the object model with the mesh, texture and text modules (message
// handlers on), objects destroyed at the end of a test, a time manager whose rendered frames the test
// advances, the box font (a texture font of fixed glyph boxes whose layouts are computed by hand), a
// little-endian or big-endian byte builder and a runner for this folder's python scripts.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Text/UTF16String.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/ObjectBytes.h"

class Font;
class Mesh;
class Object;
class TimeManager;

// Destroys the objects it tracks, and flushes the layout cache, at the end of a test.
class TextObjects
{
public:
    ~TextObjects();
    template<class T>
    T* Track(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

private:
    std::vector<int> m_Objects;
};

// The renderer library's mesh drawing, installed while it lives: records every draw (the mesh, the
// sub-mesh and the device's view matrix at the time) and every mesh handed to a game object.
class RecordingMeshRendering : public IMeshRendering
{
public:
    struct Draw
    {
        int meshID;
        int subMesh;
        float view[16];
    };
    struct Assignment
    {
        int gameObjectID;
        int meshID;
    };
    RecordingMeshRendering() { SetIMeshRendering(this); }
    ~RecordingMeshRendering() override { SetIMeshRendering(nullptr); }
    void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex) override;
    void SetMeshRendererSharedMesh(Nerin::GameObject& gameObject, Mesh& mesh) override;

    std::vector<Draw> draws;
    std::vector<Assignment> assignments;
};

// A time manager in its context slot while it lives.
class TestTime
{
public:
    TestTime();
    ~TestTime();
    // Advances the rendered frame count by `frames`.
    void Advance(int frames);
    int Frame() const;

private:
    TimeManager* m_Time;
};

// The box font, own size 16, line spacing 16, ascent 12: every printable character 33 to 126 has the
// glyph box vert (1, 8, 8, -10) and advance 10, except "W" (vert (0, 8, 14, -10), advance 14, stored
// flipped); the space advances 4. Every glyph's uv rectangle is (0.25, 0.5, 0.125, 0.25), "W"'s
// (0.5, 0.25, 0.25, 0.125). One kerning pair: "A" then "V" moves the pen by -2.
Font* MakeBoxFont(TextObjects& objects);

const ColorRGBA32 kWhite(255, 255, 255, 255);

inline UTF16String U(const char* utf8) { return UTF16String(utf8); }

// Vertex i of a mesh.
Vector3f MeshPosition(const Mesh& mesh, int vertex);
Vector2f MeshUV(const Mesh& mesh, int vertex);
ColorRGBA32 MeshColor(const Mesh& mesh, int vertex);
// The 16-bit indices of one sub-mesh.
std::vector<uint16_t> MeshIndices(const Mesh& mesh, int subMesh);

// Runs a python script of this folder with /usr/bin/python3 and returns its output (the test fails when
// the script does).
std::vector<uint8_t> RunTextScript(const std::string& script, const std::string& arguments);

// A font's stored bytes in either byte order.
std::vector<uint8_t> WriteFontBytes(Font& font, bool bigEndian);
