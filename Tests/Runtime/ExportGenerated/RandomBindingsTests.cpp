// The scripts' Random: the exact Xorshift-128 sequence of a seed. Expected values were computed with a
// separate implementation of the generator (plain integer arithmetic in a script, not this code).

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/ScriptingRandom.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
void Seed(int seed)
{
    CallScript("RandomScripts", "SetSeed", { &seed });
}
}

TEST(RandomBindings, SeedZeroGivesTheDocumentedState)
{
    Seed(0);
    EXPECT_EQ(0u, gScriptingRand.x);
    EXPECT_EQ(1u, gScriptingRand.y);
    EXPECT_EQ(1812433254u, gScriptingRand.z);
    EXPECT_EQ(1900727103u, gScriptingRand.w);
    EXPECT_EQ(0, CallScriptInt("RandomScripts", "Seed"));
    CallScriptFloat("RandomScripts", "Value");
    // The seed reads the first state word, which moves with every draw.
    EXPECT_EQ(1, CallScriptInt("RandomScripts", "Seed"));
}

TEST(RandomBindings, StepsAndUnitFloatsOfASeed)
{
    ScriptingRand rand(12345);
    const uint32_t steps[] = { 692788716u, 3673367756u, 558115199u, 1391799970u, 589364589u };
    for (uint32_t step : steps)
        EXPECT_EQ(step, rand.Get());

    Seed(12345);
    const float values[] = { 0.586850703F, 0.899560571F, 0.53251642F, 0.91548574F };
    for (float value : values)
        EXPECT_FLOAT_EQ(value, CallScriptFloat("RandomScripts", "Value"));
}

TEST(RandomBindings, UnitFloatCoversBothEnds)
{
    // With x, y, z zero a step is w ^ (w >> 19).
    ScriptingRand rand;
    rand.x = rand.y = rand.z = rand.w = 0;
    EXPECT_EQ(0.0F, rand.GetFloat());
    rand.x = rand.y = rand.z = 0;
    rand.w = 0x7FFFF0u;  // steps to 0x7FFFFF, the largest 23-bit value
    EXPECT_EQ(1.0F, rand.GetFloat());
}

TEST(RandomBindings, IntegerRanges)
{
    Seed(42);
    struct Case { int min, max, expected; };
    const Case cases[] = {
        { -3, 3, -2 }, { -3, 3, -3 }, { -3, 3, 2 }, { -3, 3, -2 }, { -3, 3, -1 }, { -3, 3, -3 },
        { 3, -3, -2 }, { 3, -3, 1 }, { 3, -3, 1 }, { 3, -3, -1 }, { 3, -3, 3 }, { 3, -3, -2 },
        { 10, 100, 56 },
    };
    for (const Case& c : cases)
    {
        int min = c.min, max = c.max;
        EXPECT_EQ(c.expected, CallScriptInt("RandomScripts", "RangeInt", { &min, &max })) << c.min << " " << c.max;
    }

    // Equal ends return min without a step.
    ScriptingRand before = gScriptingRand;
    int five = 5;
    EXPECT_EQ(5, CallScriptInt("RandomScripts", "RangeInt", { &five, &five }));
    EXPECT_EQ(before.w, gScriptingRand.w);
    EXPECT_EQ(before.x, gScriptingRand.x);

    // Over many draws (-3, 3) never gives 3 and (3, -3) never gives -3.
    for (int i = 0; i < 200; ++i)
    {
        int a = -3, b = 3;
        int up = CallScriptInt("RandomScripts", "RangeInt", { &a, &b });
        int down = CallScriptInt("RandomScripts", "RangeInt", { &b, &a });
        ASSERT_TRUE(up >= -3 && up <= 2) << up;
        ASSERT_TRUE(down >= -2 && down <= 3) << down;
    }
}

TEST(RandomBindings, FloatRanges)
{
    Seed(7);
    float min = 2.0F, max = 5.0F;
    const float expected[] = { 3.52937037F, 2.97416097F, 2.91434234F };
    for (float value : expected)
        EXPECT_NEAR(value, CallScriptFloat("RandomScripts", "Range", { &min, &max }), 1e-6);
    float one = 1.0F;
    EXPECT_EQ(1.0F, CallScriptFloat("RandomScripts", "Range", { &one, &one }));
}

TEST(RandomBindings, ShapesFollowTheirDrawOrder)
{
    // onUnitSphere: z = 1 - 2u of the first draw.
    Seed(12345);
    EXPECT_NEAR(1.0F - 2.0F * 0.586850703F, CallScriptFloat("RandomScripts", "OnUnitSphereZ"), 1e-6);
    // insideUnitCircle: angle from the first draw, radius from the second.
    Seed(12345);
    double phi = 6.2831855 * (1.0 - 0.586850703);
    double radius = std::sqrt(1.0 - 0.899560571);
    EXPECT_NEAR(std::cos(phi) * radius, CallScriptFloat("RandomScripts", "InsideUnitCircleX"), 1e-5);

    // Draws of the seed 12345 used in the documented order (expected values from the separate script).
    struct Case { const char* method; const char* expected; };
    const Case cases[] = {
        { "Rotation", "0.14876 0.68436 0.05569 0.71163" },
        { "RotationUniform", "-0.45199 -0.61851 -0.13041 0.62940" },
        { "InsideUnitSphere", "0.64448 0.47097 -0.14079" },
    };
    for (const Case& c : cases)
    {
        Seed(12345);
        EXPECT_EQ(c.expected, CallScriptString("RandomScripts", c.method)) << c.method;
    }

    int draws = 500;
    ExpectChecks(CallScriptString("RandomScripts", "ShapesHold", { &draws }),
                 { { "onUnitSphere off the sphere", "0" }, { "insideUnitSphere outside", "0" }, { "insideUnitCircle outside", "0" },
                   { "rotation not unit or negative w", "0" }, { "rotationUniform not unit or negative w", "0" } });
}
