#pragma once
// The scene a terrain drawing test renders into on the GL test device (Tests/Support/GLScene).

#include "Tests/Support/GLScene/GLSceneTest.h"

class TerrainSceneTest : public GLSceneTest
{
};
