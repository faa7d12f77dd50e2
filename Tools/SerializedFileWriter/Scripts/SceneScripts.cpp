#include "Tools/SerializedFileWriter/Scripts/SceneScripts.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scripts/ScriptFields.h"

Object* SceneScripts::Add(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error)
{
    MonoScript* asset = nullptr;
    for (MonoScript* candidate : m_Assets)
        if (candidate->GetAssemblyName() == description.assembly.c_str() && candidate->GetNameSpace() == description.nameSpace.c_str() &&
            candidate->GetScriptClassName() == description.className.c_str())
            asset = candidate;
    if (asset == nullptr)
    {
        asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kObjectCreateDefault));
        if (asset == nullptr)
        {
            error = "script assets cannot be produced in this build";
            return nullptr;
        }
        asset->Reset();
        asset->Init(MonoScript::ScriptString(), description.className, description.nameSpace, description.assembly, false);
        // With the game's assemblies loaded, the asset finds its class and behaviours get instances.
        PrepareScriptAsset(*asset);
        asset->SetName(description.className.c_str());
        m_Assets.push_back(asset);
        if (file.AddObject(*asset) == 0)
        {
            error = "could not add the script asset of " + description.className + " to " + file.GetPathName();
            return nullptr;
        }
        bool known = false;
        for (const std::string& assembly : m_Assemblies)
            known = known || assembly == description.assembly;
        if (!known)
            m_Assemblies.push_back(description.assembly);
    }
    // Without the game's assemblies (--managed) the class behind the asset cannot be checked (the
    // player does that when it loads the behaviour).
    std::string reason;
    Nerin::Component* component = AddComponentUnchecked(go, ClassID(RiduRerereviz), asset, &reason);
    if (component == nullptr)
    {
        error = "could not give \"" + std::string(go.GetName()) + "\" a script behaviour: " + reason;
        return nullptr;
    }
    static_cast<RiduRerereviz*>(component)->SetScript(PPtr<MonoScript>(asset));
    if (!description.fields.empty())
        m_PendingFields.push_back({static_cast<RiduRerereviz*>(component), description.fields});
    if (file.AddObject(*component) == 0)
    {
        error = "could not add the script behaviour of \"" + std::string(go.GetName()) + "\" to " + file.GetPathName();
        return nullptr;
    }
    return component;
}

void SceneScripts::EndDescription(const std::string& descriptionPath, size_t sceneBegin, size_t sceneEnd)
{
    for (size_t i = m_PendingOfDescription; i < m_PendingFields.size(); ++i)
    {
        m_PendingFields[i].descriptionPath = descriptionPath;
        m_PendingFields[i].sceneBegin = sceneBegin;
        m_PendingFields[i].sceneEnd = sceneEnd;
    }
    m_PendingOfDescription = m_PendingFields.size();
}

bool SceneScripts::ApplyPendingFields(const std::vector<Object*>& sceneObjects, const std::vector<Object*>& assetObjects, std::string& error)
{
    for (const PendingFields& entry : m_PendingFields)
    {
        std::string reason;
        if (!ApplyScriptFields(*entry.behaviour, entry.fields, sceneObjects, entry.sceneBegin, entry.sceneEnd, assetObjects, reason))
        {
            error = entry.descriptionPath + ": " + reason;
            return false;
        }
    }
    m_PendingFields.clear();
    m_PendingOfDescription = 0;
    return true;
}

void SceneScripts::AddToManager(MonoManager& manager) const
{
    MonoManager::AssemblyNames& names = manager.GetAssemblyNames();
    if (names.empty())
        names.push_back("NerinEngine.dll");
    if (names.size() < size_t(MonoManager::kScriptAssemblies))
        names.push_back("");
    for (const std::string& assembly : m_Assemblies)
    {
        bool listed = false;
        for (const NerinStr& name : names)
            listed = listed || name == assembly.c_str();
        if (!listed)
            names.push_back(assembly.c_str());
    }
    for (MonoScript* asset : m_Assets)
        manager.GetMonoScriptManager().RegisterRuntimeScript(asset);
}

void SceneScripts::DestroyAssets()
{
    for (MonoScript* asset : m_Assets)
        DestroySingleObject(asset);
    m_Assets.clear();
}
