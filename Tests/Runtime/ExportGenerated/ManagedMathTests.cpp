// The managed value types (Vector2/3/4, Quaternion, Color, Color32, Rect, Bounds, Ray, Matrix4x4) and
// Mathf from script, against results numpy computed from the mathematical definitions
// (ManagedMathCases.py). Each case is its own check.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

TEST(ManagedMath, EveryCaseMatchesItsIndependentResult)
{
    MonoArray* results = reinterpret_cast<MonoArray*>(CallScript("ManagedMathCases", "Run"));
    ASSERT_NE(nullptr, results);
    const uintptr_t count = mono_array_length(results);
    EXPECT_GT(count, 500u);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const std::string line = MonoStringToCpp(mono_array_get(results, MonoString*, i));
        const size_t tab = line.find('\t');
        ASSERT_NE(std::string::npos, tab) << line;
        EXPECT_EQ('1', line[tab + 1]) << line.substr(0, tab) << ": " << line.substr(tab + 1);
    }
}
