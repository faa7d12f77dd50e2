#include "Runtime/Mono/MonoManager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <sys/stat.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptLiveness.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

MonoVTable** gClassIDToVTable = nullptr;
std::vector<std::string>* MonoPathContainer::g_MonoPaths = nullptr;

namespace
{
MonoDomain* s_RootDomain = nullptr;
std::string* s_NativeLibsDir = nullptr;
FindPluginFunc s_PluginFinder = nullptr;
UnloadDomainCallback s_UnloadDomainCallback = nullptr;
const char* s_EmbeddingHostName = "";
bool s_SocketSecurityEnabled = true;
bool s_FallbackRegistered = false;

const char* kManagedFolder = "Managed";

std::string RelativeAssemblyPath(const NerinStr& name)
{
    return AppendPathName(kManagedFolder, std::string(name.c_str(), name.size()));
}

void MonoHostSetEmbeddingHostName(const char* name) { s_EmbeddingHostName = name; }
void MonoHostSetSocketSecurityEnabled(bool enabled) { s_SocketSecurityEnabled = enabled; }

// Native libraries of scripts' native-call declarations: a relative name is looked up through the
// plug-in loader first, then in the runtime's native library folder.
void* FallbackOpen(const char* name, int flags, char** error, void* userData)
{
    if (name == nullptr || name[0] == '/')
        return nullptr;
    if (s_PluginFinder != nullptr)
        if (void* handle = s_PluginFinder(name))
            return handle;
    std::string path = AppendPathName(s_NativeLibsDir ? *s_NativeLibsDir : std::string(), name);
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", path.c_str());
    return handle;
}

void* FallbackSymbol(void* handle, const char* name, char** error, void* userData)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* FallbackClose(void* handle, void* userData)
{
    dlclose(handle);
    return nullptr;
}

void HandleSignal(int, siginfo_t*, void*)
{
    printf_console("Receiving unhandled NULL exception\n");
    abort();
}

void SetupSignalHandler(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = HandleSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, nullptr) < 0)
        printf_console("Error setting signal handler for signal %d\n", signal);
}

void SetupSignalHandlers()
{
    SetupSignalHandler(SIGSEGV);
    SetupSignalHandler(SIGBUS);
    SetupSignalHandler(SIGFPE);
    SetupSignalHandler(SIGILL);
    mono_set_signal_chaining(true);
}

bool SameFileSystemEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsInMonoPaths(const std::string& folder)
{
    struct stat folderStatus;
    if (stat(folder.c_str(), &folderStatus) != 0 || MonoPathContainer::g_MonoPaths == nullptr)
        return false;
    for (const std::string& monoPath : *MonoPathContainer::g_MonoPaths)
    {
        struct stat pathStatus;
        if (stat(monoPath.c_str(), &pathStatus) == 0 && SameFileSystemEntry(folderStatus, pathStatus))
            return true;
    }
    return false;
}

std::string SlashPath(const char* path)
{
    std::string result(path ? path : "");
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

mono_bool isPlatformCodeCallback(const char* imageName)
{
    std::string path = SlashPath(imageName);
    if (IsInMonoPaths(DeleteLastPathNameComponent(path)))
    {
        printf_console("Platform assembly: %s (this message is harmless)\n", imageName);
        return true;
    }
    printf_console("Non platform assembly: %s (this message is harmless)\n", imageName);
    return false;
}

// Security of the loaded code: platform code is what lies in the assembly folders; no security mode,
// no verifier, no socket security. This runtime runs without security and verifier by default and has no
// switch for them or for socket security, so those are kept as host settings only.
void SetSecurityMode()
{
    mono_security_set_core_clr_platform_callback(isPlatformCodeCallback);
    MonoHostSetSocketSecurityEnabled(false);
}

MonoClass* FindClassInImage(MonoImage* image, const char* nameSpace, const char* name)
{
    return image ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

// The managed Transform reads and writes a root's position in place through the offsets the engine
// gives it here, before any of its code is compiled: they are read-only fields of a class without a
// static constructor, so the runtime's compiler takes them as constants once the class counts as initialised.
// Without the class (another engine assembly) or the offsets, the in-place switch stays off.
void PublishTransformFieldOffsets(MonoDomain* domain, MonoImage* engineImage)
{
    MonoClass* klass = FindClassInImage(engineImage, kEngineNameSpace, "TransformFieldOffsets");
    MonoVTable* vtable = klass ? mono_class_vtable(domain, klass) : nullptr;
    if (vtable == nullptr)
        return;
    const Transform::ScriptFieldOffsets offsets = Transform::GetScriptFieldOffsets();
    const struct
    {
        const char* name;
        int value;
    } fields[] = {
        { "LocalPosition", offsets.localPosition },
        { "Father", offsets.father },
        { "ChildrenBegin", offsets.childrenBegin },
        { "ChildrenEnd", offsets.childrenEnd },
        { "WantsTransformChanged", offsets.wantsTransformChanged },
        { "WorldMatrixCacheValid", offsets.worldMatrixCacheValid },
        { "ChangedFlag", offsets.changedFlag },
    };
    MonoClassField* inPlace = mono_class_get_field_from_name(klass, "InPlace");
    bool complete = inPlace != nullptr;
    for (const auto& field : fields)
    {
        MonoClassField* managed = mono_class_get_field_from_name(klass, field.name);
        complete = complete && managed != nullptr && field.value >= 0;
        if (managed != nullptr)
        {
            int value = field.value;
            mono_field_static_set_value(vtable, managed, &value);
        }
    }
    if (complete)
    {
        // A managed bool is one byte.
        uint8_t on = 1;
        mono_field_static_set_value(vtable, inPlace, &on);
    }
    mono_runtime_class_init(vtable);
}
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and shutdown

void MonoPathContainer::StaticInitialize()
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = NERIN_NEW(std::vector<std::string>, kMemMono)();
}

void MonoPathContainer::StaticDestroy()
{
    if (g_MonoPaths != nullptr)
        NERIN_DELETE(g_MonoPaths, kMemMono);
}

std::vector<std::string>& MonoPathContainer::GetMonoPaths()
{
    StaticInitialize();
    return *g_MonoPaths;
}

void MonoPathContainer::SetMonoPaths(const std::vector<std::string>& paths)
{
    GetMonoPaths() = paths;
}

void StoreGlobalMonoPaths(const std::vector<std::string>& paths)
{
    MonoPathContainer::SetMonoPaths(paths);
}

void RegisterUnloadDomainCallback(UnloadDomainCallback callback) { s_UnloadDomainCallback = callback; }
void ClearLogCallback() { RegisterLogCallback(nullptr, false); }

void MonoPrintfRedirect(const char* message, va_list args)
{
    printf_consolev(LogType_Log, message, args);
}

bool ShouldGiveDebuggerChanceToAttach()
{
    return getenv("NERIN_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
}

void GiveDebuggerChanceToAttachIfRequired()
{
    if (!ShouldGiveDebuggerChanceToAttach())
        return;
    printf_console("%s\n", "You can attach a debugger now if you want");
}

void SetScriptPluginFinder(FindPluginFunc func) { s_PluginFinder = func; }
const char* GetScriptingEmbeddingHostName() { return s_EmbeddingHostName; }
bool GetScriptingSocketSecurityEnabled() { return s_SocketSecurityEnabled; }
MonoDomain* GetScriptingRootDomain() { return s_RootDomain; }

void SetScriptRuntimeEnvironment()
{
    // Engine threads (the loading thread above all) stay attached to the runtime for their whole life
    // and spend it in native waits, never at a safe point of the runtime's. A collection must therefore
    // stop them with signals; waiting for them to co-operate would wait for ever. Read at start-up.
    // Written only when it differs: adding a variable moves the environment under other threads' readers.
    const char* current = getenv("MONO_THREADS_SUSPEND");
    if (current == nullptr || std::strcmp(current, "preemptive") != 0)
        setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
}

bool InitializeMonoFromMain(const std::vector<std::string>& monoPaths, const std::string& monoConfigPath, int argc,
                            const char** argv, bool)
{
    MonoPathContainer::StaticInitialize();
    GiveDebuggerChanceToAttachIfRequired();

    SetScriptRuntimeEnvironment();

    for (size_t i = 0; i < monoPaths.size(); i++)
        printf_console("Mono path[%d] = '%s'\n", (int)i, monoPaths[i].c_str());
    printf_console("Mono config path = '%s'\n", monoConfigPath.c_str());

    mono_set_dirs(monoPaths.empty() ? nullptr : monoPaths[0].c_str(), monoConfigPath.c_str());
    std::string joined;
    for (size_t i = 0; i < monoPaths.size(); i++)
        joined += (i ? ":" : "") + monoPaths[i];
    mono_set_assemblies_path(joined.c_str());
    MonoPathContainer::SetMonoPaths(monoPaths);

    mono_config_parse(nullptr);
    SetupSignalHandlers();
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Source lines in stack traces come from the assemblies' debug symbols.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    // The liveness calculation reads the statics of every class the runtime makes room for.
    InstallScriptLivenessRecorder();
    // The runtime of this system offers only the 4.0 profile.
    s_RootDomain = mono_jit_init_version("Nerin Root Domain", "v4.0.30319");
    if (s_RootDomain == nullptr)
        return false;

    static const char* s_EmptyArgument[] = { "" };
    if (argv == nullptr)
        mono_runtime_set_main_args(1, (char**)s_EmptyArgument);
    else
        mono_runtime_set_main_args(argc, (char**)argv);

    mono_thread_set_main(mono_thread_current());
    SetIScriptingObjectBinding(&GetMonoScriptingObjectBinding());
    MonoHostSetEmbeddingHostName("Nerin");
    // Unhandled exceptions of other threads use the runtime's own policy: this runtime has no switch for
    // the legacy one.
    RegisterAllModuleInternalCalls();
    return true;
}

void CleanupMono()
{
    RegisterLogPreprocessor(nullptr);
    SetIScriptingObjectBinding(nullptr);
    mono_runtime_set_shutting_down();
    // Stopping the runtime's own threads and thread pool is part of the JIT clean-up of this runtime.
    if (s_RootDomain != nullptr)
        mono_jit_cleanup(s_RootDomain);
    s_RootDomain = nullptr;
    ForgetScriptLivenessVTables();

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
    MonoPathContainer::StaticDestroy();
}

bool IsPlatformPath(const std::string& path)
{
    return IsInMonoPaths(SlashPath(path.c_str()));
}

std::string PdbFile(const std::string& path)
{
    size_t dll = path.find(".dll");
    std::string stem = dll == std::string::npos ? path : path.substr(0, dll);
    return AppendPathNameExtension(stem, "pdb");
}

std::string MdbFile(const std::string& path)
{
    return AppendPathNameExtension(path, "mdb");
}

// ---------------------------------------------------------------------------------------------------------
// MonoManager

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode, static_cast<IScriptingTypeProvider*>(this),
                       NERIN_NEW(ScriptingMethodFactory_Mono, kMemManager)())
{
    if (s_NativeLibsDir == nullptr)
        s_NativeLibsDir = NERIN_NEW(std::string, kMemMono)();
    // The runtime is the system's: its native libraries are found by the dynamic loader's own search.
    s_NativeLibsDir->clear();
    if (!s_FallbackRegistered)
    {
        mono_dl_fallback_register(FallbackOpen, FallbackSymbol, FallbackClose, nullptr);
        s_FallbackRegistered = true;
    }
    CleanupClassIDMaps();
}

MonoManager::~MonoManager()
{
    gClassIDToVTable = nullptr;
    gClassIDToClass = nullptr;
    RegisterLogPreprocessor(nullptr);
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReloadAssembly(GetAvailableDllAssemblyMask());
}

AssemblyMask MonoManager::GetAvailableDllAssemblyMask()
{
    AssemblyMask mask(m_AssemblyNames.size());
    if (!m_AssemblyNames.empty())
        mask.set(kEngineAssembly);
    for (size_t i = kScriptAssemblies; i < m_AssemblyNames.size(); i++)
        if (IsFileCreated(PathToAbsolutePath(RelativeAssemblyPath(m_AssemblyNames[i]))))
            mask.set(i);
    return mask;
}

void MonoManager::LoadAssemblies(AssemblyMask mask)
{
    // Images of an earlier, longer list do not survive a reload.
    if (m_AssemblyImages.size() > m_AssemblyNames.size())
        m_AssemblyImages.resize(m_AssemblyNames.size());
    for (size_t i = 0; i < m_AssemblyNames.size(); i++)
    {
        if (!mask.test(i))
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        m_AssemblyImages[i] = nullptr;

        std::string relativePath = RelativeAssemblyPath(m_AssemblyNames[i]);
        std::string absolutePath = PathToAbsolutePath(relativePath);
        ConvertSeparatorsToPlatform(absolutePath);

        std::string data;
        if (!ReadStringFromFile(&data, absolutePath))
            continue;

        // The runtime's loader reads wherever the file's offsets point: a damaged file stops here.
        std::string damage;
        if (!CheckAssemblyImage(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &damage))
        {
            ErrorString(Format("The script assembly '%s' is damaged and is not loaded: %s.", relativePath.c_str(), damage.c_str()));
            continue;
        }
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(data.data(), (uint32_t)data.size(), true, &status, false,
                                                               absolutePath.c_str());
        if (status != MONO_IMAGE_OK || image == nullptr)
        {
            printf_console("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }
        printf_console("Loading %s into Nerin Child Domain\n", absolutePath.c_str());
        MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, false);
        // The assembly holds its own reference to the image.
        mono_image_close(image);
        if (assembly == nullptr)
        {
            printf_console("Failed loading assembly '%s'\n", relativePath.c_str());
            continue;
        }
        m_AssemblyImages[i] = mono_assembly_get_image(assembly);
    }

    MonoImage* engineImage = GetEngineImage();
    PublishTransformFieldOffsets(mono_domain_get(), engineImage);
    MonoClass* initializer = FindClassInImage(engineImage, kEngineNameSpace, "ClassLibraryInitializer");
    MonoMethod* init = initializer ? mono_class_get_method_from_name(initializer, "Init", 0) : nullptr;
    if (init != nullptr)
    {
        ScriptingInvocation invocation(GetScriptingMethodRegistry().GetMethod(init));
        invocation.Invoke();
    }
}

MonoManager::AssemblyLoadFailure MonoManager::ReloadAssembly(const AssemblyMask& mask)
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    if (s_RootDomain == nullptr)
    {
        ErrorString("Cannot load the script assemblies: the script runtime is not running");
        for (MonoImage*& image : m_AssemblyImages)
            image = nullptr;
        CleanupClassIDMaps();
        return kFailedLoadingEngineOrEditorAssemblies;
    }
    // Queued asynchronous loads finish before the classes change: their objects may create wrappers and
    // awaken scripts. Then the loading thread stops; it starts again with the next operation.
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        preload->WaitForAllAsyncOperationsToComplete();
        preload->Stop();
    }
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    RemoveErrorWithIdentifierFromConsole(GetInstanceID());

    if (!m_AssemblyImages.empty())
        DebugStringToFile("Reload Assembly may not be called multiple times in the player", 0, __FILE__, __LINE__,
                          kError, 0);

    // Behaviours release their script instances, with everything that would call into them later (their
    // coroutines, invocations and pending starts), and drop their method tables; then every other
    // wrapper is unbound. None of them outlives the classes it was made from.
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(ClassID(RiduRerereviz), &behaviours);
    for (Object* object : behaviours)
    {
        RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(object);
        behaviour->StopAllCoroutines();
        behaviour->SetInstanceNULLAndCreateBackup();
        behaviour->ReleaseMonoInstance();
    }
    Coroutine::FreeCollectedRecords();
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Object), &objects);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);

    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    GetScriptingMethodRegistry().InvalidateCache();
    GetScriptingTypeRegistry().InvalidateCache();

    SetSecurityMode();
    LoadAssemblies(mask);

    bool failed = false;
    for (size_t i = 0; i < mask.size(); i++)
    {
        if (!mask.test(i) || (i < m_AssemblyImages.size() && m_AssemblyImages[i] != nullptr))
            continue;
        std::string message = "Loading script assembly \"" + RelativeAssemblyPath(m_AssemblyNames[i]) + "\" failed!";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kAssetImportError | kLog, 0, GetInstanceID());
        failed = true;
    }

    mono_gc_collect(mono_gc_max_generation());

    if (GetEngineImage() != nullptr)
    {
        RebuildClassIDToScriptingClass();
        RebuildCommonMonoClasses();
        if (Object::FindAllDerivedObjects(ClassID(RiduRerereviz), nullptr) != 0)
            ErrorString("Object::FindAllDerivedObjects (ClassID(RiduRerereviz), NULL) != 0");
        std::vector<Object*> scripts;
        Object::FindObjectsOfType(ClassID(MonoScript), &scripts);
        if (!scripts.empty())
            ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
        // A script asset's method cache points into the registries emptied above: it is built again from
        // the classes just loaded, so that behaviours made from the asset later call living methods.
        for (Object* script : scripts)
            static_cast<MonoScript*>(script)->RebuildFromAwake();
        double seconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count() * 1e-9;
        printf_console("- Completed reload, in %6.3f seconds\n", seconds);
        return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
    }

    for (MonoImage*& image : m_AssemblyImages)
        image = nullptr;
    CleanupClassIDMaps();
    // Script assets keep no method of the registries emptied above: without classes they record none.
    std::vector<Object*> scripts;
    Object::FindObjectsOfType(ClassID(MonoScript), &scripts);
    for (Object* script : scripts)
        static_cast<MonoScript*>(script)->RebuildFromAwake();
    return kFailedLoadingEngineOrEditorAssemblies;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); i++)
        if (m_AssemblyImages[i] == image)
            return (int)i;
    return -1;
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); i++)
        if (name == m_AssemblyNames[i].c_str())
            return (int)i;
    return -1;
}

std::string MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    int index = GetAssemblyIndexFromImage(image);
    if (index < 0 || index >= (int)m_AssemblyNames.size())
        return std::string();
    return std::string(m_AssemblyNames[index].c_str());
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    if (index < 0 || index >= (int)m_AssemblyImages.size() || m_AssemblyImages[index] == nullptr)
        return nullptr;
    return mono_image_get_assembly(m_AssemblyImages[index]);
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    return RelativeAssemblyPath(m_AssemblyNames[index]);
}

bool MonoManager::IsThisFileAnAssemblyThatCouldChange(const std::string& path) const
{
    std::string absolute = SlashPath(PathToAbsolutePath(path).c_str());
    for (size_t i = kScriptAssemblies; i < m_AssemblyNames.size(); i++)
        if (absolute == SlashPath(PathToAbsolutePath(RelativeAssemblyPath(m_AssemblyNames[i])).c_str()))
            return true;
    return false;
}

MonoClass* MonoManager::GetMonoClass(const char* name, const char* nameSpace)
{
    if (MonoClass* klass = FindClassInImage(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
        if (MonoClass* klass = FindClassInImage(image, nameSpace, name))
            return klass;
    return nullptr;
}

BackendNativeType MonoManager::NativeTypeFor(const char* nameSpace, const char* name)
{
    return GetMonoClass(name, nameSpace);
}

MonoClass* MonoManager::GetMonoClassWithAssemblyName(const std::string& className, const std::string& nameSpace,
                                                     const std::string& assemblyName)
{
    MonoImage* image = nullptr;
    int index = GetAssemblyIndexFromAssemblyName(assemblyName);
    if (index != -1)
    {
        if (index >= (int)m_AssemblyImages.size())
            return nullptr;
        image = m_AssemblyImages[index];
    }
    else
    {
        MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName.c_str());
        if (parsed == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_assembly_loaded(parsed);
        mono_assembly_name_free(parsed);
        image = assembly ? mono_assembly_get_image(assembly) : nullptr;
    }
    return FindClassInImage(image, nameSpace.c_str(), className.c_str());
}

MonoClass* MonoManager::GetMonoClassCaseInsensitiveAnyNameSpace(const std::string& name)
{
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name_case(image, "", name.c_str()))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, bool optional)
{
    MonoClass* klass = FindClassInImage(GetEngineImage(), kEngineNameSpace, name);
    if (klass == nullptr && !optional)
        ErrorString(std::string("Mono Class ") + name + " couldn't be found! This might lead to random crashes later on!");
    return klass;
}

MonoMethod* MonoManager::FindStaticMonoMethod(const char* className, const char* methodName)
{
    const char* nameSpaces[] = { kEngineNameSpace, kEditorNameSpace, kEditorInternalNameSpace };
    for (const char* nameSpace : nameSpaces)
        if (MonoClass* klass = GetMonoClass(className, nameSpace))
            return mono_class_get_method_from_name(klass, methodName, -1);
    return nullptr;
}

MonoMethod* MonoManager::FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName)
{
    MonoClass* klass = GetMonoClass(className, nameSpace);
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace,
                                              const char* methodName)
{
    MonoClass* klass = FindClassInImage(image, nameSpace, className);
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    m_ClassIDToVTable.assign(m_ScriptingClassesByClassID.size(), nullptr);
    gClassIDToVTable = m_ClassIDToVTable.data();
    for (size_t i = 0; i < m_ScriptingClassesByClassID.size(); i++)
        if (m_ScriptingClassesByClassID[i] != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(mono_domain_get(), m_ScriptingClassesByClassID[i]);
}

void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    ScriptingMethodPtr setProjectFolder = m_CommonScriptingClasses.setProjectFolder;
    if (setProjectFolder == nullptr)
        return;
    std::string folder = File::GetCurrentDirectory();
    if (!folder.empty())
        folder += "/";
    ConvertSeparatorsToPlatform(folder);
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return;
    }
    void* parameters[] = { MonoStringNew(folder) };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder->monoMethod, nullptr, parameters, &exception);
    if (exception != nullptr)
        LogException(exception);
}

void MonoManager::CleanupClassIDMaps()
{
    m_ScriptingClassesByClassID.clear();
    m_ClassIDsByScriptingClass.clear();
    m_ClassIDToVTable.clear();
    gClassIDToVTable = m_ClassIDToVTable.data();
    gClassIDToClass = nullptr;
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

MonoObject* MonoManager::InstantiateScriptingWrapperForClassID(int classID)
{
    if (classID < 0 || classID >= (int)m_ClassIDToVTable.size() || m_ClassIDToVTable[classID] == nullptr)
        return nullptr;
    return mono_object_new_specific(m_ClassIDToVTable[classID]);
}

// ---------------------------------------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_MonoScriptManager.GetScripts(), "m_Scripts");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            TransferVersion1(transfer);
    }
}

template<class TransferFunction>
void MonoManager::TransferVersion1(TransferFunction& transfer)
{
    if (!transfer.IsOldVersion(1))
        return;
    if (m_AssemblyNames.size() >= 2)
    {
        m_AssemblyNames[0] = "NerinEngine.dll";
        m_AssemblyNames[1] = "";
    }
    std::set<NerinStr> customDlls;
    transfer.Transfer(customDlls, "m_CustomDlls");
    for (const NerinStr& name : customDlls)
        if (GetAssemblyIndexFromAssemblyName(std::string(name.c_str())) == -1)
            m_AssemblyNames.push_back(name);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)
NERIN_IMPLEMENT_CLASS(MonoManager, nullptr, nullptr, nullptr)

MonoManager& GetMonoManager()
{
    return *GetMonoManagerPtr();
}

MonoManager* GetMonoManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kMonoManager);
    return manager && manager->GetClassIDVirtualInternal() == ClassID(MonoManager) ? static_cast<MonoManager*>(manager) : nullptr;
}
