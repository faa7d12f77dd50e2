#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
// The runtime's factory, counting the lookups by name that reach it.
class CountingFactory : public IScriptingMethodFactory
{
public:
    ScriptingMethod* Produce(ScriptingTypePtr klass, const char* name, int options) override
    {
        m_Lookups++;
        return m_Real.Produce(klass, name, options);
    }
    ScriptingMethod* Produce(BackendNativeMethod method) override { return m_Real.Produce(method); }
    void Release(ScriptingMethod* method) override
    {
        m_Released++;
        m_Real.Release(method);
    }
    int m_Lookups = 0;
    int m_Released = 0;

private:
    ScriptingMethodFactory_Mono m_Real;
};

// A type provider answering from the loaded manager, counting the name lookups.
class CountingProvider : public IScriptingTypeProvider
{
public:
    BackendNativeType NativeTypeFor(const char* nameSpace, const char* name) override
    {
        m_Lookups++;
        return LoadedMonoManager().NativeTypeFor(nameSpace, name);
    }
    ScriptingTypePtr Provide(BackendNativeType type) override { return type; }
    void Release(ScriptingTypePtr) override {}
    int m_Lookups = 0;
};

struct Registries
{
    CountingFactory factory;
    CountingProvider provider;
    ScriptingTypeRegistry types{ &provider };
    ScriptingMethodRegistry methods{ &factory, &types };
};
}

TEST(ScriptingMethodRegistry, BaseClassHitIsCachedUnderBothClasses)
{
    Registries r;
    MonoClass* derived = GameClass("InheritsOnly");
    MonoClass* base = GameClass("BaseScript");
    ScriptingMethod* method = r.methods.GetMethod(derived, "OnEnable");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(mono_method_get_class(method->monoMethod), base);
    EXPECT_TRUE(method->isInstance);
    int lookups = r.factory.m_Lookups;

    EXPECT_EQ(r.methods.GetMethod(derived, "OnEnable"), method);
    EXPECT_EQ(r.methods.GetMethod(base, "OnEnable"), method);
    EXPECT_EQ(r.factory.m_Lookups, lookups);
    ASSERT_NE(r.methods.FindMethodsByNameFor(derived), nullptr);
    EXPECT_EQ(r.methods.FindMethodsByNameFor(derived)->count("OnEnable"), 1u);
}

TEST(ScriptingMethodRegistry, MissingMethodAsksTheFactoryOnce)
{
    Registries r;
    MonoClass* klass = GameClass("PlainClass");
    EXPECT_EQ(r.methods.GetMethod(klass, "NoSuchMethod"), nullptr);
    int lookups = r.factory.m_Lookups;
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(r.methods.GetMethod(klass, "NoSuchMethod"), nullptr);
    EXPECT_EQ(r.factory.m_Lookups, lookups);
}

TEST(ScriptingMethodRegistry, SearchOptionsFilterCachedRecords)
{
    Registries r;
    MonoClass* calls = GameClass("Calls");
    ScriptingMethod* add = r.methods.GetMethod(calls, "Add", kScriptingMethodStaticOnly);
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isInstance);

    int lookups = r.factory.m_Lookups;
    // The cached record is static: an instance-only lookup asks the factory again and finds nothing.
    EXPECT_EQ(r.methods.GetMethod(calls, "Add", kScriptingMethodInstanceOnly), nullptr);
    EXPECT_GT(r.factory.m_Lookups, lookups);
    ASSERT_EQ(r.methods.FindMethodsByNameFor(calls)->at("Add").size(), 1u);
    EXPECT_EQ(r.methods.FindMethodsByNameFor(calls)->at("Add")[0], add);
    EXPECT_EQ(r.methods.GetMethod(calls, "Add", kScriptingMethodNoArguments), nullptr);
    EXPECT_EQ(r.methods.GetMethod(calls, "Nothing", kScriptingMethodNoArguments)->isInstance, false);
}

TEST(ScriptingMethodRegistry, DontSearchBaseClassesConfinesTheSearch)
{
    Registries r;
    MonoClass* derived = GameClass("InheritsOnly");
    EXPECT_EQ(r.methods.GetMethod(derived, "OnEnable", kScriptingMethodDontSearchBaseClasses), nullptr);
    // The cached absence answers later lookups under the class too.
    EXPECT_EQ(r.methods.GetMethod(derived, "OnEnable"), nullptr);
}

TEST(ScriptingMethodRegistry, AllMethodsInWalksTheClassThenItsBases)
{
    Registries r;
    ScriptingMethodRegistry::VectorOfMethods methods;
    r.methods.AllMethodsIn(GameClass("DerivedScript"), methods, kScriptingMethodInstanceOnly);
    std::vector<std::string> updateOwners;
    for (ScriptingMethod* method : methods)
    {
        EXPECT_TRUE(method->isInstance);
        if (std::string(scripting_method_get_name(method)) == "Update")
            updateOwners.push_back(mono_class_get_name(mono_method_get_class(method->monoMethod)));
    }
    EXPECT_EQ(updateOwners, (std::vector<std::string>{ "DerivedScript", "BaseScript" }));

    ScriptingMethodRegistry::VectorOfMethods own;
    r.methods.AllMethodsIn(GameClass("DerivedScript"), own, kScriptingMethodDontSearchBaseClasses);
    for (ScriptingMethod* method : own)
        EXPECT_EQ(mono_method_get_class(method->monoMethod), GameClass("DerivedScript"));
}

TEST(ScriptingMethodRegistry, InvalidateFreesEveryRecordOnce)
{
    Registries r;
    MonoClass* calls = GameClass("Calls");
    ScriptingMethod* add = r.methods.GetMethod(calls, "Add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(r.methods.GetMethod(add->monoMethod), add);
    r.methods.GetMethod(GameClass("InheritsOnly"), "OnEnable");
    r.methods.GetMethod(calls, "Missing");
    r.methods.InvalidateCache();
    EXPECT_EQ(r.factory.m_Released, 2);
    EXPECT_EQ(r.methods.FindMethodsByNameFor(calls), nullptr);
}

TEST(ScriptingTypeRegistry, MissesStayCachedUntilInvalidated)
{
    Registries r;
    EXPECT_EQ(r.types.GetType("Game.Logic", "Nobody"), nullptr);
    EXPECT_EQ(r.types.GetType("Game.Logic", "Nobody"), nullptr);
    EXPECT_EQ(r.provider.m_Lookups, 1);

    MonoClass* player = r.types.GetType("Game.Logic", "Player");
    EXPECT_EQ(player, GameClass("Player", "Game.Logic"));
    EXPECT_EQ(r.types.GetType(player), player);
    r.types.InvalidateCache();
    r.types.GetType("Game.Logic", "Nobody");
    EXPECT_EQ(r.provider.m_Lookups, 3);

    MonoClass* string = mono_get_string_class();
    MonoReflectionType* typeObject = mono_type_get_object(mono_domain_get(), mono_class_get_type(string));
    EXPECT_EQ(r.types.GetType(typeObject), string);
    EXPECT_EQ(r.types.GetType((MonoReflectionType*)nullptr), nullptr);
}

TEST(ScriptingBackend, ClassesAndObjects)
{
    Registries r;
    MonoClass* derived = GameClass("DerivedScript");
    MonoClass* base = GameClass("BaseScript");
    EXPECT_EQ(scripting_class_get_parent(derived, r.types), base);
    EXPECT_TRUE(scripting_class_is_subclass_of(derived, base));
    EXPECT_TRUE(scripting_class_is_subclass_of(base, base));
    EXPECT_FALSE(scripting_class_is_subclass_of(base, derived));
    EXPECT_TRUE(scripting_class_is_enum(GameClass("Mood")));
    EXPECT_STREQ(scripting_class_get_namespace(GameClass("Player", "Game.Logic")), "Game.Logic");

    MonoClass* greeterClass = GameClass("Greeter");
    MonoObject* greeter = scripting_object_new(greeterClass);
    ASSERT_NE(greeter, nullptr);
    MonoObject* exception = nullptr;
    scripting_object_invoke_default_constructor(greeter, &exception);
    EXPECT_EQ(exception, nullptr);
    ScriptingMethod* next = r.methods.GetMethod(greeterClass, "Next");
    MonoObject* result = scripting_method_invoke(next, greeter, nullptr, &exception);
    EXPECT_EQ(*(int*)mono_object_unbox(result), 6);
    EXPECT_EQ(scripting_method_get_returntype(next, r.types), mono_get_int32_class());
    EXPECT_EQ(scripting_method_get_returntype(r.methods.GetMethod(GameClass("Calls"), "Throw"), r.types), nullptr);
    EXPECT_EQ(scripting_method_get_nth_argumenttype(r.methods.GetMethod(GameClass("Calls"), "Echo"), 0, r.types),
              mono_get_string_class());

    uint32_t weak = GetMonoScriptingObjectBinding().GCHandleWeakNew(greeter);
    EXPECT_EQ(GetMonoScriptingObjectBinding().GCHandleGetTarget(weak), greeter);
    GetMonoScriptingObjectBinding().GCHandleFree(weak);
}
