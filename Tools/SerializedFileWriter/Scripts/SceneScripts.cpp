#include "Tools/SerializedFileWriter/Scripts/SceneScripts.h"

#include <filesystem>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scripts/ScriptFields.h"

namespace
{
std::string LinePrefix(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); }

// Why the player would find no script behaviour class behind the asset, empty when it would.
std::string ScriptClassProblem(const MonoScript& asset, const SceneScriptDescription& description)
{
    const std::string fullName = (description.nameSpace.empty() ? "" : description.nameSpace + ".") + description.className;
    switch (asset.GetScriptType())
    {
        case kScriptTypeRiduRererevizDerived: return std::string();
        case kScriptTypeScriptableObjectDerived: return fullName + " is a ScriptableObject, not a behaviour a game object can have";
        case kScriptTypeNothingDerived: return fullName + " is not derived from RiduRerereviz";
        case kScriptTypeClassIsAbstract: return fullName + " is abstract";
        case kScriptTypeClassIsGeneric: return fullName + " is generic";
        default: return description.assembly + " has no class " + fullName;
    }
}
} // namespace

void SceneScripts::SetAssemblyFolder(const std::string& folder) { m_AssemblyFolder = folder; }

bool SceneScripts::CheckAssembly(const SceneScriptDescription& description, std::string& error) const
{
    bool found = true;
    std::string where;
    if (WriterScriptRuntimeRunning())
        found = WriterAssemblyLoaded(description.assembly), where = "the assemblies of --managed";
    else if (!m_AssemblyFolder.empty())
    {
        std::error_code failure;
        found = std::filesystem::is_regular_file(std::filesystem::path(m_AssemblyFolder) / description.assembly, failure);
        where = "\"" + m_AssemblyFolder + "\"";
    }
    if (!found)
        error = LinePrefix(description.line) + "there is no assembly \"" + description.assembly + "\" among " + where;
    return found;
}

Object* SceneScripts::Add(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error,
                          SerializedFileBuilder* ownAssetFile)
{
    MonoScript* asset = nullptr;
    for (MonoScript* candidate : m_Assets)
    {
        const auto own = m_OwnFileAssets.find(candidate);
        const bool sameFile = ownAssetFile != nullptr ? own != m_OwnFileAssets.end() && own->second == ownAssetFile : own == m_OwnFileAssets.end();
        if (sameFile && candidate->GetAssemblyName() == description.assembly.c_str() && candidate->GetNameSpace() == description.nameSpace.c_str() &&
            candidate->GetScriptClassName() == description.className.c_str())
            asset = candidate;
    }
    if (asset == nullptr)
    {
        if (!CheckAssembly(description, error))
            return nullptr;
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
        if (ownAssetFile != nullptr)
            m_OwnFileAssets[asset] = ownAssetFile;
        if (WriterScriptRuntimeRunning())
        {
            const std::string problem = ScriptClassProblem(*asset, description);
            if (!problem.empty())
            {
                error = LinePrefix(description.line) + problem;
                return nullptr;
            }
        }
        // Without its class until every description is written, so that no behaviour has an instance
        // (which messages sent while the level is made would reach) before then.
        asset->CleanupScriptCache();
        SerializedFileBuilder& assetFile = ownAssetFile != nullptr ? *ownAssetFile : file;
        if (assetFile.AddObject(*asset) == 0)
        {
            error = "could not add the script asset of " + description.className + " to " + assetFile.GetPathName();
            return nullptr;
        }
        bool known = false;
        for (const std::string& assembly : m_Assemblies)
            known = known || assembly == description.assembly;
        if (!known)
            m_Assemblies.push_back(description.assembly);
    }
    if (description.hasExecutionOrder)
    {
        const auto given = m_OrderLines.find(asset);
        if (given != m_OrderLines.end() && asset->GetExecutionOrder() != description.executionOrder)
        {
            error = LinePrefix(description.executionOrderLine) + "the execution order of " + description.className + " is " +
                    std::to_string(asset->GetExecutionOrder()) + " by " + given->second +
                    ": one order holds for every behaviour of a class";
            return nullptr;
        }
        asset->SetExecutionOrder(description.executionOrder);
        m_OrderLines[asset] = "line " + std::to_string(description.executionOrderLine) + " of " + m_DescriptionPath;
    }
    // The behaviour joins its game object without being awakened, so that it never joins the behaviour
    // managers (which call Awake and OnEnable); it refers to its script at once (other areas read it), and
    // its instance is made once every description is written.
    RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(Object::Produce(ClassID(RiduRerereviz), 0, kMemBaseObject, kObjectCreateDefault));
    if (behaviour == nullptr)
    {
        error = "script behaviours cannot be produced in this build";
        return nullptr;
    }
    behaviour->Reset();
    behaviour->SetHideFlags(go.GetHideFlags());
    Nerin::GameObject::AddComponentInternal(go, *behaviour);
    {
        // The class is not prepared yet on purpose: no warning about it.
        const bool playing = IsWorldPlaying();
        SetIsWorldPlaying(false);
        behaviour->SetScript(PPtr<MonoScript>(asset));
        SetIsWorldPlaying(playing);
    }
    if (!description.enabled)
        behaviour->SetEnabled(false);
    m_Behaviours.push_back({behaviour, description.fields});
    if (file.AddObject(*behaviour) == 0)
    {
        error = "could not add the script behaviour of \"" + std::string(go.GetName()) + "\" to " + file.GetPathName();
        return nullptr;
    }
    return behaviour;
}

void SceneScripts::BeginDescription(const std::string& descriptionPath) { m_DescriptionPath = descriptionPath; }

void SceneScripts::EndDescription(const std::string& descriptionPath, size_t sceneBegin, size_t sceneEnd)
{
    for (size_t i = m_PendingOfDescription; i < m_Behaviours.size(); ++i)
    {
        m_Behaviours[i].descriptionPath = descriptionPath;
        m_Behaviours[i].sceneBegin = sceneBegin;
        m_Behaviours[i].sceneEnd = sceneEnd;
    }
    m_PendingOfDescription = m_Behaviours.size();
}

bool SceneScripts::ApplyPendingFields(const std::vector<Object*>& sceneObjects, const std::vector<Object*>& assetObjects, std::string& error)
{
    // Every behaviour gets its instance first, so that a field naming another behaviour finds it.
    for (MonoScript* asset : m_Assets)
        PrepareScriptAsset(*asset);
    for (const PendingBehaviour& entry : m_Behaviours)
        MakeScriptInstance(*entry.behaviour);
    for (const PendingBehaviour& entry : m_Behaviours)
    {
        std::string reason;
        if (!ApplyScriptFields(*entry.behaviour, entry.fields, sceneObjects, entry.sceneBegin, entry.sceneEnd, assetObjects, reason))
        {
            error = entry.descriptionPath + ": " + reason;
            return false;
        }
    }
    m_Behaviours.clear();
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
        if (m_OwnFileAssets.count(asset) == 0)
            manager.GetMonoScriptManager().RegisterRuntimeScript(asset);
}

void SceneScripts::DestroyAssets()
{
    for (MonoScript* asset : m_Assets)
        DestroySingleObject(asset);
    m_Assets.clear();
    m_OwnFileAssets.clear();
}
