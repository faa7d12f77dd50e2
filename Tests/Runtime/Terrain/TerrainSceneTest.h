#pragma once
// The scene a terrain drawing test renders into on the GL test device: Tintcraft and the render-buffer
// pool set up, the light, scene and render manager classes started afresh, the window as large as the
// test image, and quality settings, render settings and a script mapper in their slots. Objects a test
// keeps are destroyed at its end, in reverse order, before the managers go.

#include <vector>

#include "Tests/Support/GLDevice/GLTestDevice.h"

class QualitySettings;
class RenderSettings;
class ScriptMapper;
class Shader;

class TerrainSceneTest : public GLDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    template<class T> T& Keep(T& object)
    {
        m_Objects.push_back(object.GetInstanceID());
        return object;
    }
    // A shader from its text, kept and known to the script mapper by its name.
    Shader& MakeShader(const char* text);

    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_RenderSettings = nullptr;
    ScriptMapper* m_ScriptMapper = nullptr;
    std::vector<int> m_Objects;
};
