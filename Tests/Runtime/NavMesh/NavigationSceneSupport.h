#pragma once
// A small navigation scene for the component tests: a baked fixture installed in the navigation manager
// through a NavMesh asset and the level's settings, game objects with agents or obstacles made for one
// test, the world playing, and everything taken down after the test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Vector3.h"

class NavMesh;
class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
namespace Nerin
{
class GameObject;
}

// Two one-square tiles, (0, 0) to (10, 10) and (20, 0) to (30, 10), with a tile's gap between them: nothing
// joins them.
std::string GapFixtureDescription();

class NavigationSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Bakes the description into a new asset, makes it the level's and installs it.
    NavMesh& LoadMesh(const std::string& description);
    Nerin::GameObject& MakeGameObject(const Vector3f& position);
    NavMeshAgent& AddAgent(const Vector3f& position);
    NavMeshAgent& AddAgent(Nerin::GameObject& go);
    NavMeshObstacle& AddObstacle(const Vector3f& position);
    OffMeshLink& AddLink(unsigned int ref, bool activated = true, float costOverride = -1.0F);
    // Frames of the manager with a fixed delta time.
    void Frames(int count, float dt = 0.02F);

    std::vector<int> made;
    std::vector<Nerin::GameObject*> objects;
};
