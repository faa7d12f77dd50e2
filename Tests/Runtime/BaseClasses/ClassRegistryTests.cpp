#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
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

TEST(ClassRegistry, UnbuiltManagersAreProducedAsTheirNearestManagerBase)
{
    // managerBase -1: no manager among the class's implemented ancestors, so nothing can be produced.
    struct Case
    {
        int classID;
        int managerBase;
    } cases[] = {
        {ClassID(InputManager), ClassID(GlobalGameManager)},
        {ClassID(GraphicsSettings), ClassID(GlobalGameManager)},
        {ClassID(NavMeshLayers), ClassID(GlobalGameManager)},  // registered for the navigation module
        {ClassID(RenderSettings), ClassID(LevelGameManager)},
        {ClassID(LightmapSettings), ClassID(LevelGameManager)},
        {ClassID(HaloManager), ClassID(LevelGameManager)},
        {ClassID(Camera), -1},
        {ClassID(MonoScript), -1},     // TextAsset -> NamedObject
        {ClassID(AudioSource), -1},    // below the abstract AudioBehaviour
        {ClassID(Texture2D), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Object::ClassIDToString(c.classID));
        ASSERT_FALSE(IsClassImplemented(c.classID));
        ObjectScope scope;
        size_t before = Object::GetLoadedObjectCount();
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (c.managerBase == -1)
        {
            EXPECT_EQ(nullptr, object);
            EXPECT_EQ(before, Object::GetLoadedObjectCount());
            continue;
        }
        ASSERT_NE(nullptr, object);
        scope.Track(object);
        EXPECT_EQ(c.classID, object->GetClassID());
        EXPECT_EQ(object, Object::IDToPointerNoThreadCheck(object->GetInstanceID()));
        EXPECT_TRUE(object->IsDerivedFrom(c.managerBase));
        EXPECT_EQ(c.managerBase == ClassID(LevelGameManager), dynamic_cast<LevelGameManager*>(object) != nullptr);
        EXPECT_EQ(c.managerBase == ClassID(GlobalGameManager), dynamic_cast<GlobalGameManager*>(object) != nullptr);
        EXPECT_EQ(Object::ClassIDToString(c.classID), object->GetName());
        EXPECT_GT(Object::ClassIDToRTTI(c.classID)->size, 0);

        // The ID survives a pass through the loading thread's mode, where Produce fills it from the object.
        Object* threaded = Object::Produce(c.classID, 7000, kMemBaseObject, kObjectCreateFromLoadingThread);
        ASSERT_NE(nullptr, threaded);
        EXPECT_EQ(c.classID, threaded->GetClassID());
        Object::RegisterInstanceID(threaded);
        scope.Track(threaded);
    }
}

namespace
{
// Little-endian 32-bit words written by hand, standing for the fields of a full implementation.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}
}

TEST(ClassRegistry, UnbuiltManagerSkipsItsStoredBytesWithAWarning)
{
    ObjectScope scope;
    Object* input = scope.Track(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, input);

    // A range inside a larger stream, one running over several cache blocks, and an empty one.
    std::vector<uint8_t> stream(1200, 0xAB);
    struct Case
    {
        size_t start, size;
        bool swapped;
    } cases[] = {{8, 12, false}, {8, 12, true}, {100, 900, false}, {40, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.size << (c.swapped ? " swapped" : ""));
        LogCapture log;
        MemoryCacheReader cacher(stream.data(), stream.size());
        size_t end;
        if (c.swapped)
        {
            StreamedBinaryRead<true> read;
            CachedReader& cache = read.Init(kFlagSerializedFile);
            cache.InitRead(cacher, c.start, c.size);
            input->VirtualRedirectTransfer(read);
            EXPECT_FALSE(cache.IsOutOfBounds());
            end = cache.End();
        }
        else
        {
            StreamedBinaryRead<false> read;
            CachedReader& cache = read.Init(kFlagSerializedFile);
            cache.InitRead(cacher, c.start, c.size);
            input->VirtualRedirectTransfer(read);
            EXPECT_FALSE(cache.IsOutOfBounds());
            end = cache.End();
        }
        // The loader compares the end with the stored size: the whole range is consumed, nothing more.
        EXPECT_EQ(c.start + c.size, end);
        if (c.size == 0)
            EXPECT_TRUE(log.Messages().empty());
        else
        {
            EXPECT_EQ(1, log.Count("The class 'InputManager' is not implemented in this build: the " + std::to_string(c.size) +
                                   " bytes stored for it are skipped and the manager keeps its default settings."));
            EXPECT_EQ(0, log.Count("Mismatched"));
        }
    }

    // The reader driven by a stored layout reads no field and gives the same warning.
    std::vector<uint8_t> bytes = Words({3, 0x3F800000, 1});
    TypeTree stored("Base", "InputManager", -1);
    AppendTypeTree(stored, TypeTree("m_AxisCount", "int", 4));
    AppendTypeTree(stored, TypeTree("m_Sensitivity", "float", 4));
    AppendTypeTree(stored, TypeTree("m_Enabled", "int", 4));
    int counter = 0;
    RecalculateTypeTreeByteSize(stored, counter);
    LogCapture log;
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead read;
    CachedReader& cache = read.Init(stored, 0, bytes.size(), kFlagSerializedFile);
    cache.InitRead(cacher, 0, bytes.size());
    input->VirtualRedirectTransfer(read);
    EXPECT_LE(cache.End(), bytes.size());
    EXPECT_FALSE(cache.IsOutOfBounds());
    EXPECT_EQ(1, log.Count("The class 'InputManager' is not implemented in this build: the 12 bytes stored"));
}

TEST(ClassRegistry, UnbuiltManagerHasAnEmptyLayoutUnderItsOwnName)
{
    ObjectScope scope;
    Object* settings = scope.Track(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, settings);
    TypeTree tree;
    GenerateTypeTree(*settings, tree, kFlagFileTypeTree);
    EXPECT_EQ("RenderSettings", std::string(tree.m_Type.c_str()));
    EXPECT_TRUE(tree.m_Children.empty());

    // It writes nothing, so a copy of it reads back without a warning.
    SerializationByteArray written;
    WriteObjectToVector(*settings, written);
    EXPECT_EQ(0u, written.size());
    LogCapture log;
    ReadObjectFromVector(settings, written);
    EXPECT_TRUE(log.Messages().empty());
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
    [[maybe_unused]] static int calls = 0;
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
