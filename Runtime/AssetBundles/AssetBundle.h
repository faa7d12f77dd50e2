#pragma once
// AssetBundle (class 142): the table of contents of a mounted asset bundle. It maps lower-case path names
// to the bundle's assets (several entries may share a path; equal paths keep the order they were read
// in), lists each asset's dependencies as a run of the preload table, names the main asset and records
// what the bundle was built against (script and class layout hashes, the run-time version). Mounting and
// loading are AssetBundleLoading.h.
//
// The web stream, the uncompressed-file list and the cache record are run-time fields, never stored. The
// bundle holds one reference to its web stream, released when it is destroyed, and owns its cache record. A new bundle carries hide flag 4; the
// unused-asset collection keeps bundles but does not follow what they list. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/NerinString.h"

class NerinWebStream;

struct AssetBundleScriptInfo
{
    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    NerinStr className;
    NerinStr nameSpace;
    NerinStr assemblyName;
    uint32_t hash = 0;
};

class AssetBundle : public NamedObject
{
    NERIN_DECLARE_OBJECT(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AssetBundle)
public:
    struct AssetInfo
    {
        static const char* GetTypeString() { return "AssetInfo"; }
        static bool MightContainPPtr() { return true; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);

        int32_t preloadIndex = 0;
        int32_t preloadSize = 0;
        PPtr<Object> asset;
    };

    // One file of an uncompressed bundle file: its name and where its bytes lie in the bundle file.
    struct UncompressedFileInfo
    {
        std::string fileName;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    // A bundle mounted from the bundle cache: the version it is cached under and its files' names in the
    // order its "__info" lists them.
    struct CacheRecord
    {
        int version = 0;
        std::vector<std::string> fileNames;
    };

    typedef std::multimap<NerinStr, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<std::pair<int32_t, uint32_t>> ClassCompatibility;

    enum
    {
        kBundleHideFlags = 4
    };

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;

    // The table lists assets; it does not own them.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The entries whose key equals the path with A-Z lower-cased (other bytes compared as they are), in
    // container order.
    Range GetPathRange(const std::string& path) const;
    Range GetAll() const { return Range(m_Container.begin(), m_Container.end()); }
    // The first object stored under the path whose class derives from classID (resolved, and loaded when
    // needed); entries of asset 0 and objects that do not resolve are skipped; null when none fits.
    Object* GetImpl(int classID, const std::string& path) const;
    // One console line "- <path>" per entry, in container order.
    void DebugPrintContents() const;

    // The run of the preload table that belongs to an asset, cut to the table: only entries inside it.
    std::pair<size_t, size_t> GetPreloadRun(const AssetInfo& info) const;

    // Holds one reference to the stream (released when replaced or destroyed); null lets go.
    void SetWebStream(NerinWebStream* stream);
    NerinWebStream* GetWebStream() const { return m_WebStream; }
    // Replaced by a new mount; freed when the bundle is unloaded.
    std::vector<UncompressedFileInfo>* GetUncompressedFiles() const { return m_UncompressedFiles; }
    void SetUncompressedFiles(std::vector<UncompressedFileInfo>* files);
    void FreeUncompressedFiles() { SetUncompressedFiles(nullptr); }
    // Owned from then on (the previous record is freed); null frees the record.
    void SetCacheRecord(CacheRecord* record);
    const CacheRecord* GetCacheRecord() const { return m_CacheRecord; }
    // The names of the serialized files the bundle was mounted from: the web stream's directory, else the
    // uncompressed-file list, else the cache record's files; false when it has none of them.
    bool GetMountedFileNames(std::vector<std::string>& out) const;

    uint32_t m_RuntimeCompatibility;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    ClassCompatibility m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;

private:
    // Reading data of the first stored version: the container maps paths to bare references.
    template<class TransferFunction> void TransferVersion1(TransferFunction& transfer);

    NerinWebStream* m_WebStream;
    std::vector<UncompressedFileInfo>* m_UncompressedFiles;
    CacheRecord* m_CacheRecord;
};

template<class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(className);
    TRANSFER(nameSpace);
    TRANSFER(assemblyName);
    TRANSFER(hash);
}

template<class TransferFunction>
void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

template<class TransferFunction>
void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    std::multimap<NerinStr, PPtr<Object>> container;
    PPtr<Object> mainAsset;
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (const auto& entry : container)
    {
        AssetInfo info;
        info.asset = entry.second;
        m_Container.insert(Container::value_type(entry.first, info));
    }
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = mainAsset;
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    if (transfer.IsOldVersion(1))
    {
        TransferVersion1(transfer);
        return;
    }
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // References only: the preload table, every entry's asset, the main asset.
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        for (auto& entry : m_Container)
            transfer.Transfer(entry.second.asset, "asset");
        transfer.Transfer(m_MainAsset.asset, "asset");
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

void RegisterClass_AssetBundle();
