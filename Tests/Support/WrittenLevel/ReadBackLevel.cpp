#include "Tests/Support/WrittenLevel/WrittenLevel.h"

#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"

void DestroyMadeObjects(const std::vector<int>& ids)
{
    for (int id : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
        {
            if (object->IsDerivedFrom(ClassID(GameObject)))
                DestroyObjectHighLevel(object, true);
            else if (!object->IsDerivedFrom(ClassID(Component)))
                DestroySingleObject(object);
        }
}

ReadBackLevel::ReadBackLevel(const std::string& dataFolder, std::string level)
    : m_Previous(File::GetCurrentDirectory()), m_Level(std::move(level))
{
    File::SetCurrentDirectory(dataFolder);
    m_Manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
}

ReadBackLevel::~ReadBackLevel()
{
    DestroyMadeObjects(m_Loaded);
    CleanupPersistentManager();
    File::SetCurrentDirectory(m_Previous);
}

Object* ReadBackLevel::Load(int32_t localID)
{
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(m_Level, localID);
    Object* object = PPtr<Object>(id);
    if (object != nullptr)
        m_Loaded.push_back(id);
    return object;
}
