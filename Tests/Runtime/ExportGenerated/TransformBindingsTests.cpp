// Transform bindings on live game objects: moving, rotating, parenting and the failures scripts see.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
class TransformBindings : public ::testing::Test
{
protected:
    Transform& Make(const char* name)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return go->GetComponent<Transform>();
    }
    // Objects a test destroyed itself are gone from the registry.
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* go = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(go);
    }
    static MonoObject* W(Transform& t) { return ObjectToScriptingObjectImpl(&t); }

    std::vector<int> m_Ids;
};
}

TEST_F(TransformBindings, SameObjectGivesTheSameWrapper)
{
    Transform& t = Make("Cube");
    MonoObject* first = W(t);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, W(t));
    EXPECT_EQ(t.GetInstanceID(), GetInstanceIDFromScriptingWrapper(first));
}

TEST_F(TransformBindings, MoveScaleAndRotate)
{
    Transform& t = Make("Mover");
    ExpectChecks(CallScriptString("TransformScripts", "MoveAndScale", { W(t) }),
                 { { "position", "2.000 2.000 3.000" }, { "localPosition", "2.000 2.000 3.000" }, { "lossyScale", "2.000 2.000 2.000" } });
    EXPECT_FLOAT_EQ(2.0F, t.GetPosition().x);
    // The scale of 2 from above stays: points scale, directions do not.
    ExpectChecks(CallScriptString("TransformScripts", "RotateAndConvert", { W(t) }),
                 { { "rotation", "0.000 0.707 0.000 0.707" }, { "forward", "1.000 0.000 0.000" },
                   { "TransformPoint", "2.000 0.000 5.000" }, { "InverseTransformPoint", "0.000 0.000 0.500" },
                   { "localEulerAngles", "0.000 180.000 0.000" }, { "after RotateAround", "0.000 270.000 0.000" } });
    ExpectChecks(CallScriptString("TransformScripts", "LookAt", { W(t) }),
                 { { "looking along x", "0.000 0.707 0.000 0.707" }, { "looking at its own position", "0.000 0.707 0.000 0.707" } });
    ExpectChecks(CallScriptString("TransformScripts", "ChangedFlag", { W(t) }), { { "cleared", "False" }, { "set", "True" } });
}

TEST_F(TransformBindings, ParentingKeepsWorldPosition)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child");
    ExpectChecks(CallScriptString("TransformScripts", "Parenting", { W(parent), W(child) }),
                 { { "position", "1.000 0.000 0.000" }, { "localPosition", "-9.000 0.000 0.000" }, { "parent", "True" }, { "root", "True" },
                   { "childCount", "1" }, { "GetChild(0)", "True" }, { "child of the parent", "True" }, { "child of itself", "True" },
                   { "parent child of the child", "False" }, { "position as a root", "1.000 0.000 0.000" }, { "no parent", "True" },
                   { "childCount afterwards", "0" } });
    EXPECT_EQ(nullptr, child.GetParent());
    ExpectChecks(CallScriptString("TransformScripts", "FindAndDetach", { W(parent), W(child) }),
                 { { "found", "True" }, { "missing", "True" }, { "childCount", "0" }, { "detached", "True" } });
}

TEST_F(TransformBindings, FailuresRaiseTheDocumentedExceptions)
{
    Transform& t = Make("Lonely");
    EXPECT_EQ("Transform child out of bounds", CallScriptString("TransformScripts", "ChildOutOfBounds", { W(t) }));
    EXPECT_EQ("null reference ''", CallScriptString("TransformScripts", "IsChildOfNull", { W(t) }));
}

TEST_F(TransformBindings, DestroyedObjectRaisesNullReferenceAndEqualsNull)
{
    Transform& t = Make("Doomed");
    MonoObject* wrapper = W(t);
    Nerin::GameObject* go = &t.GetGameObject();
    DestroyObjectHighLevel(go);
    EXPECT_TRUE(CallScriptBool("TransformScripts", "IsNull", { wrapper }));
    EXPECT_EQ("null reference ''", CallScriptString("TransformScripts", "UseDestroyed", { wrapper }));
}

// The per-frame getters of a wrapper that lost its cached pointer find the transform by its instance ID.
TEST_F(TransformBindings, FrameGettersOfAWrapperWithoutItsCachedPointer)
{
    Transform& t = Make("Uncached");
    t.SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F));
    t.SetLocalEulerAngles(Vector3f(0.0F, 90.0F, 0.0F));
    t.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    MonoObject* wrapper = W(t);
    SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    const std::string reported = CallScriptString("TransformScripts", "FrameGetters", { wrapper });
    SetCachedPtrOnScriptingWrapper(wrapper, &t);
    ExpectChecks(reported, {
                               { "position", "1.000 2.000 3.000" },
                               { "localPosition", "1.000 2.000 3.000" },
                               { "localEulerAngles", "0.000 90.000 0.000" },
                               { "rotation", "0.000 0.707 0.000 0.707" },
                               { "localRotation", "0.000 0.707 0.000 0.707" },
                               { "localScale", "2.000 2.000 2.000" },
                               { "lossyScale", "2.000 2.000 2.000" },
                               { "localToWorldMatrix", "1.000 2.000" },
                               { "worldToLocalMatrix", "1.500 -1.000" },
                           });
}

// A destroyed transform raises the empty null-reference exception from every per-frame getter.
TEST_F(TransformBindings, FrameGettersOfADestroyedTransformRaise)
{
    Transform& t = Make("Gone");
    MonoObject* wrapper = W(t);
    DestroyObjectHighLevel(&t.GetGameObject());
    const std::string raised = "null reference ''";
    ExpectChecks(CallScriptString("TransformScripts", "FrameGetters", { wrapper }),
                 {
                     { "position", raised },
                     { "localPosition", raised },
                     { "localEulerAngles", raised },
                     { "rotation", raised },
                     { "localRotation", raised },
                     { "localScale", raised },
                     { "lossyScale", raised },
                     { "localToWorldMatrix", raised },
                     { "worldToLocalMatrix", raised },
                 });
}

// The transform shortcut of a component, and a destroyed transform's position setter.
TEST_F(TransformBindings, ComponentShortcutAndSetterFailures)
{
    Transform& t = Make("Holder");
    EXPECT_EQ("transform of Holder", CallScriptString("TransformScripts", "TransformOf", { W(t) }));
    Transform* lone = CreateObjectFromCode<Transform>();
    EXPECT_EQ("NerinException 'The component is not attached to any game object!'",
              CallScriptString("TransformScripts", "TransformOf", { W(*lone) }));
    DestroySingleObject(lone);

    MonoObject* wrapper = W(t);
    DestroyObjectHighLevel(&t.GetGameObject());
    EXPECT_EQ("null reference ''", CallScriptString("TransformScripts", "TransformOf", { wrapper }));
    EXPECT_EQ("null reference ''", CallScriptString("TransformScripts", "SetPositionOfDestroyed", { wrapper }));
}

// The shortcut keeps the transform's wrapper after its first use. Once the component, or its whole game
// object, is destroyed, a script still holding the component sees the exception it saw without the kept
// wrapper, and the component's transform is not answered from it.
TEST_F(TransformBindings, KeptTransformShortcutRaisesOnceTheComponentIsDestroyed)
{
    for (bool wholeGameObject : { false, true })
    {
        Nerin::GameObject* go = CreateGameObject("Kept", "Transform", "OcclusionArea", nullptr);
        m_Ids.push_back(go->GetInstanceID());
        Nerin::Component* area = go->GetComponentPtrAtIndex(1);
        ASSERT_NE(nullptr, area);
        MonoObject* wrapper = ObjectToScriptingObjectImpl(area);
        ExpectChecks(CallScriptString("TransformScripts", "KeptTransform", { wrapper }), { { "same", "True" }, { "game object's", "True" } });
        EXPECT_EQ("transform of Kept", CallScriptString("TransformScripts", "TransformOf", { wrapper }));
        if (wholeGameObject)
            DestroyObjectHighLevel(go);
        else
            DestroyObjectHighLevel(area);
        EXPECT_EQ("null reference ''", CallScriptString("TransformScripts", "TransformOf", { wrapper })) << wholeGameObject;
    }
}

// The offsets the managed transform writes through name the fields they claim to: each one's bytes
// follow the change the engine's own calls make.
TEST_F(TransformBindings, ScriptFieldOffsetsNameTheirFields)
{
    const Transform::ScriptFieldOffsets offsets = Transform::GetScriptFieldOffsets();
    ASSERT_GE(offsets.localPosition, 0);
    Transform& parent = Make("Parent");
    Transform& t = Make("Child");
    auto bytes = [](const Transform& of, int offset) { return reinterpret_cast<const char*>(&of) + offset; };
    auto word = [&](const Transform& of, int offset) {
        uintptr_t value;
        std::memcpy(&value, bytes(of, offset), sizeof(value));
        return value;
    };
    auto byte = [&](const Transform& of, int offset) { return int(static_cast<uint8_t>(*bytes(of, offset))); };

    t.SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F));
    Vector3f stored;
    std::memcpy(&stored, bytes(t, offsets.localPosition), sizeof(stored));
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), stored);

    EXPECT_EQ(0u, word(t, offsets.father));
    EXPECT_EQ(word(parent, offsets.childrenBegin), word(parent, offsets.childrenEnd));
    t.SetParent(&parent);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&parent), word(t, offsets.father));
    EXPECT_NE(word(parent, offsets.childrenBegin), word(parent, offsets.childrenEnd));
    t.SetParent(nullptr);
    EXPECT_EQ(0u, word(t, offsets.father));
    EXPECT_EQ(word(parent, offsets.childrenBegin), word(parent, offsets.childrenEnd));

    t.SetChangedFlag(false);
    EXPECT_EQ(0, byte(t, offsets.changedFlag));
    t.SetChangedFlag(true);
    EXPECT_EQ(1, byte(t, offsets.changedFlag));
    t.GetLocalToWorldMatrix();
    ASSERT_TRUE(t.IsWorldMatrixCacheValid());
    EXPECT_EQ(1, byte(t, offsets.worldMatrixCacheValid));
    t.SetLocalPosition(Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(0, byte(t, offsets.worldMatrixCacheValid));

    EXPECT_EQ(0, byte(t, offsets.wantsTransformChanged));
    t.SupportedMessagesDidChange(8);
    EXPECT_EQ(1, byte(t, offsets.wantsTransformChanged));
    t.SupportedMessagesDidChange(0);
    EXPECT_EQ(0, byte(t, offsets.wantsTransformChanged));

    EXPECT_TRUE(CallScriptBool("TransformScripts", "PositionInPlace"));
}

// The mover's step on every kind of transform, through bound wrappers (a root's position is read and
// written in place) and through wrappers without their cached pointers (the engine's calls): the same
// positions, the changed flag, world matrices recomputed and children moved along.
TEST_F(TransformBindings, MoverStepMatchesTheEngineOnEveryHierarchy)
{
    enum Shape
    {
        kRoot,
        kRootWithChild,
        kChild,
    };
    for (Shape shape : { kRoot, kRootWithChild, kChild })
        for (bool bound : { true, false })
        {
            Transform& t = Make("Moved");
            Transform& other = Make("Other");
            t.SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F));
            Transform* child = nullptr;
            if (shape == kRootWithChild)
            {
                other.SetLocalPosition(Vector3f(0.0F, 1.0F, 0.0F));
                other.SetParent(&t, Transform::kNoSetParentOption);
                child = &other;
                child->GetLocalToWorldMatrix();
                child->SetChangedFlag(false);
            }
            if (shape == kChild)
            {
                other.SetLocalPosition(Vector3f(10.0F, 0.0F, 0.0F));
                other.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
                t.SetParent(&other);
            }
            ASSERT_EQ(Vector3f(1.0F, 2.0F, 3.0F), t.GetPosition()) << shape;
            t.GetLocalToWorldMatrix();
            ASSERT_TRUE(t.IsWorldMatrixCacheValid());
            t.SetChangedFlag(false);

            MonoObject* wrapper = W(t);
            if (!bound)
                SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
            const std::string reported = CallScriptString("TransformScripts", "MoveAlongX", { wrapper });
            if (!bound)
                SetCachedPtrOnScriptingWrapper(wrapper, &t);

            SCOPED_TRACE(testing::Message() << "shape " << shape << (bound ? ", bound" : ", without cached pointer"));
            EXPECT_EQ("2.000 2.000 3.000", reported);
            EXPECT_EQ(Vector3f(2.0F, 2.0F, 3.0F), t.GetPosition());
            EXPECT_TRUE(t.GetChangedFlag());
            EXPECT_EQ(Vector3f(2.0F, 2.0F, 3.0F), t.GetLocalToWorldMatrix().GetPosition());
            if (shape == kChild)
            {
                EXPECT_EQ(Vector3f(-4.0F, 1.0F, 1.5F), t.GetLocalPosition());
            }
            if (child != nullptr)
            {
                EXPECT_TRUE(child->GetChangedFlag());
                EXPECT_EQ(Vector3f(2.0F, 3.0F, 3.0F), child->GetLocalToWorldMatrix().GetPosition());
                EXPECT_EQ(Vector3f(2.0F, 3.0F, 3.0F), child->GetPosition());
            }
        }
}

// A root's position crosses to scripts and back bit for bit, in place as through the engine's calls:
// signed zeros, quiet NaNs with payloads, subnormals, infinities and the extremes.
TEST_F(TransformBindings, PositionBitsRoundTripExactly)
{
    const uint32_t cases[][3] = {
        { 0x3fc00000u, 0xbf800000u, 0x00000000u },  // 1.5, -1, 0
        { 0x80000000u, 0x7fc12345u, 0xffc00001u },  // -0, NaNs with payloads
        { 0x00000001u, 0x807fffffu, 0x7f7fffffu },  // smallest and largest subnormals, largest float
        { 0x7f800000u, 0xff800000u, 0xff7fffffu },  // infinities, lowest float
    };
    for (const auto& bits : cases)
        for (bool bound : { true, false })
        {
            Transform& from = Make("From");
            Transform& to = Make("To");
            Vector3f value;
            std::memcpy(&value, bits, sizeof(value));
            from.SetLocalPosition(value);
            MonoObject* fromWrapper = W(from);
            MonoObject* toWrapper = W(to);
            if (!bound)
            {
                SetCachedPtrOnScriptingWrapper(fromWrapper, nullptr);
                SetCachedPtrOnScriptingWrapper(toWrapper, nullptr);
            }
            const std::string seen = CallScriptString("TransformScripts", "CopyPosition", { fromWrapper, toWrapper });
            if (!bound)
            {
                SetCachedPtrOnScriptingWrapper(fromWrapper, &from);
                SetCachedPtrOnScriptingWrapper(toWrapper, &to);
            }
            char expected[32];
            std::snprintf(expected, sizeof(expected), "%08x %08x %08x", bits[0], bits[1], bits[2]);
            EXPECT_EQ(expected, seen) << (bound ? "bound" : "without cached pointers");
            const Vector3f written = to.GetLocalPosition();
            EXPECT_EQ(0, std::memcmp(&written, bits, sizeof(written))) << expected << (bound ? ", bound" : ", without cached pointers");
        }
}

// A destroyed transform's position raises from the engine's resolution, called straight from the script:
// no frame of the position's accessors stands between (they are compiled into the script).
TEST_F(TransformBindings, DestroyedPositionRaisesFromTheScriptsOwnFrame)
{
    Transform& t = Make("Gone");
    MonoObject* wrapper = W(t);
    DestroyObjectHighLevel(&t.GetGameObject());
    const std::string traces = CallScriptString("TransformScripts", "PositionTracesOfDestroyed", { wrapper });
    const size_t split = traces.find("\n--\n");
    ASSERT_NE(std::string::npos, split) << traces;
    for (const std::string& trace : { traces.substr(0, split), traces.substr(split + 4) })
    {
        EXPECT_NE(std::string::npos, trace.find("ResolveEngineObject")) << trace;
        EXPECT_NE(std::string::npos, trace.find("TransformScripts.PositionTracesOfDestroyed")) << trace;
        EXPECT_EQ(std::string::npos, trace.find("position")) << trace;
    }
}
