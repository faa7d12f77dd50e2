#include "Tests/Tools/SerializedFileWriter/DescriptionReadBack.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
void DestroyDescribed(const std::vector<int>& ids)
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
} // namespace

bool WriteDescriptionToFolder(const std::string& text, const TestFolder& folder, std::vector<DescribedObject>& written, std::string& error,
                              const std::string& fileName)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    if (!ParseSceneDescription(text, scene, error, &assets))
        return false;
    DataFolderBuilder builder;
    SerializedFileBuilder& file = builder.AddFile(fileName);
    std::vector<Object*> assetObjects, sceneObjects;
    SceneWriteTarget target{file, assetObjects, sceneObjects, folder.Folder(), &builder, {}};
    const bool made = WriteSceneDescription(scene, assets, target, error);
    std::vector<int> ids;
    for (const std::vector<Object*>* objects : {&assetObjects, &sceneObjects})
        for (Object* object : *objects)
        {
            ids.push_back(object->GetInstanceID());
            std::vector<Object*> parts{object};
            if (object->IsDerivedFrom(ClassID(GameObject)))
            {
                Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
                for (int c = 0; c < go.GetComponentCount(); ++c)
                    parts.push_back(&go.GetComponentAtIndex(c));
            }
            for (Object* part : parts)
            {
                DescribedObject entry{part->GetClassID(), object->GetName(), file.FindLocalID(part->GetInstanceID())};
                if (entry.localID != 0)
                    written.push_back(entry);
            }
        }
    const bool stored = made && builder.Write(folder.Path("Data"), SerializedFileWriteOptions(), &error);
    DestroyDescribed(ids);
    return stored;
}

DescriptionReadBack::DescriptionReadBack(const TestFolder& folder, const std::vector<DescribedObject>& written, const std::string& file)
    : m_Previous(File::GetCurrentDirectory()), m_File(file), m_Written(written)
{
    std::vector<Object*> before;
    Object::FindObjectsOfType(ClassID(Object), &before);
    for (Object* object : before)
        m_Before.insert(object->GetInstanceID());
    File::SetCurrentDirectory(folder.Path("Data"));
    m_Manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
    for (const DescribedObject& object : m_Written)
    {
        const int id = m_Manager->GetInstanceIDFromPathAndFileID(m_File, object.localID);
        if (Object* object = PPtr<Object>(id); object != nullptr)
            m_Loaded.push_back(id);
    }
}

DescriptionReadBack::~DescriptionReadBack()
{
    // Everything read since, also what references loaded on demand.
    std::vector<Object*> now;
    Object::FindObjectsOfType(ClassID(Object), &now);
    for (Object* object : now)
        if (m_Before.count(object->GetInstanceID()) == 0)
            m_Loaded.push_back(object->GetInstanceID());
    DestroyDescribed(m_Loaded);
    CleanupPersistentManager();
    File::SetCurrentDirectory(m_Previous);
}

Object* DescriptionReadBack::Find(int classID, const std::string& name) const
{
    for (const DescribedObject& object : m_Written)
        if (object.classID == classID && (name.empty() || object.name == name))
            return PPtr<Object>(m_Manager->GetInstanceIDFromPathAndFileID(m_File, object.localID));
    return nullptr;
}

std::string DescriptionReadBack::NameOf(int instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr)
        return "none";
    if (object->IsDerivedFrom(ClassID(Component)))
        return static_cast<Nerin::Component*>(object)->GetGameObject().GetName();
    return object->GetName();
}
