#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_PropertiesHash(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    CleanupScriptCache();
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Mode bit 2: the threaded awake already built the cache.
    if (!(mode & 2))
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    RebuildFromAwake();
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return std::string(m_ClassName.c_str());
    return std::string(m_Namespace.c_str()) + "." + m_ClassName.c_str();
}

void MonoScript::Init(const ScriptString& script, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScript(script);
    m_ClassName.assign(className.data(), className.size());
    m_Namespace.assign(nameSpace.data(), nameSpace.size());
    m_AssemblyName.assign(assemblyName.data(), assemblyName.size());
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
}

void MonoScript::Init(ScriptingClassPtr klass)
{
    m_ClassName = mono_class_get_name(klass);
    m_Namespace = mono_class_get_namespace(klass);
    m_PropertiesHash = 0;
    // The assembly's own name record (owned by the runtime) gives the full textual name.
    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    MonoAssemblyName* name = assembly ? mono_assembly_get_name(assembly) : nullptr;
    if (char* text = name ? mono_stringify_assembly_name(name) : nullptr)
    {
        m_AssemblyName = text;
        mono_free(text);
    }
    m_IsEditorScript = false;
}

MonoScriptCache* MonoScript::Rebuild(ScriptingClassPtr klass)
{
    CleanupScriptCache();
    m_ScriptCache = CreateMonoScriptCache(klass, m_IsEditorScript, this);
    return m_ScriptCache;
}

void MonoScript::RebuildFromAwake()
{
    // Without a script runtime manager no class resolves: the cache records a missing class.
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = nullptr;
    if (manager != nullptr)
        klass = manager->GetMonoClassWithAssemblyName(std::string(m_ClassName.c_str()), std::string(m_Namespace.c_str()),
                                                      std::string(m_AssemblyName.c_str()));
    Rebuild(klass);
}

ScriptingMethodPtr MonoScript::FindMethod(const char* name) const
{
    return m_ScriptCache ? ::FindMethod(*m_ScriptCache, name) : nullptr;
}

void MonoScript::CleanupScriptCache()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text fields of TextAsset are not stored for scripts.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
        transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
        transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            TransferOldAssemblyIdentifier(transfer);
    }
}

template<class TransferFunction>
void MonoScript::TransferOldAssemblyIdentifier(TransferFunction& transfer)
{
    if (!transfer.IsVersionSmallerOrEqual(1))
        return;
    NerinStr identifier;
    transfer.Transfer(identifier, "m_AssemblyIdentifier");
    if (identifier == "Nerin Engine Special")
    {
        m_AssemblyName = "NerinEngine.dll";
        m_Namespace = "NerinEngine";
    }
    else if (identifier == "Nerin Editor Special")
    {
        m_AssemblyName = "NerinEditor.dll";
        m_Namespace = "NerinEditor";
    }
    else
        m_AssemblyName = NerinStr("Assembly - ") + identifier + ".dll";
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
NERIN_IMPLEMENT_CLASS(MonoScript, nullptr, nullptr, nullptr)

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass)
{
    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(klass);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetMonoScriptManager().RegisterRuntimeScript(script);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

std::string GetGeneratedLogicGraphsDllName()
{
    static const char* const kBuildLogicGraphDllFile = "Temp/StagingArea/Data/Managed/LogicGraphs.dll";
    std::string path(kBuildLogicGraphDllFile);
    return path.substr(path.rfind('/') + 1);
}
