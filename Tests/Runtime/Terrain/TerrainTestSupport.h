#pragma once
// The terrain tests' scaffolding: the object model with the player and terrain modules and message
// handlers, a recorder of "OnTerrainChanged" as the game objects' transforms receive it, objects made
// for one test and destroyed after it, and the reference script's runs.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class Object;
class Heightmap;
namespace Nerin { class GameObject; }

struct TerrainChange
{
    int gameObject;
    int flags;
};
// Every "OnTerrainChanged" received since the last Clear, in order.
std::vector<TerrainChange>& ReceivedTerrainChanges();
// Called with each change as it is received (null: none); for receivers that change the user set.
extern void (*g_OnTerrainChange)(const TerrainChange& change);

class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Made under the base-object label, destroyed at TearDown in reverse order (unless already gone).
    template<class T> T& Make() { return *static_cast<T*>(MakeObject(T::GetClassIDStatic())); }
    Object* MakeObject(int classID);
    // An active game object with a transform and the listed component classes.
    Nerin::GameObject& MakeGameObject(const char* name, std::vector<int> components = {}, int instanceID = 0);

private:
    std::vector<int> m_Objects;
};

// The samples of the heightmap, little-endian int16 with x the slow index (as stored).
std::string SampleBytes(const Heightmap& heightmap);
// Runs terrain_reference.py with the arguments and input; its standard output.
std::vector<uint8_t> RunTerrainReference(const std::string& arguments, const std::vector<uint8_t>& input = {});
// The lines of the output as rows of floats.
std::vector<std::vector<float>> ParseRows(const std::vector<uint8_t>& output);
