#include "Runtime/AssetBundles/AssetBundle.h"

#include <algorithm>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_WebStream(nullptr), m_UncompressedFiles(nullptr), m_CacheRecord(nullptr)
{
    Object::SetHideFlags(kBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    SetWebStream(nullptr);
    delete m_UncompressedFiles;
    delete m_CacheRecord;
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& path) const
{
    NerinStr key(path.begin(), path.end());
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return m_Container.equal_range(key);
}

Object* AssetBundle::GetImpl(int classID, const std::string& path) const
{
    Range range = GetPathRange(path);
    for (Container::const_iterator i = range.first; i != range.second; ++i)
    {
        if (i->second.asset.GetInstanceID() == 0)
            continue;
        Object* object = i->second.asset;
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    return nullptr;
}

void AssetBundle::DebugPrintContents() const
{
    for (const Container::value_type& entry : m_Container)
        printf_console("- %s\n", entry.first.c_str());
}

std::pair<size_t, size_t> AssetBundle::GetPreloadRun(const AssetInfo& info) const
{
    const int64_t tableSize = int64_t(m_PreloadTable.size());
    int64_t first = std::clamp<int64_t>(info.preloadIndex, 0, tableSize);
    int64_t end = std::clamp<int64_t>(int64_t(info.preloadIndex) + int64_t(info.preloadSize), first, tableSize);
    return std::pair<size_t, size_t>(size_t(first), size_t(end));
}

void AssetBundle::SetWebStream(NerinWebStream* stream)
{
    if (stream != nullptr)
        stream->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

void AssetBundle::SetUncompressedFiles(std::vector<UncompressedFileInfo>* files)
{
    if (files == m_UncompressedFiles)
        return;
    delete m_UncompressedFiles;
    m_UncompressedFiles = files;
}

void AssetBundle::SetCacheRecord(CacheRecord* record)
{
    if (record == m_CacheRecord)
        return;
    delete m_CacheRecord;
    m_CacheRecord = record;
}

bool AssetBundle::GetMountedFileNames(std::vector<std::string>& out) const
{
    out.clear();
    if (m_WebStream != nullptr)
    {
        Mutex::AutoLock lock(NerinWebStream::GetGlobalMutex());
        if (const FileStream* files = m_WebStream->GetFileStream())
        {
            for (const FileStream::Data& data : files->GetDirectory())
                out.push_back(data.name);
            return true;
        }
        return false;
    }
    if (m_UncompressedFiles != nullptr)
    {
        for (const UncompressedFileInfo& file : *m_UncompressedFiles)
            out.push_back(file.fileName);
        return true;
    }
    if (m_CacheRecord != nullptr)
    {
        out = m_CacheRecord->fileNames;
        return true;
    }
    return false;
}

NERIN_IMPLEMENT_CLASS(AssetBundle, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
