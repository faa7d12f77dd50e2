#include "Tests/Support/WrittenLevel/WrittenLevel.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

bool WriteLevel(const WrittenLevelDesc& desc, std::string& error)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    if (!ParseSceneDescription(desc.text, scene, error, &assets))
        return false;
    DataFolderBuilder builder;
    SerializedFileBuilder& file = builder.AddFile(desc.level);
    std::vector<Object*> assetObjects, sceneObjects;
    SceneWriteTarget target{file, assetObjects, sceneObjects, desc.descriptionFolder, &builder, desc.addScript};
    const bool made = WriteSceneDescription(scene, assets, target, error);
    std::vector<int> ids;
    for (const std::vector<Object*>* objects : {&assetObjects, &sceneObjects})
        for (Object* object : *objects)
        {
            ids.push_back(object->GetInstanceID());
            if (desc.written == nullptr)
                continue;
            std::vector<Object*> parts{object};
            if (object->IsDerivedFrom(ClassID(GameObject)))
            {
                Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
                for (int c = 0; c < go.GetComponentCount(); ++c)
                    parts.push_back(&go.GetComponentAtIndex(c));
            }
            for (Object* part : parts)
            {
                WrittenObject entry{part->GetClassID(), object->GetName(), file.FindLocalID(part->GetInstanceID())};
                if (entry.localID != 0)
                    desc.written->push_back(entry);
            }
        }
    const bool stored = made && builder.Write(desc.dataFolder, SerializedFileWriteOptions(), &error);
    DestroyMadeObjects(ids);
    return stored;
}
