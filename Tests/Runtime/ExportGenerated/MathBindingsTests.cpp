// The math bindings through the scripts' Mathf, Vector3, Quaternion, Matrix4x4 and Bounds.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ExportGenerated/MathBindings.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

TEST(MathBindings, PowerOfTwoHelpers)
{
    struct Case { int value; int next; int closest; bool isPower; };
    const Case cases[] = {
        { 0, 0, 0, true },
        { 1, 1, 1, true },
        { 3, 4, 4, false },   // halfway between 2 and 4 goes up
        { 5, 8, 4, false },
        { 6, 8, 8, false },   // halfway between 4 and 8 goes up
        { 7, 8, 8, false },
        { 64, 64, 64, true },
        { 0x40000001, int(0x80000000u), 0x40000000, false },
    };
    for (const Case& c : cases)
    {
        int value = c.value;
        EXPECT_EQ(c.next, CallScriptInt("MathScripts", "NextPowerOfTwo", { &value })) << c.value;
        EXPECT_EQ(c.closest, CallScriptInt("MathScripts", "ClosestPowerOfTwo", { &value })) << c.value;
        EXPECT_EQ(c.isPower, CallScriptBool("MathScripts", "IsPowerOfTwo", { &value })) << c.value;
    }
}

TEST(MathBindings, GammaConversions)
{
    struct Case { const char* method; float value; double expected; };
    const Case cases[] = {
        { "GammaToLinear", -0.5F, -0.5 / 12.92 },
        { "GammaToLinear", 0.04045F, 0.04045 / 12.92 },
        { "GammaToLinear", 0.5F, std::pow(0.555 / 1.055, 2.4) },
        { "GammaToLinear", 2.0F, std::pow(2.0, 2.4) },
        { "LinearToGamma", -0.5F, 0.0 },
        { "LinearToGamma", 0.001F, 0.001 * 12.92 },
        { "LinearToGamma", 0.5F, std::pow(0.5, 0.41666) * 1.055 - 0.055 },
        { "LinearToGamma", 2.0F, std::pow(2.0, 0.41666) },  // above 1 without the linear part
    };
    for (const Case& c : cases)
    {
        float value = c.value;
        EXPECT_NEAR(c.expected, CallScriptFloat("MathScripts", c.method, { &value }), 1e-5) << c.method << " " << c.value;
    }
}

// The terrain's gradient noise, normalised as (noise + 0.69) / 1.483; the noise values are those of
// Tests/Runtime/Terrain/detail_reference.py ("noise"), and they differ from point to point.
TEST(MathBindings, PerlinNoiseIsTheTerrainsGradientNoiseNormalised)
{
    const struct
    {
        float x, y;
        double noise;
    } cases[] = { { 1.5F, 2.0F, 0.5 }, { -3.25F, 0.0F, -0.22412109375 }, { 100.0F, -7.5F, -0.25 }, { 0.3F, 0.7F, -0.11415602266788483 },
                  { 4.0F, -7.0F, 0.0 } };
    for (const auto& c : cases)
    {
        float x = c.x, y = c.y;
        EXPECT_NEAR((c.noise + 0.69) / 1.483, CallScriptFloat("MathScripts", "PerlinNoise", { &x, &y }), 1e-6) << x << ", " << y;
    }
}

TEST(MathBindings, QuaternionConstruction)
{
    struct Case { const char* method; std::vector<float> args; const char* expected; };
    const Case cases[] = {
        { "AngleAxis", { 90.0F, 0.0F, 0.0F, 0.0F }, "0.0000 0.0000 0.0000 1.0000" },  // zero axis
        { "AngleAxis", { 90.0F, 0.0F, 2.0F, 0.0F }, "0.0000 0.7071 0.0000 0.7071" },  // axis normalised
        { "AxisAngle", { 1.5707964F, 2.0F, 0.0F, 0.0F }, "0.7071 0.0000 0.0000 0.7071" },
        { "LookRotation", { 1.0F, 0.0F, 0.0F }, "0.0000 0.7071 0.0000 0.7071" },
        { "LookRotation", { 0.0F, 0.0F, 0.0F }, "0.0000 0.0000 0.0000 1.0000" },
        // Looking straight up: up is parallel, so the rotation turns z onto the view.
        { "LookRotation", { 0.0F, 2.0F, 0.0F }, "-0.7071 0.0000 0.0000 0.7071" },
    };
    for (const Case& c : cases)
    {
        std::vector<float> args = c.args;
        std::vector<void*> pointers;
        for (float& a : args)
            pointers.push_back(&a);
        EXPECT_EQ(c.expected, CallScriptString("MathScripts", c.method, pointers)) << c.method;
    }
    EXPECT_EQ("-1.0000 -2.0000 -3.0000 4.0000", CallScriptString("MathScripts", "InverseOfNonUnit"));
    EXPECT_EQ("0.0000 0.7071 0.0000 0.7071", CallScriptString("MathScripts", "FromTo"));
}

TEST(MathBindings, LookRotationOfZeroVectorLogsOnce)
{
    LogCapture log(LogCapture::kConsoleEntries);
    float zero = 0.0F;
    CallScriptString("MathScripts", "LookRotation", { &zero, &zero, &zero });
    CapturedLogEntry entry = log.Find("Look rotation viewing vector is zero");
    EXPECT_NE(-2, entry.line);
    float one = 1.0F;
    CallScriptString("MathScripts", "LookRotation", { &one, &zero, &zero });
    EXPECT_EQ(1u, log.Entries().size());
}

TEST(MathBindings, LookRotationMessageReachesTheScriptLogCallback)
{
    ExpectChecks(CallScriptString("MathScripts", "LookRotationSeenByLogCallback"),
                 { { "logged", "Look rotation viewing vector is zero (Log)" }, { "rotation", "0.0000 0.0000 0.0000 1.0000" } });
}

TEST(MathBindings, InterpolationClampsExceptUnclampedSlerp)
{
    float one = 1.0F, beyond = 1.5F, half = 0.5F, below = -1.0F;
    std::string atOne = CallScriptString("MathScripts", "SlerpAt", { &one });
    EXPECT_EQ(atOne, CallScriptString("MathScripts", "SlerpAt", { &beyond }));
    EXPECT_EQ("0.0000 0.0000 0.0000 1.0000", CallScriptString("MathScripts", "SlerpAt", { &below }));
    EXPECT_EQ("0.0000 0.3827 0.0000 0.9239", CallScriptString("MathScripts", "SlerpAt", { &half }));
    EXPECT_EQ(atOne, CallScriptString("MathScripts", "LerpAt", { &beyond }));
    EXPECT_EQ("0.0000 0.3827 0.0000 0.9239", CallScriptString("MathScripts", "LerpAt", { &half }));
    EXPECT_EQ("0.0000 0.7071 0.0000 0.7071", CallScriptString("MathScripts", "LerpShorterWay"));
    EXPECT_EQ(CallScriptString("MathScripts", "VectorSlerpAt", { &one }), CallScriptString("MathScripts", "VectorSlerpAt", { &beyond }));
    EXPECT_EQ("0.7071 0.0000 0.7071", CallScriptString("MathScripts", "VectorSlerpAt", { &half }));

    // The unclamped form: 1.5 of a quarter turn about y is 135 degrees.
    EXPECT_EQ("0.0000 0.9239 0.0000 0.3827", CallScriptString("MathScripts", "UnclampedSlerpAt", { &beyond }));
}

TEST(MathBindings, EulerAndAxisAngleConversions)
{
    float x = 10.0F, y = 20.0F, z = 30.0F;
    EXPECT_EQ("10.0000 20.0000 30.0000", CallScriptString("MathScripts", "EulerRoundTrip", { &x, &y, &z }));
    ExpectChecks(CallScriptString("MathScripts", "AxisOfIdentity"), { { "axis", "1.0000 0.0000 0.0000" }, { "angle", "0.0000" } });
    ExpectChecks(CallScriptString("MathScripts", "AxisOfQuarterTurn"), { { "axis", "0.0000 0.0000 1.0000" }, { "angle", "90.0000" } });
    ExpectChecks(CallScriptString("MathScripts", "OrthoNormalize"),
                 { { "normal", "0.0000 0.0000 1.0000" }, { "tangent", "1.0000 0.0000 0.0000" } });
}

TEST(MathBindings, MatrixOperations)
{
    EXPECT_TRUE(CallScriptBool("MathScripts", "TrsTimesInverseIsIdentity"));
    EXPECT_FALSE(CallScriptBool("MathScripts", "SingularMatrixInverts"));
    ExpectChecks(CallScriptString("MathScripts", "TransposeElement"), { { "m30", "7.0000" }, { "m03", "0.0000" } });
    // Ortho(-1, 1, -1, 1, 0, 2): m00 = 1, m22 = -1, m23 = -1; Perspective(90, 1, 1, 3): m00 = 1, m32 = -1.
    ExpectChecks(CallScriptString("MathScripts", "OrthoAndPerspective"),
                 { { "ortho m00", "1.0000" }, { "ortho m22", "-1.0000" }, { "ortho m23", "-1.0000" }, { "perspective m00", "1.0000" },
                   { "perspective m32", "-1.0000" } });
}

TEST(MathBindings, BoundsQueries)
{
    ExpectChecks(CallScriptString("MathScripts", "BoundsQueries"),
                 { { "contains a point inside", "True" }, { "contains a point outside", "False" }, { "squared distance", "4.0000" },
                   { "ray hits", "True" }, { "hit distance", "4.0000" }, { "ray above misses", "True" } });
}
