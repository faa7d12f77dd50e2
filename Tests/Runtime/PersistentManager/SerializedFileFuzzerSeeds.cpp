// Writes the seed corpus of the serialized-file fuzz target into the folder given as the argument: for
// each of several format versions and byte orders, one file holding a default object of every class this
// program can produce together with a small hierarchy of game objects, and one file per class.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
    struct Variant
    {
        const char* name;
        SerializedFileWriteOptions options;
    };

    SerializedFileWriteOptions Options(int version, bool bigEndian, bool typeTrees, bool longIDs)
    {
        SerializedFileWriteOptions options;
        options.version = version;
        options.bigEndian = bigEndian;
        options.typeTrees = typeTrees;
        options.longIDs = longIDs;
        return options;
    }

    Nerin::GameObject* MakeGameObject(const char* name, std::vector<Object*>& made)
    {
        Nerin::GameObject& go = ::MakeGameObject({ .name = name, .awake = false });
        made.push_back(&go);
        made.push_back(go.QueryTransform());
        return &go;
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SerializedFileFuzzerSeeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    StartObjectModel(kObjectModelClassesOnly);
    InitializeStdConverters();

    // One default object of every class with a factory that stores anything (a class without a stored
    // layout of its own, such as EditorExtension, is never found in a file).
    std::vector<Object*> singles;
    for (int classID = 0; classID < Object::ms_MaxClassID; ++classID)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
        if (rtti == nullptr || rtti->factory == nullptr || rtti->isAbstract)
            continue;
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (object == nullptr)
            continue;
        object->Reset();
        TypeTree layout;
        GenerateTypeTree(*object, layout, kFlagFileTypeTree);
        if (layout.m_Type.empty())
            DestroySingleObject(object);
        else
            singles.push_back(object);
    }
    // A parent with a child and a grandchild, so that the references between them are stored.
    std::vector<Object*> hierarchy;
    Nerin::GameObject* root = MakeGameObject("Root", hierarchy);
    Nerin::GameObject* child = MakeGameObject("Child", hierarchy);
    Nerin::GameObject* grandchild = MakeGameObject("Grandchild", hierarchy);
    child->QueryTransform()->SetParent(root->QueryTransform(), Transform::kNoSetParentOption);
    grandchild->QueryTransform()->SetParent(child->QueryTransform(), Transform::kNoSetParentOption);
    child->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    grandchild->QueryTransform()->SetLocalScale(Vector3f(2, 1, 0.5f));

    const Variant variants[] = {
        { "v9-le-trees", Options(9, false, true, false) }, { "v9-be-trees", Options(9, true, true, false) },
        { "v9-le-notrees", Options(9, false, false, false) }, { "v8-be-trees-long", Options(8, true, true, true) },
        { "v7-le-notrees", Options(7, false, false, false) }, { "v6-le-trees", Options(6, false, true, false) },
        { "v5-be-trees", Options(5, true, true, false) }, { "v2-le-trees", Options(2, false, true, false) },
        { "v0-be-notrees", Options(0, true, false, false) },
    };
    int written = 0;
    std::vector<std::string> skipped;
    for (const Variant& variant : variants)
    {
        // One file per class first; a class the writer cannot lay out in this variant (a big-endian file
        // needs a stored layout that matches the bytes) stays out of the variant's whole file.
        std::vector<Object*> writable;
        std::string error;
        for (Object* object : singles)
        {
            SerializedFileBuilder one("one");
            one.AddObject(*object);
            const std::string path = folder + "/" + variant.name + "-" + object->GetClassName();
            if (!one.WriteToFile(path, variant.options, &error))
            {
                skipped.push_back(std::string(variant.name) + " " + object->GetClassName());
                continue;
            }
            writable.push_back(object);
            ++written;
        }
        SerializedFileBuilder all("all");
        for (Object* object : writable)
            all.AddObject(*object);
        for (Object* object : hierarchy)
            all.AddObject(*object);
        if (!all.WriteToFile(folder + "/" + variant.name + "-all", variant.options, &error))
        {
            std::fprintf(stderr, "%s: %s\n", variant.name, error.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d seed files with %zu classes:", written, singles.size());
    for (Object* object : singles)
        std::printf(" %s", object->GetClassName().c_str());
    std::printf("\n");
    for (const std::string& s : skipped)
        std::printf("not written: %s\n", s.c_str());
    return 0;
}
