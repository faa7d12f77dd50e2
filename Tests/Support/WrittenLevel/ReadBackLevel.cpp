#include "Tests/Support/WrittenLevel/WrittenLevel.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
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
    std::vector<Object*> before;
    Object::FindObjectsOfType(ClassID(Object), &before);
    for (Object* object : before)
        m_Before.push_back(object->GetInstanceID());
    std::sort(m_Before.begin(), m_Before.end());
    File::SetCurrentDirectory(dataFolder);
    m_Manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
}

ReadBackLevel::ReadBackLevel(const std::string& dataFolder, const std::vector<WrittenObject>& written, std::string level)
    : ReadBackLevel(dataFolder, std::move(level))
{
    m_Written = written;
    for (const WrittenObject& object : m_Written)
        Load(object.localID);
}

ReadBackLevel::~ReadBackLevel()
{
    // Everything read since, also what references loaded on demand.
    std::vector<Object*> now;
    Object::FindObjectsOfType(ClassID(Object), &now);
    for (Object* object : now)
        if (!std::binary_search(m_Before.begin(), m_Before.end(), object->GetInstanceID()))
            m_Loaded.push_back(object->GetInstanceID());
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

Object* ReadBackLevel::Find(int classID, const std::string& name)
{
    for (const WrittenObject& object : m_Written)
        if (object.classID == classID && (name.empty() || object.name == name))
            return Load(object.localID);
    return nullptr;
}

std::string ReadBackLevel::NameOf(int instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr)
        return "none";
    if (object->IsDerivedFrom(ClassID(Component)))
        return static_cast<Nerin::Component*>(object)->GetGameObject().GetName();
    return object->GetName();
}
