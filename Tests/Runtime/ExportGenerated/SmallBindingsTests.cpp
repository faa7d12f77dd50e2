// LOD groups, gradients, gizmos, light probe groups and the cursor, from C#.

#include <gtest/gtest.h>

#include <charconv>

#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/LightProbeGroup.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// A float as C# prints it with "R": the shortest text that reads back the same.
std::string ShortestFloat(float value)
{
    char buffer[32];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

class SmallBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object);
    }
    template<class T>
    T& Make(const char* name, const char* component)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return *static_cast<T*>(go->QueryComponentImplementation(Object::StringToClassID(component)));
    }
    // A wrapper whose engine object is gone.
    MonoObject* DestroyedWrapper(const char* component)
    {
        Nerin::Component& made = Make<Nerin::Component>("destroyed", component);
        MonoObject* wrapper = ObjectToScriptingObjectImpl(&made);
        DestroyObjectHighLevel(made.GetGameObjectPtr());
        return wrapper;
    }

    std::vector<int> m_Ids;
};
}

TEST_F(SmallBindings, LODGroupLevelsSizeAndReferencePoint)
{
    LODGroup& group = Make<LODGroup>("group", "LODGroup");
    Renderer& first = Make<Renderer>("first", "MeshRenderer");
    MonoObject* destroyed = DestroyedWrapper("MeshRenderer");
    LogCapture log;
    const std::string reported = CallScriptString("SmallScripts", "LODGroupCalls",
                                                  { ObjectToScriptingObjectImpl(&group), ObjectToScriptingObjectImpl(&first), destroyed });
    ExpectChecks(reported, {
                               { "size", "5" },
                               { "localReferencePoint", "(1, 2, 3)" },
                               // Without renderer bounds the group is one unit at its origin.
                               { "size after RecalculateBounds", "1" },
                               { "localReferencePoint after RecalculateBounds", "(0, 0, 0)" },
                               { "enabled after false", "False" },
                               { "enabled after true", "True" },
                               { "SetLODS 0.6 0.3 0.1", "3" },
                               { "SetLODS 0.6 0.6", "3" },
                               { "SetLODS 1.5 1.2", "3" },
                               { "SetLODS ten", "8" },
                               { "ForceLOD 1", "done" },
                               { "ForceLOD -1", "done" },
                               { "SetLODS null", "0" },
                               { "SetLODS 2.0 -1", "2" },
                           });
    EXPECT_EQ(2, log.Count("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level."));
    EXPECT_EQ(1, log.Count("SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"));

    // The last levels: heights clamped to 0..1; the renderers by instance ID, 0 for null and destroyed.
    ASSERT_EQ(2, group.GetLODCount());
    EXPECT_FLOAT_EQ(1.0F, group.GetLOD(0).screenRelativeHeight);
    EXPECT_FLOAT_EQ(0.0F, group.GetLOD(1).screenRelativeHeight);
    const auto& renderers = group.GetLOD(0).renderers;
    ASSERT_EQ(3u, renderers.size());
    EXPECT_EQ(first.GetInstanceID(), renderers[0].renderer.GetInstanceID());
    EXPECT_EQ(0, renderers[1].renderer.GetInstanceID());
    EXPECT_EQ(0, renderers[2].renderer.GetInstanceID());
    EXPECT_EQ(0u, group.GetLOD(1).renderers.size());
}

TEST_F(SmallBindings, DestroyedLODGroupRaisesAfterTheLevelsAreChecked)
{
    MonoObject* group = DestroyedWrapper("LODGroup");
    LogCapture log;
    ExpectChecks(CallScriptString("SmallScripts", "DestroyedLODGroupCalls", { group }),
                 {
                     { "size", "NullReferenceException: " },
                     { "SetLODS valid", "NullReferenceException: " },
                     { "SetLODS refused", "done" },
                     { "ForceLOD", "NullReferenceException: " },
                 });
    EXPECT_EQ(1, log.Count("SetLODs: Attempting to set LOD where the screen relative size"));
}

TEST(GradientBindings, KeysEvaluationAndRefusedArrays)
{
    // The bytes the gradient keeps for the colour the script stores.
    GradientNEW reference;
    GradientNEW::ColorKey keys[2] = { GradientNEW::ColorKey(ColorRGBAf(0.5F, 0.2F, 1.0F, 0.1F), 0.3F),
                                      GradientNEW::ColorKey(ColorRGBAf(0.0F, 1.0F, 0.0F, 1.0F), 0.7F) };
    reference.SetColorKeys(keys, 2);
    const ColorRGBA32 stored = reference.GetKey(0);
    const std::string storedColour = "(" + ShortestFloat(stored.r / 255.0F) + ", " + ShortestFloat(stored.g / 255.0F) + ", " +
                                     ShortestFloat(stored.b / 255.0F) + ", 1)";

    LogCapture log;
    const std::string nullReference = "NullReferenceException: ";
    ExpectChecks(CallScriptString("SmallScripts", "GradientCalls"),
                 {
                     { "default keys", "c(1, 1, 1, 1)@0 c(1, 1, 1, 1)@1 a1@0 a1@1" },
                     { "Evaluate 0", "(1, 0, 0, 1)" },
                     { "Evaluate -3", "(1, 0, 0, 1)" },
                     { "Evaluate 1", "(0, 0, 1, 0)" },
                     { "Evaluate 7", "(0, 0, 1, 0)" },
                     { "stored colour", storedColour },
                     { "stored time whole steps", "True" },
                     { "nine colour keys", "True" },
                     { "nine alpha keys", "True" },
                     { "null colour keys", "True" },
                     { "null alpha keys", "True" },
                     { "SetKeys nine colours null alphas", "True" },
                     { "SetKeys null colours", "True" },
                     { "eight alpha keys", "8" },
                     { "released Evaluate", nullReference },
                     { "released colorKeys", nullReference },
                     { "released set refused", "done" },
                     { "released set", nullReference },
                     { "released SetKeys", nullReference },
                 });
    EXPECT_EQ(2, log.Count("Max number of color keys is 8 (given 9)"));
    EXPECT_EQ(1, log.Count("Max number of alpha keys is 8 (given 9)"));
    EXPECT_EQ(3, log.Count("SetKeys: Invalid input ColorKey array"));
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input AlphaKey array"));
}

TEST(GizmoBindings, PlayerDrawsNothingAndKeepsNothing)
{
    ExpectChecks(CallScriptString("SmallScripts", "GizmoCalls"), { { "color", "(1, 1, 1, 1)" }, { "matrix", "True" } });
}

TEST_F(SmallBindings, LightProbeGroupHasNoPositionsAndNeverRaises)
{
    LightProbeGroup& group = Make<LightProbeGroup>("probes", "LightProbeGroup");
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "probePositions", "0" }, { "set", "0" }, { "set null", "done" }, { "array type", "Vector3[]" } };
    ExpectChecks(CallScriptString("SmallScripts", "LightProbeGroupCalls", { ObjectToScriptingObjectImpl(&group) }), expected);
    ExpectChecks(CallScriptString("SmallScripts", "LightProbeGroupCalls", { DestroyedWrapper("LightProbeGroup") }), expected);
}

TEST(CursorBindings, TextureBecomesTheSoftwareCursorAndNullRestoresTheDefault)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, texture);
    Texture2D* gone = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
    MonoObject* goneWrapper = ObjectToScriptingObjectImpl(gone);
    DestroySingleObject(gone);

    int software = 1, automatic = 0;
    CallScript("SmallScripts", "SetCursor", { ObjectToScriptingObjectImpl(texture), &software });
    EXPECT_EQ(texture, Cursors::GetSoftwareCursor());
    EXPECT_FLOAT_EQ(3.0F, Cursors::GetCursorHotspot().x);
    EXPECT_FLOAT_EQ(4.0F, Cursors::GetCursorHotspot().y);
    CallScript("SmallScripts", "SetCursor", { nullptr, &automatic });
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor());
    CallScript("SmallScripts", "SetCursor", { ObjectToScriptingObjectImpl(texture), &software });
    CallScript("SmallScripts", "SetCursor", { goneWrapper, &software });
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor());
    DestroySingleObject(texture);
}
