// The texture cache of procedural materials with loading behaviour 4: their first generation reads each
// output from "%u.cache" in a folder of the current download cache named by the material's hash, and
// writes the outputs it had to render there. A cache file holds the kit's 16-byte texture record (the
// pointer bytes written as zeros), the 32-bit size of the pixels and the pixels of every mip level; one
// whose record does not describe exactly the output the material renders now is a miss.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const size_t kRecordBytes = 16;

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> File;

// The record as the file holds it (native byte order).
void PackRecord(const SubstanceTexture_& record, uint8_t (&bytes)[kRecordBytes])
{
    std::memset(bytes, 0, sizeof(bytes));
    std::memcpy(bytes + 8, &record.level0Width, 2);
    std::memcpy(bytes + 10, &record.level0Height, 2);
    bytes[12] = record.pixelFormat;
    bytes[13] = record.channelsOrder;
    bytes[14] = record.mipmapCount;
}

void UnpackRecord(const uint8_t (&bytes)[kRecordBytes], SubstanceTexture_& record)
{
    record = SubstanceTexture_();
    std::memcpy(&record.level0Width, bytes + 8, 2);
    std::memcpy(&record.level0Height, bytes + 10, 2);
    record.pixelFormat = bytes[12];
    record.channelsOrder = bytes[13];
    record.mipmapCount = bytes[14];
}

std::shared_ptr<Cache> CurrentCache() { return GetCachingManager().GetCurrentCache(); }

void RemoveName(std::vector<std::string>& names, const std::string& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

void DeleteFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void DeleteFolder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
} // namespace

std::string ProceduralMaterial::GetCacheFolder() const
{
    std::string name;
    for (uint8_t byte : m_Hash.bytes)
        name += Format("%d", int(byte));
    std::shared_ptr<Cache> cache = CurrentCache();
    return cache != nullptr ? cache->GetFolder(name, true) : std::string();
}

std::string ProceduralMaterial::GetCacheFilename(const ProceduralTexture& texture)
{
    return Format("%u.cache", texture.GetSubstanceBaseTextureUID());
}

bool ProceduralMaterial::ReadCachedTexture(std::string& path, Results& results, const std::string& folder, const ProceduralTexture& texture) const
{
    path = folder + "/" + GetCacheFilename(texture);
    File file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr)
        return false;
    uint8_t bytes[kRecordBytes];
    uint32_t size = 0;
    if (std::fread(bytes, 1, kRecordBytes, file.get()) != kRecordBytes || std::fread(&size, 1, 4, file.get()) != 4)
        return false;
    SubstanceTexture_ record;
    UnpackRecord(bytes, record);
    // Only exactly the output the material renders now: its size, the kit's format for the texture, the
    // whole mip chain and the bytes of that chain.
    int width = 0, height = 0;
    GetOutputSize(width, height);
    const TextureFormat format = texture.GetTextureFormat();
    const int mipCount = CalculateMipMapCount3D(width, height, 1);
    const uint32_t pixelFormat = format == kTexFormatDXT5 ? kPkitFormatDXT5 : kPkitFormatRGBA8;
    if (record.level0Width != width || record.level0Height != height || record.pixelFormat != pixelFormat ||
        (record.mipmapCount != mipCount && record.mipmapCount != 0) || size != uint32_t(CalculateMipMapOffset(width, height, format, mipCount)))
        return false;
    record.mipmapCount = uint8_t(mipCount);
    void* pixels = ThreadedSubstanceSystem::OnMalloc(size, 16);
    if (pixels == nullptr)
        return false;
    if (std::fread(pixels, 1, size, file.get()) != size)
    {
        ThreadedSubstanceSystem::OnFree(pixels);
        return false;
    }
    SubstanceTexture_& entry = results[const_cast<ProceduralTexture*>(&texture)];
    ThreadedSubstanceSystem::OnFree(entry.buffer);
    entry = record;
    entry.buffer = pixels;
    return true;
}

bool ProceduralMaterial::WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTexture& texture,
                                            const SubstanceTexture_& result) const
{
    path = folder + "/" + GetCacheFilename(texture);
    const int state = texture.GetUploadState();
    if ((state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated) && std::filesystem::exists(path))
        return true;
    if (result.buffer == nullptr)
        return false;
    const int mipCount = result.mipmapCount != 0 ? result.mipmapCount : CalculateMipMapCount3D(result.level0Width, result.level0Height, 1);
    // Exactly the levels the kit made.
    const uint32_t size = uint32_t(CalculateMipMapOffset(result.level0Width, result.level0Height, texture.GetTextureFormat(), mipCount));
    std::shared_ptr<Cache> cache = CurrentCache();
    if (cache == nullptr || !cache->FreeSpace(int64_t(size) + 20))
        return false;
    File file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr)
        return false;
    uint8_t bytes[kRecordBytes];
    PackRecord(result, bytes);
    return std::fwrite(bytes, 1, kRecordBytes, file.get()) == kRecordBytes && std::fwrite(&size, 1, 4, file.get()) == 4 &&
           std::fwrite(result.buffer, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
}

bool ProceduralMaterial::PreProcess(std::set<unsigned>& cached)
{
    if (m_LoadingBehavior != kLoadingCache)
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> names;
    if (folder.empty() || !CachingManager::ReadInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    Results local;
    bool failed = false;
    for (ProceduralTexture* texture : m_ResolvedTextures)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCachedTexture(path, local, folder, *texture))
            cached.insert(texture->GetSubstanceBaseTextureUID());
        else
        {
            DeleteFile(path);
            RemoveName(names, GetCacheFilename(*texture));
            failed = true;
        }
    }
    if (ThreadedSubstanceSystem* system = dynamic_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr()))
        system->ForceSubstanceResults(local);
    if (names.empty())
    {
        DeleteFolder(folder);
        return false;
    }
    const int64_t now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, now);
    if (std::shared_ptr<Cache> cache = CurrentCache())
        cache->UpdateTimestamp(folder, now);
    if (failed)
        return false;
    m_LoadingBehavior = kLoadingGenerate;
    return true;
}

void ProceduralMaterial::PostProcess(const Results& results, const std::set<unsigned>& cached)
{
    if (m_LoadingBehavior != kLoadingCache)
        return;
    m_LoadingBehavior = kLoadingGenerate;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> names;
    CachingManager::ReadInfoFile(folder, nullptr, &names);
    for (const auto& entry : results)
    {
        const ProceduralTexture& texture = *entry.first;
        if (cached.count(texture.GetSubstanceBaseTextureUID()) != 0)
            continue;
        std::string path;
        const std::string name = GetCacheFilename(texture);
        if (WriteCachedTexture(path, folder, texture, entry.second))
        {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        else
        {
            DeleteFile(path);
            RemoveName(names, name);
        }
    }
    if (names.empty())
        DeleteFolder(folder);
    else
        CachingManager::WriteInfoFile(folder, names);
}
