#include "Runtime/Player/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kResourcePath = "Library/nerin default resources";

namespace
{
    BuiltinResourceManager* s_BuiltinResourceManager = nullptr;
    bool s_AreResourcesInitialized = false;

    bool ResourceLess(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
    {
        int byName = std::strcmp(a.name, b.name);
        if (byName != 0)
            return byName < 0;
        return a.classID < b.classID;
    }

    struct Row
    {
        int firstFileID;
        const char* className;
        std::vector<const char*> names;
        // File IDs that do not simply follow on from the first.
        std::vector<int> fileIDs;
    };

    const std::vector<Row>& RegistrationTable()
    {
        static const std::vector<Row> s_Table = {
            { 60, "Shader", { "Shadow-ScreenBlur.shader", "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader",
                              "Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                              "Internal-CombineDepthNormals.shader", "Internal-BlitCopy.shader",
                              "Shadow-ScreenBlurRotated.shader", "Internal-Clear.shader" }, {} },
            { 102, "Shader", { "Internal-Flare.shader" }, {} },
            { 105, "Shader", { "Internal-Halo.shader" }, {} },
            { 10001, "Texture2D", { "Soft.psd" }, {} },
            { 9000, "Shader", { "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader", "Internal-GUITexture.shader",
                                "Internal-GUITextureBlit.shader" }, {} },
            { 10100, "Material", { "Arial.ttf" }, {} },
            { 10101, "Shader", { "Font.shader" }, {} },
            { 10102, "Font", { "Arial.ttf" }, {} },
            { 10103, "Texture2D", { "Arial.ttf" }, {} },
            { 0, "Mesh", { "Cube.fbx", "New-Cylinder.fbx", "New-Sphere.fbx", "New-Capsule.fbx", "New-Plane.fbx", "Quad.fbx" },
              { 10202, 10206, 10207, 10208, 10209, 10210 } },
            { 0, "Mesh", { "Sphere.fbx", "Cylinder.fbx", "Plane.fbx", "Capsule.fbx" }, { 10200, 10203, 10204, 10205 } },
            { 10401, "Texture2D", { "EscToExit_back.png", "EscToExit_text.png" }, {} },
            { 10410, "Texture2D", { "NerinWaterMark-dev.png", "WarningSign.psd" }, {} },
            { 11000, "RiduRerereviz", { "GameSkin/GameSkin.guiskin" }, {} },
            { 11001, "Texture2D", { "GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png",
                                    "GameSkin/button on hover.png", "GameSkin/button on.png", "GameSkin/button.png",
                                    "GameSkin/horizontal scrollbar thumb.png", "GameSkin/horizontal scrollbar.png",
                                    "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png", "GameSkin/slider thumb.png",
                                    "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png", "GameSkin/toggle hover.png",
                                    "GameSkin/toggle on hover.png", "GameSkin/toggle on.png", "GameSkin/toggle on active.png",
                                    "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png", "GameSkin/vertical scrollbar.png",
                                    "GameSkin/verticalslider.png", "GameSkin/window on.png", "GameSkin/window.png",
                                    "GameSkin/textfield.png", "GameSkin/textfield on.png", "GameSkin/textfield hover.png" }, {} },
            { 11998, "MonoScript", { "DeveloperConsole", "UserAuthorizationDialog", "Terrain", "GUISkin" }, {} },
        };
        return s_Table;
    }

    void StaticInitializeRegistry() { BuiltinResourceManager::StaticInitialize(); }
    void StaticDestroyRegistry() { BuiltinResourceManager::StaticDestroy(); }
    RegisterRuntimeInitializeAndCleanup s_RegisterBuiltinResources(&StaticInitializeRegistry, &StaticDestroyRegistry);
}

void BuiltinResourceManager::StaticInitialize()
{
    if (s_BuiltinResourceManager == nullptr)
        s_BuiltinResourceManager = NERIN_NEW(BuiltinResourceManager, kMemResource)();
}

void BuiltinResourceManager::StaticDestroy()
{
    s_AreResourcesInitialized = false;
    if (s_BuiltinResourceManager != nullptr)
        NERIN_DELETE(s_BuiltinResourceManager, kMemResource);
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // The runtime creates the registry; code running without it (tools, tests) gets it on first use.
    if (s_BuiltinResourceManager == nullptr)
        BuiltinResourceManager::StaticInitialize();
    return *s_BuiltinResourceManager;
}

void BuiltinResourceManager::InitializeAllResources()
{
    GetBuiltinResourceManager().InitializeResources();
    s_AreResourcesInitialized = true;
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return s_AreResourcesInitialized;
}

void BuiltinResourceManager::InitializeResources()
{
    m_ResourcePath = kResourcePath;
    m_Resources.clear();
    for (const Row& row : RegistrationTable())
        for (size_t i = 0; i < row.names.size(); ++i)
        {
            int fileID = row.fileIDs.empty() ? row.firstFileID + int(i) : row.fileIDs[i];
            RegisterResource(fileID, row.names[i], row.className);
        }
    SortResources();
}

void BuiltinResourceManager::RegisterResource(int fileID, const char* name, const char* className)
{
    RegisterResourceInternal(fileID, name, className);
}

void BuiltinResourceManager::RegisterShader(int fileID, const char* name)
{
    RegisterResourceInternal(fileID, name, "Shader");
}

int BuiltinResourceManager::RegisterResourceInternal(int fileID, const char* name, const char* className)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.fileID = fileID;
    PersistentManager* pm = GetPersistentManagerPtr();
    resource.instanceID = pm ? pm->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
    m_Resources.push_back(resource);
    return resource.instanceID;
}

void BuiltinResourceManager::SortResources()
{
    std::sort(m_Resources.begin(), m_Resources.end(), &ResourceLess);
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    Resource probe = { name.c_str(), classID, 0, 0 };
    std::vector<Resource>::const_iterator found = std::lower_bound(m_Resources.begin(), m_Resources.end(), probe, &ResourceLess);
    if (found == m_Resources.end() || found->classID != classID || name != found->name)
        return nullptr;
    if (found->instanceID != 0)
    {
        Object* object = Object::IDToPointerNoThreadCheck(found->instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(found->instanceID);
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

std::vector<Object*> BuiltinResourceManager::GetAllResources()
{
    std::vector<Object*> objects;
    objects.reserve(m_Resources.size());
    // Copied: a load may log, but never changes the entries.
    for (size_t i = 0; i < m_Resources.size(); ++i)
        objects.push_back(GetResource(m_Resources[i].classID, m_Resources[i].name));
    return objects;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Resource& resource : m_Resources)
        if (Object* object = Object::IDToPointerNoThreadCheck(resource.instanceID))
            DestroySingleObject(object);
    m_Resources.clear();
}
