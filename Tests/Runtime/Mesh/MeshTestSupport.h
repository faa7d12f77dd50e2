#pragma once
// Shared set-up of the mesh tests: the classes registered once per process with the mesh messages
// handled by the Mesh class itself (so that a second mesh can act as a recording user), log capture,
// object clean-up, a byte builder for stored layouts and a runner for the python reference scripts.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

// A mesh linked as object user of another mesh; records the names of the messages it receives.
class RecordingMeshUser
{
public:
    explicit RecordingMeshUser(Mesh& target);
    ~RecordingMeshUser();
    std::vector<std::string> Take();

private:
    Mesh* m_User;
    MeshObjectUserNode m_Node;
};

// Destroys the objects it made at the end of a test.
class MeshScope
{
public:
    ~MeshScope();
    Mesh* Make();
    void Track(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// Runs a python script of this folder with /usr/bin/python3; returns its standard output (the test
// fails when the script does).
std::vector<uint8_t> RunReferenceScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input = {});
std::string ScriptPath(const std::string& script);

template<class T>
std::vector<T> FromBytes(const std::vector<uint8_t>& bytes)
{
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}
template<class T>
std::vector<uint8_t> ToBytes(const T* values, size_t count)
{
    std::vector<uint8_t> out(count * sizeof(T));
    if (count != 0)
        std::memcpy(out.data(), values, out.size());
    return out;
}
