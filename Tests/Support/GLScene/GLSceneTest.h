#pragma once
// The scene a drawing test renders into on the GL test device: Tintcraft and the temporary texture pool
// set up, the light, scene and render manager classes started afresh, the window as large as the test
// image, and quality settings (with a level to adjust, Quality()), render settings (unless the
// description leaves them out) and a script mapper in their slots. Objects a test keeps are destroyed at
// its end, newest first (game objects with their components), before the managers go; then the render
// target and the current camera are unset and the frame's intermediate renderers dropped.

#include <string>
#include <vector>

#include "Runtime/Player/QualitySettings.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

class RenderSettings;
class ScriptMapper;
class Shader;
namespace Nerin
{
class Material;
}

struct GLSceneDesc
{
    // A RenderSettings manager in its slot (fog, ambient light, skybox at their defaults).
    bool renderSettings = true;
};

class GLSceneTest : public GLDeviceTest
{
protected:
    explicit GLSceneTest(const GLSceneDesc& desc = {}) : m_Desc(desc) {}
    void SetUp() override;
    void TearDown() override;

    // Keeps the object until the end of the test.
    template<class T> T& Keep(T& object)
    {
        m_Objects.push_back(object.GetInstanceID());
        return object;
    }
    // The current quality level.
    QualitySettings::QualitySetting& Quality();
    // A shader parsed from its text and registered with the script mapper under its name; kept, unless
    // `builtin`: then it lives as long as the process, as the built-in ones do (the engine keeps the
    // materials made from them).
    Shader& MakeShader(const std::string& text, bool builtin = false);
    // A material of the shader, kept.
    Nerin::Material& MakeMaterial(Shader& shader);

    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_RenderSettings = nullptr;
    ScriptMapper* m_ScriptMapper = nullptr;

private:
    GLSceneDesc m_Desc;
    std::vector<int> m_Objects;
};
