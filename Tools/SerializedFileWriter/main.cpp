// Writes a data folder of serialized files holding freshly made objects of registered classes:
//   SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids]
//                        [--scene <file>=<scene description>] <file>=[<classID>[@<localID>][,...]] ...
// for example: SerializedFileWriter Data mainData=78@1 level0= sharedassets0.assets=
// Each object is produced by class ID and reset, so it holds the class's default state. A scene
// description (SceneDescription.h) adds its game objects and transforms to the named file, after the
// objects listed before it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/SettingsClassRegistration.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    int Usage()
    {
        std::fprintf(stderr, "usage: SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids] "
                             "[--scene <file>=<scene description>] <file>=[<classID>[@<localID>][,...]] ...\n");
        return 2;
    }

    bool ParseInt(const std::string& text, int& out)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        if (*end != 0 || value < INT32_MIN || value > INT32_MAX)
            return false;
        out = int(value);
        return true;
    }
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    BaseObjectManager::StaticInitialize();
    EventManager::StaticInitialize();
    AddSettingsClassesToRegistry();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Nerin::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    Object::CallInitializeClass();
    InitializeStdConverters();

    SerializedFileWriteOptions options;
    DataFolderBuilder folder;
    std::vector<Object*> made;
    std::vector<Object*> sceneObjects;
    const std::string output = argv[1];
    int status = 0;
    for (int i = 2; i < argc && status == 0; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--big-endian")
            options.bigEndian = true;
        else if (arg == "--no-type-trees")
            options.typeTrees = false;
        else if (arg == "--long-ids")
            options.longIDs = true;
        else if (arg == "--scene")
        {
            std::string value = i + 1 < argc ? argv[++i] : std::string();
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            const std::string descriptionPath = value.substr(equals + 1);
            std::ifstream input(descriptionPath, std::ios::binary);
            std::stringstream text;
            text << input.rdbuf();
            std::vector<SceneObjectDescription> scene;
            std::string error;
            if (!input || !ParseSceneDescription(text.str(), scene, error))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), input ? error.c_str() : "cannot be read");
                status = 1;
                break;
            }
            const std::string fileName = value.substr(0, equals);
            SerializedFileBuilder* file = folder.FindFile(fileName);
            if (file == nullptr)
                file = &folder.AddFile(fileName);
            if (!AddSceneToFile(scene, *file, sceneObjects, error))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
                status = 1;
            }
        }
        else if (arg == "--version")
        {
            if (i + 1 >= argc || !ParseInt(argv[++i], options.version))
                status = Usage();
        }
        else
        {
            size_t equals = arg.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            SerializedFileBuilder& file = folder.AddFile(arg.substr(0, equals));
            std::string list = arg.substr(equals + 1);
            size_t start = 0;
            while (status == 0 && start < list.size())
            {
                size_t comma = list.find(',', start);
                std::string spec = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                start = comma == std::string::npos ? list.size() : comma + 1;
                size_t at = spec.find('@');
                int classID = 0, localID = 0;
                if (!ParseInt(spec.substr(0, at), classID) || (at != std::string::npos && !ParseInt(spec.substr(at + 1), localID)))
                {
                    status = Usage();
                    break;
                }
                Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
                if (object == nullptr)
                {
                    std::fprintf(stderr, "class %d cannot be produced in this build\n", classID);
                    status = 1;
                    break;
                }
                object->Reset();
                made.push_back(object);
                if (file.AddObject(*object, localID) == 0)
                {
                    std::fprintf(stderr, "local ID %d is used twice in %s\n", localID, file.GetPathName().c_str());
                    status = 1;
                }
            }
        }
    }
    std::string error;
    if (status == 0 && !folder.Write(output, options, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    for (Object* object : made)
        DestroySingleObject(object);
    // Destroying a parent takes its children along, so each game object is looked up again first.
    std::vector<int> sceneIDs;
    for (Object* object : sceneObjects)
        sceneIDs.push_back(object->GetInstanceID());
    for (int id : sceneIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, true);
    return status;
}
