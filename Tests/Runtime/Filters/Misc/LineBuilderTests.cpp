// The line builder against a numpy reference (straight, bent and degenerate lines, colours with and
// without the gradient, swapped colour order), and the behaviours the reference encodes checked by name.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
struct StripVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(StripVertex) == kLineVertexSize, "the builder's vertex");

// A camera at `eye` turned by Euler angles (radians), as a camera's world-to-camera matrix is made: the
// inverse placement, then z flipped.
Matrix4x4f CameraMatrix(const Vector3f& eye, const Vector3f& euler)
{
    Matrix4x4f placement, flip;
    placement.SetTRInverse(eye, EulerToQuaternion(euler));
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    return flip * placement;
}

struct StripInput
{
    Matrix4x4f camera;
    float startWidth = 1.0F;
    float endWidth = 1.0F;
    std::vector<ColorRGBA32> colors;  // two colours, or five gradient stops
    bool swapRedBlue = false;
    std::vector<Vector3f> points;
};

struct StripResult
{
    std::vector<StripVertex> vertices;
    MinMaxAABB box;
};

StripResult BuildStrip(const StripInput& in)
{
    const bool saved = gGraphicsCaps.needsToSwizzleVertexColors;
    gGraphicsCaps.needsToSwizzleVertexColors = in.swapRedBlue;
    StripResult out;
    out.vertices.resize(in.points.size() * 2);
    std::memset(static_cast<void*>(out.vertices.data()), 0xCD, out.vertices.size() * sizeof(StripVertex));
    LineParameters parameters;
    parameters.outVertices = out.vertices.data();
    parameters.outAABB = &out.box;
    parameters.cameraTransform = in.camera;
    parameters.startWidth = in.startWidth;
    parameters.endWidth = in.endWidth;
    if (in.colors.size() == 5)
        parameters.gradient = in.colors.data();
    else
    {
        parameters.m_StartColor = in.colors[0];
        parameters.m_EndColor = in.colors[1];
    }
    Build3DLine(&parameters, in.points.data(), int(in.points.size()));
    gGraphicsCaps.needsToSwizzleVertexColors = saved;
    return out;
}

template<class T>
void LineBuilderAppend(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

StripResult ReferenceStrip(const StripInput& in)
{
    std::vector<uint8_t> input;
    for (int i = 0; i < 16; ++i)
        LineBuilderAppend(input, in.camera[i]);
    LineBuilderAppend(input, in.startWidth);
    LineBuilderAppend(input, in.endWidth);
    LineBuilderAppend(input, int32_t(in.colors.size() == 5 ? 1 : 0));
    for (const ColorRGBA32& c : in.colors)
        LineBuilderAppend(input, c);
    LineBuilderAppend(input, int32_t(in.swapRedBlue ? 1 : 0));
    LineBuilderAppend(input, int32_t(in.points.size()));
    for (const Vector3f& p : in.points)
        LineBuilderAppend(input, p);
    const std::vector<uint8_t> output = RunRendererScript("Misc/line_strip_reference.py", "", input);
    StripResult out;
    const size_t vertexBytes = in.points.size() * 2 * sizeof(StripVertex);
    if (output.size() != vertexBytes + 24)
    {
        ADD_FAILURE() << "the reference wrote " << output.size() << " bytes";
        return out;
    }
    out.vertices.resize(in.points.size() * 2);
    std::memcpy(out.vertices.data(), output.data(), vertexBytes);
    std::memcpy(&out.box.m_Min, output.data() + vertexBytes, 12);
    std::memcpy(&out.box.m_Max, output.data() + vertexBytes + 12, 12);
    return out;
}

bool LineBuilderNear(float a, float b)
{
    return std::fabs(a - b) <= 1e-5F * (1.0F + std::fabs(b));
}

const Matrix4x4f kFront = CameraMatrix(Vector3f(0.0F, 0.0F, -5.0F), Vector3f(0.0F, 0.0F, 0.0F));
const ColorRGBA32 kWhite(255, 255, 255, 255);
const std::vector<ColorRGBA32> kFadingStops = {kWhite, kWhite, kWhite, kWhite, ColorRGBA32(255, 255, 255, 0)};
} // namespace

TEST(LineBuilder, StripsMatchTheNumpyReference)
{
    const Matrix4x4f tilted = CameraMatrix(Vector3f(1.5F, 2.0F, -6.0F), Vector3f(0.3F, -0.2F, 0.1F));
    const struct
    {
        const char* what;
        StripInput input;
    } cases[] = {
        {"straight, two colours", {kFront, 1.0F, 1.0F, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 128)}, false,
                                   {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}}},
        {"bent with unequal segments, widths and a tilted camera",
         {tilted, 0.5F, 2.0F, {ColorRGBA32(10, 200, 30, 255), ColorRGBA32(250, 20, 130, 0)}, false,
          {{0, 0, 0}, {0.25F, 1, 0.5F}, {4, 1.5F, -1}, {5, -2, 2}}}},
        {"repeated points and a segment along the view ray", {kFront, 1.0F, 1.0F, {kWhite, kWhite}, false,
                                                               {{0, 0, 0}, {0, 0, 0}, {0, 0, 3}, {1, 1, 3}}}},
        {"a gradient over five points", {tilted, 1.0F, 0.25F, kFadingStops, false, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}}}},
        {"a gradient of distinct stops over nine points",
         {kFront, 1.0F, 1.0F,
          {ColorRGBA32(0, 255, 10, 0), ColorRGBA32(255, 0, 200, 255), ColorRGBA32(3, 7, 250, 9), ColorRGBA32(128, 128, 0, 64),
           ColorRGBA32(255, 1, 0, 200)},
          false,
          {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}}}},
        {"a start width of 0", {kFront, 0.0F, 3.0F, {kWhite, ColorRGBA32(0, 0, 0, 0)}, false, {{0, 0, 0}, {0, 2, 0}}}},
        {"red and blue exchanged", {tilted, 1.0F, 1.0F, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 50, 255, 255)}, true,
                                    {{0, 0, 0}, {1, 2, 3}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const StripResult built = BuildStrip(c.input);
        const StripResult expected = ReferenceStrip(c.input);
        ASSERT_EQ(expected.vertices.size(), built.vertices.size());
        for (size_t v = 0; v < built.vertices.size(); ++v)
        {
            const StripVertex& a = built.vertices[v];
            const StripVertex& b = expected.vertices[v];
            SCOPED_TRACE("vertex " + std::to_string(v));
            EXPECT_TRUE(LineBuilderNear(a.x, b.x) && LineBuilderNear(a.y, b.y) && LineBuilderNear(a.z, b.z))
                << a.x << " " << a.y << " " << a.z << " expected " << b.x << " " << b.y << " " << b.z;
            EXPECT_EQ(b.color, a.color) << int(a.color.r) << " " << int(a.color.g) << " " << int(a.color.b) << " " << int(a.color.a);
            EXPECT_EQ(b.u, a.u);
            EXPECT_EQ(b.v, a.v);
        }
        EXPECT_EQ(expected.box.m_Min, built.box.m_Min);
        EXPECT_EQ(expected.box.m_Max, built.box.m_Max);
    }
}

TEST(LineBuilder, TheVertexIsTheDefaultLayoutOfPositionColourAndUV)
{
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0), kLineChannelMask);
    EXPECT_EQ(kLineVertexSize, GetVertexSize(kLineChannelMask));
}

// Seen from the front, a line along x: each point's two vertices lie half the width above and below it.
TEST(LineBuilder, SidesFollowTheScreenPlaneAndTheLastSegment)
{
    StripInput in{kFront, 2.0F, 2.0F, {kWhite, kWhite}, false, {{-1, 0, 0}, {0.5F, 0, 0}, {3, 0, 0}}};
    const StripResult strip = BuildStrip(in);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("point " + std::to_string(i));
        const StripVertex& below = strip.vertices[2 * i];
        const StripVertex& above = strip.vertices[2 * i + 1];
        EXPECT_FLOAT_EQ(in.points[i].x, below.x);
        EXPECT_FLOAT_EQ(in.points[i].x, above.x);
        EXPECT_FLOAT_EQ(2.0F, std::fabs(above.y - below.y)) << "the last point is widened along the last segment too";
        EXPECT_EQ(1.0F, below.v);
        EXPECT_EQ(0.0F, above.v);
    }
    // u and the colour follow the point index, not the length: the middle point sits at t = 0.5.
    EXPECT_EQ(0.5F, strip.vertices[2].u);
    // The box holds the points alone, not the width.
    EXPECT_EQ(Vector3f(-1, 0, 0), strip.box.m_Min);
    EXPECT_EQ(Vector3f(3, 0, 0), strip.box.m_Max);
}

TEST(LineBuilder, SideVectorIsZeroAtRepeatedPointsAndAlongTheViewRay)
{
    // Point 0 repeats point 1; points 2 and 3 lie on the camera's axis, so segment 2 runs along the view ray.
    StripInput in{kFront, 1.0F, 1.0F, {kWhite, kWhite}, false, {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 4}}};
    const StripResult strip = BuildStrip(in);
    for (size_t i : {size_t(0), size_t(2), size_t(3)})
    {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(strip.vertices[2 * i].x, strip.vertices[2 * i + 1].x);
        EXPECT_EQ(strip.vertices[2 * i].y, strip.vertices[2 * i + 1].y);
    }
    EXPECT_NE(strip.vertices[2].y, strip.vertices[3].y) << "point 1 has a real segment to point 2";
}

TEST(LineBuilder, ColoursBlendByChannel)
{
    const ColorRGBA32 black(0, 0, 0, 0);
    const std::vector<ColorRGBA32> rising = {black, black, black, black, kWhite};
    const std::vector<ColorRGBA32> steps = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(100, 100, 100, 100), ColorRGBA32(7, 7, 7, 7),
                                            ColorRGBA32(9, 9, 9, 9), ColorRGBA32(11, 11, 11, 11)};
    const struct
    {
        const char* what;
        std::vector<ColorRGBA32> stops;
        float t;
        ColorRGBA32 expected;
    } gradientCases[] = {
        {"t = 0 is stop 0 exactly", kFadingStops, 0.0F, kWhite},
        {"255 toward 0 by 255/256 gives 0", kFadingStops, 1.0F, ColorRGBA32(255, 255, 255, 0)},
        {"0 toward 255 by 255/256 gives 254", rising, 1.0F, ColorRGBA32(254, 254, 254, 254)},
        {"t = 0.25 is segment 0 at 255/256", steps, 0.25F, ColorRGBA32(99, 99, 99, 99)},
        {"t = 0.5 is segment 1 at 255/256, falling", steps, 0.5F, ColorRGBA32(7, 7, 7, 7)},
        {"t = 0.75 + is segment 3 at the start", steps, 0.7500038F, ColorRGBA32(9, 9, 9, 9)},
    };
    for (const auto& c : gradientCases)
    {
        SCOPED_TRACE(c.what);
        const ColorRGBA32 got = LineGradientColor(c.stops.data(), c.t);
        EXPECT_EQ(c.expected, got) << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }

    const ColorRGBA32 from(0, 255, 100, 10), to(255, 0, 100, 250);
    EXPECT_EQ(from, LineBlendColors(from, to, 0.0F));
    EXPECT_EQ(to, LineBlendColors(from, to, 1.0F));
    EXPECT_EQ(ColorRGBA32(128, 128, 100, 130), LineBlendColors(from, to, 0.5F));
}
