#pragma once
// The script runtime host. InitializeMonoFromMain starts the runtime and creates the one root domain
// before any manager loads; MonoManager (class 116, context slot 5, stored in "mainData") owns the list of
// assemblies (index 0 the engine assembly "NerinEngine.dll", 1 reserved, 2 and up the game's), loads them
// into the root domain on AwakeFromLoad, keeps the class-ID-to-vtable table through which engine objects
// get managed wrappers, and answers class lookups. CleanupMono shuts the runtime down after the managers
// are gone. Everything here runs on the main thread.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/NerinString.h"

// One bit per entry of the assembly list; bit i asks for assembly i.
class AssemblyMask
{
public:
    explicit AssemblyMask(size_t count = 0) : m_Words((count + 63) / 64, 0), m_Count(count) {}
    size_t size() const { return m_Count; }
    bool test(size_t i) const { return i < m_Count && ((m_Words[i / 64] >> (i % 64)) & 1u); }
    void set(size_t i, bool value = true)
    {
        if (i >= m_Count)
            return;
        if (value)
            m_Words[i / 64] |= uint64_t(1) << (i % 64);
        else
            m_Words[i / 64] &= ~(uint64_t(1) << (i % 64));
    }

private:
    std::vector<uint64_t> m_Words;
    size_t m_Count;
};

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
    NERIN_DECLARE_OBJECT(MonoManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(MonoManager)
public:
    typedef std::vector<NerinStr> AssemblyNames;

    enum AssemblyLoadFailure
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineOrEditorAssemblies = 2
    };
    enum { kEngineAssembly = 0, kReservedAssembly = 1, kScriptAssemblies = 2 };

    MonoManager(MemLabelId label, ObjectCreationMode mode);
    ~MonoManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Assemblies.
    AssemblyMask GetAvailableDllAssemblyMask();
    AssemblyLoadFailure ReloadAssembly(const AssemblyMask& mask);
    void LoadAssemblies(AssemblyMask mask);
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    std::string GetAssemblyIdentifierFromImage(MonoImage* image) const;
    MonoAssembly* GetAssembly(int index) const;
    // "Managed" joined with name i.
    std::string GetAssemblyPath(int index) const;
    bool IsThisFileAnAssemblyThatCouldChange(const std::string& path) const;
    AssemblyNames& GetAssemblyNames() { return m_AssemblyNames; }
    MonoImage* GetEngineImage() const { return m_AssemblyImages.empty() ? nullptr : m_AssemblyImages[0]; }

    // Class lookups: core library first, then the loaded images in index order; null when none has it.
    MonoClass* GetMonoClass(const char* name, const char* nameSpace = "");
    MonoClass* GetMonoClassWithAssemblyName(const std::string& className, const std::string& nameSpace,
                                            const std::string& assemblyName);
    MonoClass* GetMonoClassCaseInsensitiveAnyNameSpace(const std::string& name);
    // In namespace NerinEngine of the engine image only; logs a missing non-optional class.
    MonoClass* GetBuiltinMonoClass(const char* name, bool optional = false);
    // The first method of that name (any parameter count) of the class in NerinEngine, NerinEditor or
    // NerinEditorInternal.
    MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName);
    MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName);
    static MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace,
                                            const char* methodName);

    // Class-ID tables.
    void RebuildClassIDToScriptingClass() override;
    virtual void RebuildCommonMonoClasses();
    void CleanupClassIDMaps();
    // A new wrapper object of the class registered for the class ID, without constructor; null when none.
    MonoObject* InstantiateScriptingWrapperForClassID(int classID);

    // Type provider of the type registry.
    BackendNativeType NativeTypeFor(const char* nameSpace, const char* name) override;
    ScriptingTypePtr Provide(BackendNativeType nativeType) override { return nativeType; }
    void Release(ScriptingTypePtr) override {}

private:
    template<class TransferFunction> void TransferVersion1(TransferFunction& transfer);

    std::vector<MonoImage*> m_AssemblyImages;
    AssemblyNames m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();

// Start and stop of the runtime. The first assembly folder is the runtime's library root (its core
// library is found below it); all folders form the assembly search path.
bool InitializeMonoFromMain(const std::vector<std::string>& monoPaths, const std::string& monoConfigPath, int argc,
                            const char** argv, bool enableDebugger = false);
void CleanupMono();
// The environment the runtime reads as it starts; InitializeMonoFromMain sets it too. A program that starts
// threads before the runtime (they may read the environment meanwhile) calls it first, on its only thread.
void SetScriptRuntimeEnvironment();

// The root domain, null before InitializeMonoFromMain.
MonoDomain* GetScriptingRootDomain();

struct MonoPathContainer
{
    static void StaticInitialize();
    static void StaticDestroy();
    static std::vector<std::string>& GetMonoPaths();
    static void SetMonoPaths(const std::vector<std::string>& paths);
    static std::vector<std::string>* g_MonoPaths;
};
void StoreGlobalMonoPaths(const std::vector<std::string>& paths);

// A function to be told when the script domain unloads. The player never unloads its domain and nothing
// installs one, so it is stored and never called.
typedef void (*UnloadDomainCallback)();
void RegisterUnloadDomainCallback(UnloadDomainCallback callback);
void ClearLogCallback();
void MonoPrintfRedirect(const char* message, va_list args);

bool ShouldGiveDebuggerChanceToAttach();
// The player has no alert to wait on: the alert's header goes to the log as a line of its own.
void GiveDebuggerChanceToAttachIfRequired();

// Native libraries named by scripts' native-call declarations are looked up through this hook (the
// native plug-in loader) before the runtime's native library folder; null: no plug-in lookup.
typedef void* (*FindPluginFunc)(const char* pluginName);
void SetScriptPluginFinder(FindPluginFunc func);

// The host settings kept for the runtime (this runtime has no entry points for them).
const char* GetScriptingEmbeddingHostName();
bool GetScriptingSocketSecurityEnabled();

// Platform-code test registered with the runtime.
bool IsPlatformPath(const std::string& path);
std::string PdbFile(const std::string& path);
std::string MdbFile(const std::string& path);

// The first element of the class-ID-to-vtable table; null when no manager exists.
extern MonoVTable** gClassIDToVTable;
