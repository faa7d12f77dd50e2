#pragma once
// MonoScript (class 115): the asset naming one script class by class name, namespace and assembly file
// name, with its execution order and the hash of its serialized field layout. Once the assemblies are
// loaded, its awake resolves the managed class and builds the class's method cache, which behaviours
// reach through it. The cache may be built on the loading thread (AwakeFromLoadThreaded).

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"

class MonoScript : public TextAsset
{
    NERIN_DECLARE_OBJECT(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE(MonoScript)
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    const NerinStr& GetScriptClassName() const override { return m_ClassName; }

    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    // The script kind of the cache (MonoScriptType); -1 without a cache.
    int GetScriptType() const { return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized; }
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    NerinStr GetNameSpace() const { return m_Namespace; }
    const NerinStr& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // "Namespace.Class", or the class name alone for the empty namespace.
    std::string GetScriptFullClassName() const;
    std::string GetScriptName() const { return GetScriptFullClassName(); }

    void Init(const ScriptString& script, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void Init(ScriptingClassPtr klass);
    // Releases the old cache and builds one for the class; returns the new cache.
    MonoScriptCache* Rebuild(ScriptingClassPtr klass);
    void RebuildFromAwake();
    ScriptingMethodPtr FindMethod(const char* name) const;
    void CleanupScriptCache();

private:
    template<class TransferFunction> void TransferOldAssemblyIdentifier(TransferFunction& transfer);

    int m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    NerinStr m_ClassName;
    NerinStr m_Namespace;
    NerinStr m_AssemblyName;
    bool m_IsEditorScript;
};

// A new, registered, awakened script asset for a managed class that has none.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass);
// "LogicGraphs.dll".
std::string GetGeneratedLogicGraphsDllName();

void RegisterClass_MonoScript();
void RegisterClass_MonoManager();
