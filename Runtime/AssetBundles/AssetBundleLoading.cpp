#include "Runtime/AssetBundles/AssetBundleLoading.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/AssetBundles/AssetBundlePreloading.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The fixed part of a bundle file's header that is read first.
    const size_t kHeaderProbeSize = 43;
    // Where the level table is taken to begin, and the words that follow it.
    const size_t kLevelTableStart = 43;
    // Opened as a serialized file inside the bundle file.
    const TransferInstructionFlags kBundleFileOptions = TransferInstructionFlags(256);
    const char* const kFailedToParseHeader = "Failed to parsed asset bundle header";

    uint32_t ReadBigEndian32(const uint8_t* p)
    {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

    struct FileCloser
    {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    typedef std::unique_ptr<FILE, FileCloser> FilePtr;

    bool ReadAt(FILE* file, uint64_t position, uint8_t* out, size_t size)
    {
        if (std::fseek(file, long(position), SEEK_SET) != 0)
            return false;
        return std::fread(out, 1, size, file) == size;
    }

    bool HasBundlePrefix(const std::string& name, bool allowCustom)
    {
        return name.rfind("BuildPlayer-", 0) == 0 || (allowCustom && (name.rfind("CustomAssetBundle", 0) == 0 || name.rfind("CAB", 0) == 0));
    }

    // The validity rule of a directory; the stream mount also accepts a second file of a player build.
    bool IsValidBundleDirectory(const std::vector<std::string>& names, bool fromStream)
    {
        if (names.empty())
            return false;
        if (HasBundlePrefix(names[0], true))
            return true;
        return fromStream && names.size() >= 2 && HasBundlePrefix(names[1], false);
    }

    void CloseFiles(PersistentManager& pm, const std::vector<std::string>& names, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            pm.UnloadStream(names[i]);
    }

    // The object at a local ID of the first file when it is an asset bundle.
    AssetBundle* FindBundleObject(PersistentManager& pm, const std::string& firstFilePath)
    {
        for (LocalIdentifierInFileType localID : { 1, 2 })
        {
            if (pm.GetClassIDFromPathAndFileID(firstFilePath, localID) != ClassID(AssetBundle))
                continue;
            return dynamic_instanceID_cast<AssetBundle*>(pm.GetInstanceIDFromPathAndFileID(firstFilePath, localID));
        }
        return nullptr;
    }

    // Resolves every dependency of the entry's preload run (loading what is not loaded yet).
    void TouchPreloadRun(const AssetBundle& bundle, const AssetBundle::AssetInfo& info)
    {
        std::pair<size_t, size_t> run = bundle.GetPreloadRun(info);
        for (size_t i = run.first; i < run.second; ++i)
        {
            Object* dependency = bundle.m_PreloadTable[i];
            (void)dependency;
        }
    }

    void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::Range range, const AssetBundleTypeFilter& type,
                                   std::vector<Object*>& out, bool stopAtFirst)
    {
        for (AssetBundle::Container::const_iterator i = range.first; i != range.second; ++i)
        {
            const AssetBundle::AssetInfo& info = i->second;
            if (info.asset.GetInstanceID() == 0)
                continue;
            Object* object = info.asset;
            if (object == nullptr)
                continue;
            if (type.Matches(*object))
            {
                TouchPreloadRun(bundle, info);
                out.push_back(object);
                if (stopAtFirst)
                    return;
            }
            if (object->GetClassID() == ClassID(GameObject))
            {
                if (Object* component = type.FindComponent(static_cast<Nerin::GameObject&>(*object)))
                {
                    TouchPreloadRun(bundle, info);
                    out.push_back(component);
                    if (stopAtFirst)
                        return;
                }
            }
        }
    }
}

bool AssetBundleClassFilter::Matches(Object& object) const
{
    return object.IsDerivedFrom(m_ClassID);
}

Object* AssetBundleClassFilter::FindComponent(Nerin::GameObject& go) const
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), m_ClassID))
            return go.GetComponentPtrAtIndex(i);
    return nullptr;
}

AssetBundleScriptTypeFilter::AssetBundleScriptTypeFilter(ScriptingSystemTypeObjectPtr type) : m_Type(type), m_Class(nullptr)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr(); manager != nullptr && type != nullptr)
        m_Class = scripting_class_from_systemtypeinstance(type, manager->GetScriptingTypeRegistry());
}

bool AssetBundleScriptTypeFilter::Matches(Object& object) const
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (m_Class == nullptr || manager == nullptr)
        return false;
    ScriptingClassPtr klass = nullptr;
    if (object.GetClassID() == ClassID(RiduRerereviz))
        klass = static_cast<RiduRerereviz&>(object).GetClass();
    else
        klass = manager->ClassIDToScriptingClass(object.GetClassID());
    return klass != nullptr && scripting_class_is_subclass_of(klass, m_Class);
}

Object* AssetBundleScriptTypeFilter::FindComponent(Nerin::GameObject& go) const
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Nerin::Component* component = go.GetComponentPtrAtIndex(i); component != nullptr && Matches(*component))
            return component;
    return nullptr;
}

bool ParseUncompressedFileHeader(std::vector<AssetBundle::UncompressedFileInfo>& out, const uint8_t* begin, const uint8_t* end,
                                 uint32_t baseOffset)
{
    out.clear();
    if (begin == nullptr || end < begin || size_t(end - begin) < 4)
        return false;
    const uint8_t* p = begin;
    uint32_t count = ReadBigEndian32(p);
    p += 4;
    // Each entry takes at least a NUL and two words.
    const size_t smallestEntry = 9;
    if (count > size_t(end - p) / smallestEntry)
        return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)));
        if (nul == nullptr || size_t(end - nul - 1) < 8)
        {
            out.clear();
            return false;
        }
        AssetBundle::UncompressedFileInfo info;
        info.fileName.assign(reinterpret_cast<const char*>(p), size_t(nul - p));
        uint64_t offset = uint64_t(baseOffset) + ReadBigEndian32(nul + 1);
        info.size = ReadBigEndian32(nul + 5);
        if (offset > UINT32_MAX || offset + info.size > UINT32_MAX)
        {
            out.clear();
            return false;
        }
        info.offset = uint32_t(offset);
        out.push_back(info);
        p = nul + 9;
    }
    return true;
}

AssetBundle* ExtractAssetBundle(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return nullptr;
    long fileLength = std::ftell(file.get());
    if (fileLength < 0)
        return nullptr;
    const uint64_t fileSize = uint64_t(fileLength);

    uint8_t probe[kHeaderProbeSize];
    if (fileSize < kHeaderProbeSize || !ReadAt(file.get(), 0, probe, kHeaderProbeSize))
    {
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    const uint8_t* probeEnd = probe + kHeaderProbeSize;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(probe, 0, kHeaderProbeSize));
    if (nul == nullptr)
        return nullptr;
    std::string signature(reinterpret_cast<const char*>(probe), size_t(nul - probe));
    if (signature != "NerinRaw")
    {
        ErrorString(Format("This asset bundle was not created with UncompressedAssetBundle flag, expected id 'NerinRaw', got '%s'",
                           signature.c_str()));
        return nullptr;
    }
    // Format version, two version strings, then reserved count, header size, levels before streaming and
    // level count: all inside the probe.
    const uint8_t* p = nul + 1 + 4;
    for (int s = 0; s < 2; ++s)
    {
        if (p >= probeEnd)
            return nullptr;
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(probeEnd - p)));
        if (end == nullptr)
            return nullptr;
        p = end + 1;
    }
    if (p > probeEnd || size_t(probeEnd - p) < 16)
        return nullptr;
    const uint32_t headerSize = ReadBigEndian32(p + 4);
    const uint32_t levelCount = ReadBigEndian32(p + 12);

    // The level table, the complete file size and the trailing word must end within the header.
    const uint64_t trailingWordEnd = uint64_t(kLevelTableStart) + 8ull * levelCount + 8;
    if (trailingWordEnd > headerSize)
        return nullptr;
    if (headerSize > fileSize)
    {
        ErrorString(kFailedToParseHeader);
        return nullptr;
    }
    std::vector<uint8_t> header(headerSize);
    if (!ReadAt(file.get(), 0, header.data(), header.size()))
    {
        ErrorString(kFailedToParseHeader);
        return nullptr;
    }
    const uint32_t directorySize = ReadBigEndian32(header.data() + trailingWordEnd - 4);
    if (uint64_t(headerSize) + directorySize > fileSize)
    {
        ErrorString(kFailedToParseHeader);
        return nullptr;
    }
    std::vector<uint8_t> directory(directorySize);
    bool read = directorySize == 0 || ReadAt(file.get(), headerSize, directory.data(), directory.size());
    file.reset();

    std::unique_ptr<std::vector<AssetBundle::UncompressedFileInfo>> files(new std::vector<AssetBundle::UncompressedFileInfo>());
    bool parsed = read && ParseUncompressedFileHeader(*files, directory.data(), directory.data() + directory.size(), headerSize);
    if (parsed)
        for (const AssetBundle::UncompressedFileInfo& info : *files)
            if (uint64_t(info.offset) + info.size > fileSize)
                parsed = false;
    if (!parsed)
    {
        ErrorString(kFailedToParseHeader);
        return nullptr;
    }

    std::vector<std::string> names;
    for (const AssetBundle::UncompressedFileInfo& info : *files)
        names.push_back(info.fileName);
    // This reader looks at the first file's name only.
    if (names.empty() || !HasBundlePrefix(names[0], true))
    {
        ErrorString("The nerin3d file is not a valid asset bundle.");
        return nullptr;
    }

    PersistentManager* pm = GetPersistentManagerPtr();
    if (pm == nullptr)
        return nullptr;
    pm->Lock();
    for (const std::string& name : names)
    {
        if (pm->IsStreamLoaded(name))
        {
            pm->Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded.",
                               path.c_str()));
            return nullptr;
        }
    }
    for (size_t i = 0; i < files->size(); ++i)
    {
        const AssetBundle::UncompressedFileInfo& info = (*files)[i];
        if (info.offset > uint32_t(INT32_MAX) || !pm->LoadExternalStream(info.fileName, path, kBundleFileOptions, int(info.offset)))
        {
            CloseFiles(*pm, names, i);
            pm->Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.",
                               path.c_str()));
            return nullptr;
        }
    }
    pm->Unlock();
    const std::string firstFile = names[0];
    return InitializeAssetBundle(path, firstFile, files.release(), nullptr, false);
}

AssetBundle* ExtractAssetBundle(NerinWebStream* stream, const std::string& name, bool skipCompatibilityTest)
{
    if (stream == nullptr)
        return nullptr;
    if (stream->HasError())
    {
        // The stream's own error says what is wrong with the bytes; its partial directory would not.
        ErrorString(Format("The asset bundle '%s' can't be loaded: %s", name.c_str(), stream->GetError().c_str()));
        return nullptr;
    }
    std::vector<FileStream::Data> directory;
    {
        Mutex::AutoLock lock(NerinWebStream::GetGlobalMutex());
        FileStream* files = stream->GetFileStream();
        if (files == nullptr)
            return nullptr;
        directory = files->GetDirectory();
    }
    if (!directory.empty())
        if (AssetBundle* mounted = dynamic_instanceID_cast<AssetBundle*>(stream->GetAssetBundleInstanceID()))
            return mounted;

    std::vector<std::string> names;
    for (const FileStream::Data& data : directory)
        names.push_back(data.name);
    if (!IsValidBundleDirectory(names, true))
    {
        ErrorString("The nerin3d file is not a valid asset bundle.");
        return nullptr;
    }

    PersistentManager* pm = GetPersistentManagerPtr();
    if (pm == nullptr)
        return nullptr;
    pm->Lock();
    for (const std::string& file : names)
    {
        if (pm->IsStreamLoaded(file))
        {
            pm->Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded",
                               name.c_str()));
            return nullptr;
        }
    }
    for (size_t i = 0; i < directory.size(); ++i)
    {
        const FileStream::Data& data = directory[i];
        uint8_t** blocks = data.blocks != nullptr ? data.blocks->GetBlockTable() : nullptr;
        bool opened = blocks != nullptr && data.end <= uint64_t(INT32_MAX) && data.offset <= data.end &&
                      pm->LoadMemoryBlockStream(data.name, blocks, int(data.offset), int(data.end), name.c_str());
        if (!opened)
        {
            // A failed open may leave the name registered; closing it is harmless.
            CloseFiles(*pm, names, i + 1);
            pm->Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.",
                               name.c_str()));
            return nullptr;
        }
    }
    pm->Unlock();
    return InitializeAssetBundle(name, names[0], nullptr, stream, skipCompatibilityTest);
}

AssetBundle* ExtractAssetBundle(IAssetBundleDownload& download)
{
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    if (download.GetType() == IAssetBundleDownload::kCachedDownload)
        return download.GetCachedAssetBundle();
    NerinWebStream* stream = download.GetNerinWebStream();
    if (stream == nullptr)
    {
        // The downloaded bytes never made a container header (another kind of file, or a damaged header).
        ErrorString(Format("The asset bundle '%s' can't be loaded: Error parsing asset bundle", download.GetUrl().c_str()));
        return nullptr;
    }
    return ExtractAssetBundle(stream, download.GetUrl(), false);
}

AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& firstFilePath,
                                   std::vector<AssetBundle::UncompressedFileInfo>* files, NerinWebStream* stream,
                                   bool skipCompatibilityTest)
{
    std::unique_ptr<std::vector<AssetBundle::UncompressedFileInfo>> ownedFiles(files);
    // A bundle may hold what only the graphics device takes (textures, meshes, shaders), and its objects
    // may load on the loading thread: a batch-mode game still without its device makes it now, on the main
    // thread, which the device's context belongs to.
    if (IsGfxDevicePending() && CurrentThreadIsMainThread())
        GetGfxDevice();
    AssetBundle* bundle = nullptr;
    if (PersistentManager* pm = GetPersistentManagerPtr())
        bundle = FindBundleObject(*pm, firstFilePath);
    if (bundle == nullptr)
    {
        bundle = CreateObjectFromCode<AssetBundle>(kInstantiateOrCreateFromCodeAwakeFromLoad);
        bundle->m_RuntimeCompatibility = 0;
    }
    bundle->SetUncompressedFiles(ownedFiles.release());
    if (stream != nullptr)
    {
        bundle->SetWebStream(stream);
        stream->SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
    if (!skipCompatibilityTest)
    {
        std::string error;
        if (!TestAssetBundleCompatibility(*bundle, name, error))
        {
            ErrorString(error);
            UnloadAssetBundle(*bundle, true);
            return nullptr;
        }
    }
    return bundle;
}

bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error)
{
    error.clear();
    ScriptingManager* scripting = GetScriptingManagerPtr();
    bool scriptsDiffer = false;
    for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
    {
        if (scripting == nullptr)
            break;
        MonoScript* script = scripting->GetMonoScriptManager().FindRuntimeScript(
            std::string(info.className.c_str()), std::string(info.nameSpace.c_str()), std::string(info.assemblyName.c_str()));
        if (script == nullptr)
            continue;
        if (script->GetPropertiesHash() != info.hash)
        {
            WarningString(Format("AssetBundle loading failed because the %s script serialization hash does not match. Supported: %08x, loading: %08x\n",
                                 script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash));
            scriptsDiffer = true;
        }
    }
    if (scriptsDiffer)
    {
        error = Format("The asset bundle '%s' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }

    bool classesDiffer = false;
    BuildSettings* build = GetBuildSettingsPtr();
    for (const std::pair<int32_t, uint32_t>& entry : bundle.m_ClassCompatibility)
    {
        uint32_t playerHash = build != nullptr ? build->GetHashOfClass(entry.first) : 0;
        if (playerHash != 0 && playerHash != entry.second)
        {
            WarningString(Format("AssetBundle loading failed because the %s class serialization hash does not match. Supported: %08x, loading: %08x\n",
                                 Object::ClassIDToString(entry.first).c_str(), playerHash, entry.second));
            classesDiffer = true;
        }
    }
    if (classesDiffer)
    {
        error = Format("The asset bundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }

    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = Format("The asset bundle '%s' could not be loaded because it is not compatible with this newer version of the Nerin runtime. Rebuild the AssetBundle to fix this error.",
                       name.c_str());
        return false;
    }
    return true;
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    PreloadBundleAssetSync(bundle, std::string());
    if (bundle.m_MainAsset.asset.GetInstanceID() == 0)
        return nullptr;
    return bundle.m_MainAsset.asset;
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, const AssetBundleTypeFilter& type)
{
    std::vector<Object*> found;
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found.front();
}

void LoadAllFromAssetBundle(AssetBundle& bundle, const AssetBundleTypeFilter& type, std::vector<Object*>& out)
{
    ProcessAssetBundleEntries(bundle, bundle.GetAll(), type, out, false);
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    std::vector<std::string> names;
    bool hasFiles = bundle.GetMountedFileNames(names);
    bundle.FreeUncompressedFiles();
    // The stream's blocks hold the files' bytes: keep them until the files are closed, after the bundle
    // (and its reference) went.
    NerinWebStream* stream = bundle.GetWebStream();
    if (stream != nullptr)
        stream->Retain();
    UnloadAssetBundleFiles(bundle, hasFiles ? &names : nullptr, unloadAllLoadedObjects);
    if (stream != nullptr)
        stream->Release();
}
