// The recorded change walk: it marks and tells exactly what SendTransformChanged on its roots would, while
// the hierarchy stands still, after it changed, and when a handler changes it during the walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/TransformChangeList.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

namespace
{
// Two roots: "root" over a (listening) with a1 (listening) and a2, b with b1 (listening), and late
// (listening); "other" (listening) over o1. "outside" is not below either root.
struct Scene
{
    Transform* Make(const char* name, Transform* parent, bool listens)
    {
        GameObject* go = MakeGameObject(name);
        if (parent)
            go->QueryTransform()->SetParent(parent, Transform::kNoSetParentOption);
        if (listens)
            listeners[name] = AddRecording(*go, ClassID(MeshFilter));
        all.push_back(go->QueryTransform());
        return go->QueryTransform();
    }
    Scene()
    {
        root = Make("root", nullptr, false);
        a = Make("a", root, true);
        Make("a1", a, true);
        Make("a2", a, false);
        b = Make("b", root, false);
        Make("b1", b, true);
        late = Make("late", root, true);
        other = Make("other", nullptr, true);
        Make("o1", other, false);
        outside = Make("outside", nullptr, true);
        all.pop_back();
        roots = {root, other};
    }
    void ClearMarks()
    {
        for (Transform* t : all)
        {
            t->GetLocalToWorldMatrix();
            t->SetChangedFlag(false);
        }
        outside->GetLocalToWorldMatrix();
        outside->SetChangedFlag(false);
        ClearEventLog();
    }
    std::vector<std::string> Reference(int mask)
    {
        ClearMarks();
        for (Transform* t : roots)
            t->SendTransformChanged(mask);
        return EventLog();
    }
    std::vector<std::string> Listed(TransformChangeList& list, int mask)
    {
        ClearMarks();
        list.Send(mask);
        return EventLog();
    }
    // Every transform below the roots (as they are now) marked, and nothing else.
    void ExpectMarked()
    {
        std::function<void(Transform&)> expect = [&](Transform& t) {
            EXPECT_FALSE(t.IsWorldMatrixCacheValid()) << t.GetName();
            EXPECT_TRUE(t.GetChangedFlag()) << t.GetName();
            for (int i = 0; i < t.GetChildrenCount(); ++i)
                expect(*t.GetChild(i));
        };
        for (Transform* t : roots)
            expect(*t);
        if (outside->GetParent() == nullptr)
        {
            EXPECT_TRUE(outside->IsWorldMatrixCacheValid());
            EXPECT_FALSE(outside->GetChangedFlag());
        }
    }

    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* late = nullptr;
    Transform* other = nullptr;
    Transform* outside = nullptr;
    std::vector<Transform*> all;
    std::vector<Transform*> roots;
    std::map<std::string, RecordingComponent*> listeners;
};
}  // namespace

class TransformChangeListTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(TransformChangeListTest, SendTellsTheSubtreesAsSendTransformChangedDoes)
{
    Scene scene;
    TransformChangeList list;
    list.SetRoots(scene.roots);
    for (int mask : {2, 1 | 2 | 8, 2 | 16})
    {
        const std::vector<std::string> expected = scene.Reference(mask);
        ASSERT_EQ((std::vector<std::string>{"a:moved" + std::to_string(mask | 1), "a1:moved" + std::to_string(mask | 1),
                                            "b1:moved" + std::to_string(mask | 1), "late:moved" + std::to_string(mask | 1),
                                            "other:moved" + std::to_string(mask)}),
                  expected);
        // The first Send walks the lists, the second records, the later ones replay the record.
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ(expected, scene.Listed(list, mask)) << "mask " << mask << " round " << round;
            scene.ExpectMarked();
        }
        EXPECT_EQ(size_t(9), list.GetRecordedCount());
    }
}

TEST_F(TransformChangeListTest, AHierarchyChangedBetweenSendsIsToldAsItIsNow)
{
    struct Case
    {
        const char* what;
        std::function<void(Scene&)> edit;
    };
    const Case cases[] = {
        {"a listening child added", [](Scene& s) { s.Make("new", s.b, true); }},
        {"a child moved out", [](Scene& s) { s.a->SetParent(nullptr); }},
        {"a child moved in", [](Scene& s) { s.outside->SetParent(s.late); }},
        {"a listener added", [](Scene& s) { AddRecording(*s.b->GetGameObjectPtr(), ClassID(MeshFilter)); }},
        {"a child destroyed", [](Scene& s) {
             GameObject* go = s.b->GetGameObjectPtr();
             s.all.erase(std::find(s.all.begin(), s.all.end(), s.b));
             s.all.erase(std::find(s.all.begin(), s.all.end(), s.b->GetChild(0)));
             DestroyObjectHighLevel(go, true);
         }},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        TransformChangeList list;
        list.SetRoots(scene.roots);
        for (int round = 0; round < 3; ++round)
            scene.Listed(list, 2);
        c.edit(scene);
        const std::vector<std::string> expected = scene.Reference(2);
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ(expected, scene.Listed(list, 2)) << c.what << ", round " << round;
            scene.ExpectMarked();
        }
        DestroyAllGameObjects();
    }
}

TEST_F(TransformChangeListTest, AHandlerThatChangesTheHierarchyLeavesTheRestToTheLiveLists)
{
    // a's handler moves late below a2 and b1 out: the walk then goes on over the lists as they became.
    auto moveOnce = [](RecordingComponent& c) {
        Transform& a = *c.GetGameObjectPtr()->QueryTransform();
        Transform& root = *a.GetParent();
        c.m_OnMoved = nullptr;
        root.GetChild(2)->SetParent(a.GetChild(1), Transform::kNoSetParentOption);
        root.GetChild(1)->GetChild(0)->SetParent(nullptr, Transform::kNoSetParentOption);
    };
    std::vector<std::string> expected;
    {
        Scene reference;
        reference.ClearMarks();
        reference.listeners["a"]->m_OnMoved = moveOnce;
        for (Transform* t : reference.roots)
            t->SendTransformChanged(2);
        expected = EventLog();
        DestroyAllGameObjects();
    }
    ASSERT_EQ((std::vector<std::string>{"a:moved3", "late:moved43", "b1:moved43", "a1:moved3", "late:moved3", "other:moved2"}), expected);

    Scene scene;
    TransformChangeList list;
    list.SetRoots(scene.roots);
    for (int round = 0; round < 3; ++round)
        scene.Listed(list, 2);
    ASSERT_EQ(size_t(9), list.GetRecordedCount());
    scene.ClearMarks();
    scene.listeners["a"]->m_OnMoved = moveOnce;
    list.Send(2);
    EXPECT_EQ(expected, EventLog());
    scene.ExpectMarked();
    // The next Sends follow the new hierarchy.
    const std::vector<std::string> now = scene.Reference(2);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(now, scene.Listed(list, 2)) << "round " << round;
}

TEST_F(TransformChangeListTest, AChainTooDeepToRecordIsStillToldWhole)
{
    Scene scene;
    Transform* parent = scene.b;
    for (int i = 0; i < 100; ++i)
        parent = scene.Make(("deep" + std::to_string(i)).c_str(), parent, i == 99);
    TransformChangeList list;
    list.SetRoots(scene.roots);
    const std::vector<std::string> expected = scene.Reference(2);
    ASSERT_EQ(1, std::count(expected.begin(), expected.end(), "deep99:moved3"));
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(expected, scene.Listed(list, 2)) << "round " << round;
        scene.ExpectMarked();
    }
    EXPECT_EQ(size_t(0), list.GetRecordedCount());
}
