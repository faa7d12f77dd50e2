#pragma once
// ScriptMapper (class 94): the global manager that maps shader names to Shader objects. It keeps the
// saved map from shader to name and a name index rebuilt from it after every read; lookups fall back
// to a fixed table of 37 old built-in shader names. Main thread only.

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/NerinString.h"

class Shader;

class NameToObjectMap
{
public:
    DECLARE_SERIALIZE(NameToObjectMap)

    typedef std::map<PPtr<Shader>, NerinStr> ObjectToName;
    typedef std::multimap<NerinStr, PPtr<Shader>> NameToObject;

    Shader* Find(const NerinStr& name) const;
    void Add(const NerinStr& name, PPtr<Shader> shader);
    bool Remove(PPtr<Shader> shader);
    void Rebuild();

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameIndex() const { return m_NameToObject; }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
        Rebuild();
}

class ScriptMapper : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(ScriptMapper)
public:
    ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ScriptMapper() override {}

    // The registry's references never keep shaders alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    Shader* FindShader(const NerinStr& name) const;
    void AddShader(Shader& shader);
    void AddBuiltinShader(const NerinStr& name, PPtr<Shader> shader);

    NameToObjectMap& GetShaders() { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
};

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

// The registry of the current manager context; GetScriptMapperPtr returns null when there is none.
ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name of an old built-in shader name, or null when name is not an old name.
const char* GetBackwardsCompatShaderName(const NerinStr& name);
enum { kBackwardsCompatShaderNameCount = 37 };
extern const char* const kBackwardsCompatShaderNames[kBackwardsCompatShaderNameCount][2];

void RegisterClass_ScriptMapper();
