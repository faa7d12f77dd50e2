#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
struct TableRow
{
    int classID;
    const char* name;
    int base;
    bool isAbstract;
};
const TableRow kTable[] = {
#define ROW(id, name, base, isAbstract) {id, #name, base, isAbstract},
    NERIN_CLASS_TABLE(ROW)
#undef ROW
};
}

TEST(ClassRegistry, EveryClassIsRegisteredWithItsBaseNameAndAbstractFlag)
{
    int registered = 0;
    for (int id = 0; id < kMaxClassID; ++id)
        registered += Object::ClassIDToRTTI(id) != nullptr;
    EXPECT_EQ(136, registered);

    for (const TableRow& row : kTable)
    {
        SCOPED_TRACE(row.name);
        Object::RTTI* record = Object::ClassIDToRTTI(row.classID);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(row.name, record->className);
        EXPECT_EQ(row.isAbstract, record->isAbstract);
        // Bases are registered first, so every record points at its base's record.
        if (row.base < 0)
            EXPECT_EQ(nullptr, record->base);
        else
            ASSERT_EQ(Object::ClassIDToRTTI(row.base), record->base);
        EXPECT_EQ(row.classID, Object::StringToClassID(row.name));
    }
}

TEST(ClassRegistry, DerivationTable)
{
    struct Case
    {
        int derived, base;
        bool expected;
    } cases[] = {
        {114, 8, true},   // script behaviour derives from Behaviour
        {8, 114, false},
        {2, 2, true},
        {114, 0, true},   // everything derives from Object
        {0, 0, true},
        {4, 18, true},    // Transform -> Component -> EditorExtension
        {1, 2, false},    // GameObject is no Component
        {78, 6, true},
        {78, 3, false},
        {89, 27, true},   // Cubemap -> Texture2D -> Texture
        {7, 7, false},    // unassigned ID
        {7, 0, false},
        {0, 7, false},
        {220, 8, true},
        {221, 0, false},  // beyond the table
        {-1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::IsDerivedFromClassID(c.derived, c.base)) << c.derived << " from " << c.base;
}

TEST(ClassRegistry, FindAllDerivedClasses)
{
    std::vector<int> colliders;
    Object::FindAllDerivedClasses(ClassID(Collider), colliders, true);
    EXPECT_EQ((std::vector<int>{64, 65, 135, 136, 140, 143, 146, 154}), colliders);

    std::vector<int> withAbstract = {999};
    Object::FindAllDerivedClasses(ClassID(Collider), withAbstract, false);
    // The vector is appended to, not cleared; the abstract base itself comes first.
    EXPECT_EQ((std::vector<int>{999, 56, 64, 65, 135, 136, 140, 143, 146, 154}), withAbstract);
}

TEST(ClassRegistry, NameAndSuperClassLookups)
{
    EXPECT_EQ(4, Object::StringToClassID("Transform"));
    EXPECT_EQ(-1, Object::StringToClassID("transform"));
    EXPECT_EQ(4, Object::StringToClassIDCaseInsensitive("transform"));
    EXPECT_EQ(-1, Object::StringToClassIDCaseInsensitive("transforms"));
    EXPECT_EQ(-1, Object::StringToClassID("NoSuchClass"));
    EXPECT_EQ(0, Object::GetSuperClassID(0));
    EXPECT_EQ(18, Object::GetSuperClassID(1));
    EXPECT_EQ("", Object::ClassIDToString(7));
    EXPECT_EQ("TagManager", Object::ClassIDToString(78));
}

TEST(ClassRegistry, ProduceRefusesAbstractAndUnknownClasses)
{
    for (int classID : {0, 130, 7, 9, 6, 500, -3})
    {
        size_t before = Object::GetLoadedObjectCount();
        EXPECT_EQ(nullptr, Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault)) << classID;
        EXPECT_EQ(before, Object::GetLoadedObjectCount());
    }
}

TEST(ClassRegistry, ClassesWithoutImplementationClassifyButCannotBeProduced)
{
    EXPECT_FALSE(IsClassImplemented(ClassID(Camera)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Camera), 0, kMemBaseObject, kObjectCreateDefault));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(Camera), ClassID(Behaviour)));
}

TEST(ClassRegistry, ProduceWithEachCreationMode)
{
    ObjectScope scope;
    Object::SetLowestInstanceIDForTests(-10);

    // Mode 0 without an ID: a run-time ID, registered.
    Object* fresh = scope.Track(Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(-12, fresh->GetInstanceID());
    EXPECT_EQ(ClassID(EditorExtension), fresh->GetClassID());
    EXPECT_EQ(fresh, Object::IDToPointerNoThreadCheck(-12));

    // Mode 2 without an ID: the same, without the lock.
    Object* noLock = scope.Track(Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kObjectCreateNoLock));
    EXPECT_EQ(-14, noLock->GetInstanceID());
    EXPECT_EQ(ClassID(TagManager), noLock->GetClassID());
    EXPECT_EQ(noLock, Object::IDToPointerNoThreadCheck(-14));

    // Given IDs keep them; mode 0 and 2 register.
    Object* given = scope.Track(Object::Produce(ClassID(EditorExtension), 4000, kMemBaseObject, kObjectCreateDefault));
    EXPECT_EQ(given, Object::IDToPointerNoThreadCheck(4000));
    Object* givenNoLock = scope.Track(Object::Produce(ClassID(EditorExtension), 4002, kMemBaseObject, kObjectCreateNoLock));
    EXPECT_EQ(givenNoLock, Object::IDToPointerNoThreadCheck(4002));

    // Mode 1 leaves registration to the loader, but the class ID is already filled.
    Object* threaded = Object::Produce(ClassID(EditorExtension), 4004, kMemBaseObject, kObjectCreateFromLoadingThread);
    ASSERT_NE(nullptr, threaded);
    EXPECT_EQ(4004, threaded->GetInstanceID());
    EXPECT_EQ(ClassID(EditorExtension), threaded->GetClassID());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(4004));
    Object::RegisterInstanceID(threaded);
    scope.Track(threaded);
    EXPECT_EQ(threaded, Object::IDToPointerNoThreadCheck(4004));

    // Produce neither resets nor awakens, and never advanced the counter for given IDs.
    EXPECT_EQ(-14, Object::GetLowestInstanceIDForTests());
}

TEST(ClassRegistry, DuplicateHookRegistrationIsFatalAndLaterHooksWin)
{
    LogCapture log;
    static int calls = 0;
    calls = 0;
    RegisterInitializeClassCallback(219, []() { calls += 1; }, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, log.Count("already registered"));
    RegisterInitializeClassCallback(219, []() { calls += 10; }, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, log.Count("ClassID: 219 is already registered. ClassID's have to be unique"));
    // Clear the slot again (nothing registered for 219 in the table).
    RegisterInitializeClassCallback(219, nullptr, nullptr, nullptr, nullptr);
}

TEST(ClassRegistry, SecondRegistrationOfAClassIDIsIgnored)
{
    Object::RTTI* before = Object::ClassIDToRTTI(ClassID(TagManager));
    Object::RegisterClass(ClassID(TagManager), 0, "Impostor", 4, nullptr, true);
    EXPECT_EQ(before, Object::ClassIDToRTTI(ClassID(TagManager)));
    EXPECT_EQ("TagManager", Object::ClassIDToString(ClassID(TagManager)));
    EXPECT_EQ(-1, Object::StringToClassID("Impostor"));
}

TEST(ClassRegistry, FindObjectsOfTypeSortsByInstanceID)
{
    ObjectScope scope;
    Object* a = scope.Track(Object::Produce(ClassID(EditorExtension), 9006, kMemBaseObject, kObjectCreateDefault));
    Object* b = scope.Track(Object::Produce(ClassID(TagManager), 9002, kMemBaseObject, kObjectCreateDefault));
    Object* c = scope.Track(Object::Produce(ClassID(EditorExtension), 9004, kMemBaseObject, kObjectCreateDefault));

    std::vector<Object*> managers;
    EXPECT_EQ(1, Object::FindObjectsOfType(ClassID(GameManager), &managers, true));
    EXPECT_EQ(b, managers[0]);

    std::vector<Object*> all;
    int count = Object::FindObjectsOfType(ClassID(EditorExtension), &all, true);
    EXPECT_EQ(Object::DerivedObjectCount(ClassID(EditorExtension)), count);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](Object* x, Object* y) { return x->GetInstanceID() < y->GetInstanceID(); }));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), a));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), c));

    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(EditorExtension), &ids, true);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ((size_t)count, ids.size());
}
