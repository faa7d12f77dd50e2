#pragma once
// Fixtures of the line and trail renderer tests, over the renderer fixture: a camera being rendered with a
// hand-set world-to-camera matrix, the strip the builder makes for given world points, the device's world
// matrix, the arguments of the renderer-layout script for a renderer's own state, reads driven by a type
// tree, and a time manager and delayed-call manager that the test controls.

#include <string>
#include <vector>

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/Engine/ObjectBytes.h"

class Camera;
class DelayedCallManager;
class TimeManager;
class TypeTree;

class LineTest : public RendererTest
{
protected:
    void TearDown() override;

    // A camera at `eye` turned by Euler angles (radians), made the render manager's current camera.
    Camera& MakeRenderingCamera(const Vector3f& eye, const Vector3f& euler);
    static const ChannelAssigns& Channels();
    Matrix4x4f DeviceWorldMatrix() const;
    // The bytes Build3DLine writes for the world points with the camera's world-to-camera matrix.
    static std::vector<uint8_t> ExpectedStrip(const LineParameters& parameters, const Camera& camera, const std::vector<Vector3f>& points);
    // The renderer fields as renderer_layout.py takes them, after the byte order.
    static std::string RendererBaseArguments(Renderer& renderer);

    // A time manager in its slot, at `seconds` of game time.
    void SetGameTime(double seconds);
    // A delayed-call manager in its slot; destroyed at the end of the test.
    DelayedCallManager& MakeDelayedCalls();

private:
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
};

// Script arguments: "x,y,z" and "r,g,b,a".
std::string LinePointArgument(const Vector3f& v);
std::string LineColorArgument(const ColorRGBA32& c);
