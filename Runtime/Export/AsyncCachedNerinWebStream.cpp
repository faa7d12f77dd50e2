#include "Runtime/Export/AsyncCachedNerinWebStream.h"

#include <atomic>
#include <memory>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Caching/Checksums.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const size_t kCRCReadSize = 65536;
}

AsyncCachedNerinWebStream* AsyncCachedNerinWebStream::LoadCached(const std::string& url, int version, uint32_t expectedCRC)
{
    if (!GetCachingManager().GetCurrentCache())
        return nullptr;
    AsyncCachedNerinWebStream* operation = new AsyncCachedNerinWebStream(url, version, expectedCRC);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AsyncCachedNerinWebStream::AsyncCachedNerinWebStream(const std::string& url, int version, uint32_t expectedCRC)
    : m_URL(url)
    , m_Version(version)
    , m_ExpectedCRC(expectedCRC)
{
}

AsyncCachedNerinWebStream::~AsyncCachedNerinWebStream() {}

uint32_t AsyncCachedNerinWebStream::ComputeCachedFilesCRC(const std::string& folder, const std::vector<std::string>& names)
{
    uint32_t crc = CRCBegin();
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCRCReadSize]);
    for (const std::string& name : names)
    {
        File file;
        if (!file.Open(AppendPathName(folder, name), File::kReadPermission))
            continue;
        for (size_t position = 0;;)
        {
            const int read = file.Read(position, buffer.get(), kCRCReadSize);
            if (read <= 0)
                break;
            crc = CRCFeed(crc, buffer.get(), size_t(read));
            position += size_t(read);
        }
        file.Close();
    }
    return CRCDone(crc);
}

bool AsyncCachedNerinWebStream::LoadFromCache()
{
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const std::string folder = cache ? cache->GetFolder(cache->URLToPath(m_URL, m_Version), false) : std::string();
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_URL;
        return false;
    }
    std::vector<std::string> names;
    if (!CachingManager::ReadInfoFile(folder, nullptr, &names) || names.empty())
    {
        m_Error = "Could not read __info file.";
        return false;
    }
    const int64_t now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, now);
    cache->UpdateTimestamp(folder, now);

    if (m_ExpectedCRC != 0)
    {
        const uint32_t crc = ComputeCachedFilesCRC(folder, names);
        if (crc != m_ExpectedCRC)
        {
            DeleteFileOrDirectory(folder);
            m_Error = Format("CRC Mismatch. Expected %lx, got %lx. Will not load cached AssetBundle", (unsigned long)m_ExpectedCRC,
                             (unsigned long)crc);
            return false;
        }
    }

    PersistentManager* pm = GetPersistentManagerPtr();
    if (pm == nullptr)
    {
        m_Error = "Cannot load cached AssetBundle.";
        return false;
    }
    pm->Lock();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (pm->IsStreamLoaded(names[i]))
        {
            m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
            m_NoRetry = true;
        }
        else if (!pm->LoadCachedFile(names[i], AppendPathName(folder, names[i])))
            m_Error = "Cannot load cached AssetBundle.";
        if (!m_Error.empty())
        {
            // The files this load opened go again, so that a download (or a later attempt) can open them.
            for (size_t opened = 0; opened < i; ++opened)
                pm->UnloadStream(names[opened]);
            if (!m_NoRetry)
                pm->UnloadStream(names[i]);
            pm->Unlock();
            return false;
        }
    }
    const int classID = pm->GetClassIDFromPathAndFileID(names[0], 1);
    if (classID == ClassID(AssetBundle))
    {
        m_BundleObjectID = pm->GetInstanceIDFromPathAndFileID(names[0], 1);
        pm->LoadObjectsThreaded(&m_BundleObjectID, 1, nullptr);
    }
    pm->Unlock();
    m_FileNames.swap(names);
    m_FilesOpened = true;
    return true;
}

void AsyncCachedNerinWebStream::Perform()
{
    LoadFromCache();
    SetProgress(1.0f);
}

void AsyncCachedNerinWebStream::IntegrateMainThread()
{
    if (m_FilesOpened)
    {
        if (PersistentManager* pm = GetPersistentManagerPtr())
            pm->IntegrateAllThreadedObjects();
        AssetBundle* bundle = m_BundleObjectID != 0 ? dynamic_instanceID_cast<AssetBundle*>(m_BundleObjectID) : nullptr;
        if (bundle == nullptr)
            bundle = CreateObjectFromCode<AssetBundle>(kDidLoadThreadedAwakeFromLoad);
        AssetBundle::CacheRecord* record = new AssetBundle::CacheRecord();
        record->version = m_Version;
        record->fileNames = m_FileNames;
        bundle->SetCacheRecord(record);
        m_AssetBundleInstanceID = bundle->GetInstanceID();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    MarkDone(1.0f);
}

AssetBundle* AsyncCachedNerinWebStream::GetAssetBundle() const
{
    if (m_AssetBundleInstanceID == 0)
        return nullptr;
    return dynamic_instanceID_cast<AssetBundle*>(m_AssetBundleInstanceID);
}
