// What scripts are written with, above the single bindings: the component shortcuts' types, the managed
// helpers of the engine assembly, and the components a script requires when it is added.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
class ScriptHelpers : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDefaultTagsAndLayerMasks(); }
};

// The shortcut properties and the engine class each one looks up, written out by hand.
struct Shortcut
{
    const char* property;
    int classID;
    const char* managedClass;
};
const Shortcut kShortcuts[] = {
    { "transform", 4, "Transform" },         { "rigidbody", 54, "Rigidbody" },       { "camera", 20, "Camera" },
    { "light", 108, "Light" },               { "animation", 111, "Animation" },      { "constantForce", 75, "ConstantForce" },
    { "renderer", 25, "Renderer" },          { "audio", 82, "AudioSource" },         { "guiText", 132, "GUIText" },
    { "networkView", 148, "NetworkView" },   { "guiElement", 133, "GUIElement" },    { "guiTexture", 131, "GUITexture" },
    { "collider", 56, "Collider" },          { "hingeJoint", 59, "HingeJoint" },     { "particleEmitter", 88, "ParticleEmitter" },
    { "particleSystem", 198, "ParticleSystem" },
};

MonoClass* PropertyType(MonoClass* klass, const char* property)
{
    MonoProperty* found = mono_class_get_property_from_name(klass, property);
    MonoMethod* getter = found != nullptr ? mono_property_get_get_method(found) : nullptr;
    if (getter == nullptr)
        return nullptr;
    return mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(getter)));
}

MonoObject* Text(const char* text) { return reinterpret_cast<MonoObject*>(mono_string_new(mono_domain_get(), text)); }
}

// Each shortcut on Component and on GameObject returns the managed class of its engine class, the one
// the class map gives the class ID, so a script reads rigidbody.mass without a cast.
TEST_F(ScriptHelpers, ShortcutsAreTypedWithTheClassTheyLookUp)
{
    MonoClass* component = mono_class_from_name(EngineImage(), "NerinEngine", "Component");
    MonoClass* gameObject = mono_class_from_name(EngineImage(), "NerinEngine", "GameObject");
    ASSERT_NE(nullptr, component);
    ASSERT_NE(nullptr, gameObject);
    for (const Shortcut& shortcut : kShortcuts)
    {
        SCOPED_TRACE(shortcut.property);
        MonoClass* expected = mono_class_from_name(EngineImage(), "NerinEngine", shortcut.managedClass);
        ASSERT_NE(nullptr, expected);
        EXPECT_EQ(expected, PropertyType(component, shortcut.property));
        EXPECT_EQ(expected, PropertyType(gameObject, shortcut.property));
        EXPECT_EQ(expected, GetScriptingManager().ClassIDToScriptingClass(shortcut.classID));
    }
}

TEST_F(ScriptHelpers, TranslateAndRotateTakeTheirSpace)
{
    ExpectChecks(CallScriptString("ScriptHelperScripts", "Translation"),
                 { { "self by default", "1.000 0.000 0.000" }, { "world", "0.000 0.000 1.000" },
                   { "components, self", "2.000 0.000 0.000" }, { "components, world", "0.000 0.000 2.000" },
                   { "relative to another", "-1.000 0.000 0.000" }, { "relative to none", "0.000 0.000 1.000" },
                   { "rotate self forward", "0.000 -1.000 0.000" }, { "rotate world forward", "1.000 0.000 0.000" },
                   { "rotate about an axis forward", "1.000 0.000 0.000" }, { "forward set", "-1.000 0.000 0.000" },
                   { "right after forward set", "0.000 0.000 1.000" } });
}

TEST_F(ScriptHelpers, ChildrenAreEnumeratedAndSearched)
{
    ExpectChecks(CallScriptString("ScriptHelperScripts", "Children"),
                 { { "children", "ABC" }, { "rigidbody in children", "True" }, { "rigidbodies in children", "1" },
                   { "found by type", "True" }, { "all found by type", "1" }, { "shortcut on the child", "1" } });
}

// Expected texts written by hand: UTF-8 bytes in lower-case hex, a space as '+', a lone '%' kept.
TEST_F(ScriptHelpers, URLEscapingAndFormData)
{
    ExpectChecks(CallScriptString("ScriptHelperScripts", "Escaping"),
                 { { "escaped", "caf%c3%a9+%26+cr%c3%a8me%2f1" },
                   { "unescaped", "caf\xc3\xa9 & cr\xc3\xa8me/1%" },
                   { "form data", "name=Ann+Lee&score=42&note=a%26b%3dc" },
                   { "form type", "application/x-www-form-urlencoded" } });
}

TEST_F(ScriptHelpers, PlanesAndCurves)
{
    ExpectChecks(CallScriptString("ScriptHelperScripts", "PlanesAndCurves"),
                 { { "hit going down", "True" }, { "distance", "5.000" }, { "hit going up", "False" },
                   { "above", "True" }, { "below", "False" }, { "three points' normal", "0.000 1.000 0.000" },
                   { "linear at half", "2.000" }, { "ease at a quarter", "0.156" }, { "smoothed angle goes the short way", "True" } });
}

// The type, generic and name forms of AddComponent all add the rigidbody first: the script's Awake
// already sees it.
TEST_F(ScriptHelpers, EveryAddComponentFormAddsTheRequiredComponentsFirst)
{
    for (const char* form : { "type", "generic", "name" })
    {
        SCOPED_TRACE(form);
        ExpectChecks(CallScriptString("ScriptHelperScripts", "Required", { Text(form) }),
                     { { "awake saw", "rigidbody of mass 1" }, { "components", "3" } });
    }
}

TEST_F(ScriptHelpers, RequiredComponentsAreAddedOnceAndLoopsEnd)
{
    LogCapture log(LogCapture::kConsoleEntries);
    ExpectChecks(CallScriptString("ScriptHelperScripts", "RequiredCases"),
                 { { "one rigidbody when there is one", "1" }, { "required script", "True" }, { "its rigidbody", "True" },
                   { "inherited requirement", "True" }, { "loop a", "1" }, { "loop b", "1" },
                   { "script added without its abstract requirement", "True" }, { "no collider", "True" },
                   { "a box collider meets a collider requirement", "3" }, { "a derived script meets a script requirement", "1" },
                   { "a filter without a source or listener", "True" }, { "nothing added with it", "1" } });
    EXPECT_EQ(1, log.Count("Adding component failed. Add required component of type 'MeshCollider' or 'BoxCollider'"));
    EXPECT_EQ(1, log.Count("Adding component failed. Add required component of type 'AudioListener' or 'AudioSource'"));
}
