// The liveness walk from static fields, on a game assembly whose name begins like the runtime's own
// libraries ("SystemsInventory.dll"): every kind of static a script can hold an object in is followed.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptLiveness.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
struct Reported
{
    MonoClassField* label = nullptr;
    std::multiset<std::string> labels;
};

void Collect(ScriptingObjectPtr* objects, int count, void* userData)
{
    Reported& reported = *static_cast<Reported*>(userData);
    for (int i = 0; i < count; ++i)
    {
        MonoString* text = nullptr;
        mono_field_get_value(objects[i], reported.label, &text);
        char* utf8 = mono_string_to_utf8(text);
        reported.labels.insert(utf8);
        mono_free(utf8);
    }
}

MonoImage* LoadInventory()
{
    LoadedMonoManager();
    const std::string path = TestDataFolder() + "/Managed/SystemsInventory.dll";
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}

void CallStatic(MonoImage* image, const char* className, const char* method)
{
    MonoClass* klass = mono_class_from_name(image, "", className);
    ASSERT_NE(nullptr, klass);
    MonoMethod* found = mono_class_get_method_from_name(klass, method, 0);
    ASSERT_NE(nullptr, found);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found, nullptr, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
}
}

TEST(ScriptLiveness, EveryKindOfStaticKeepsItsObjectWhateverTheAssemblyIsCalled)
{
    MonoImage* image = LoadInventory();
    ASSERT_NE(nullptr, image);
    CallStatic(image, "Inventory", "Fill");
    CallStatic(image, "StructStatics", "Touch");
    MonoClass* marker = mono_class_from_name(image, "", "Marker");
    ASSERT_NE(nullptr, marker);

    Reported reported;
    reported.label = mono_class_get_field_from_name(marker, "label");
    ScriptLivenessCalculation* calculation = mono_nerin_liveness_calculation_begin(marker, 16, &Collect, &reported);
    mono_nerin_liveness_calculation_from_statics(calculation);
    mono_nerin_liveness_calculation_end(calculation);

    const std::multiset<std::string> expected = {
        "plain static",         "struct static",         "struct in a struct static", "struct array element",
        "generic struct static", "generic class list",   "generic class static",      "dictionary value",
        "static of a struct",
    };
    EXPECT_EQ(expected, reported.labels);
}

// The walk only reads: a class whose statics were never touched gets none made, and its static
// constructor does not run.
TEST(ScriptLiveness, TheWalkRunsNoStaticConstructor)
{
    MonoImage* image = LoadInventory();
    ASSERT_NE(nullptr, image);
    MonoClass* marker = mono_class_from_name(image, "", "Marker");
    Reported reported;
    reported.label = mono_class_get_field_from_name(marker, "label");
    ScriptLivenessCalculation* calculation = mono_nerin_liveness_calculation_begin(marker, 16, &Collect, &reported);
    mono_nerin_liveness_calculation_from_statics(calculation);
    mono_nerin_liveness_calculation_end(calculation);
    EXPECT_EQ(0u, reported.labels.count("never constructed"));
}
