// Utils binding file: web downloads (WWW), the bundle cache (Caching) and the player log writer.
//
// A managed WWW holds a reference to its download, as the download stream a waiting coroutine reads. Every WWW member but "InitWWW", ".ctor", "GetURL" and
// "DestroyWWW" first takes the download from the holder and raises System.NullReferenceException ("WWW
// class has already been disposed.") without one; raising never returns, so it comes before anything
// with a destructor is alive. A download served through the bundle cache exposes no bytes. "Downloaded"
// is the download's HasDownloadedOrMayBlock, which logs why the data cannot be read.

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Caching/GlobalCachingManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWBundleDownload.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/Utils.bindings.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kCachedDataMessage[] = "WWWCached data can only be accessed using the assetBundle property!";

    WWW& Self(ScriptingObjectPtr self)
    {
        WWW* download = static_cast<WWW*>(static_cast<IDownloadStream*>(GetNativeRecordFromHolder(self)));
        if (download == nullptr)
            RaiseNullException("WWW class has already been disposed.");
        return *download;
    }

    bool IsCachedDownload(WWW& download)
    {
        if (download.GetType() != kWWWTypeCached)
            return false;
        ErrorString(kCachedDataMessage);
        return true;
    }

    // The runtime's byte array class.
    ScriptingClassPtr ByteClass()
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager != nullptr && manager->GetCommonClasses().byteClass != nullptr)
            return manager->GetCommonClasses().byteClass;
        return mono_get_byte_class();
    }

    ScriptingArrayPtr NewByteArray(const uint8_t* bytes, size_t size)
    {
        ScriptingArrayPtr array = CreateScriptingArray(ByteClass(), int(size));
        if (array != nullptr && size != 0 && bytes != nullptr)
            std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes, size);
        return array;
    }

    // The downloaded bytes' count as the managed side's int; a download too large for one is empty there.
    int ManagedSize(WWW& download)
    {
        const size_t size = download.GetSize();
        return size <= size_t(INT_MAX) ? int(size) : 0;
    }

    std::string ManagedStringToUTF8(MonoString* string)
    {
        ICallString call = { string };
        return call.AsUTF8();
    }

    template<class T>
    T* NewResetObject()
    {
        T* object = NERIN_NEW(T, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(object);
        object->Reset();
        return object;
    }

    // The compression of a texture's image load: dithered block compression for the block-compressed
    // formats.
    LoadImageCompression CompressionFor(const Texture2D& texture)
    {
        const int format = int(texture.GetTextureFormat());
        return format == 10 || format == 11 || format == 12 ? kLoadImageDXTCompressDithered : kLoadImageUncompressed;
    }

    // The last path component of a URL.
    std::string LastPathComponent(const std::string& url)
    {
        const size_t slash = url.find_last_of('/');
        return slash == std::string::npos ? url : url.substr(slash + 1);
    }

    // The managed cache index entry.
    struct CacheIndexRecord
    {
        MonoString* name;
        int32_t bytesUsed;
        int32_t expires;
    };
}

// The holder's pointer is cleared before the download is let go, so that a second call finds nothing.
static void WWW_CUSTOM_DestroyWWW(ScriptingObjectPtr self, unsigned char cancel)
{
    if (self == nullptr)
        return;
    WWW* download = static_cast<WWW*>(static_cast<IDownloadStream*>(GetNativeRecordFromHolder(self)));
    SetNativeRecordOnHolder(self, nullptr);
    if (download == nullptr)
        return;
    if (cancel)
        download->Cancel();
    download->Release();
}

// The header array alternates names and values; a trailing name without a value is ignored and a later
// equal name replaces the earlier value. Null post data is a GET.
static void WWW_CUSTOM_InitWWW(ScriptingObjectPtr self, ICallString url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
{
    WWWHeaders headerMap;
    const int headerCount = headers != nullptr ? mono_array_length_safe(headers) : 0;
    for (int i = 0; i + 1 < headerCount; i += 2)
    {
        MonoString* name = mono_array_get(headers, MonoString*, i);
        MonoString* value = mono_array_get(headers, MonoString*, i + 1);
        headerMap[ManagedStringToUTF8(name)] = ManagedStringToUTF8(value);
    }
    const char* post = nullptr;
    int64_t postLength = -1;
    if (postData != nullptr)
    {
        postLength = mono_array_length_safe(postData);
        post = postLength != 0 ? reinterpret_cast<const char*>(mono_array_addr_with_size(postData, 1, 0)) : "";
    }
    const std::string address = url.AsUTF8();
    WWW* download = WWW::Create(address.c_str(), post, postLength, headerMap, true, false, 0, 0);
    SetNativeRecordOnHolder(self, static_cast<IDownloadStream*>(download));
}

static ScriptingStringPtr WWW_Get_Custom_PropResponseHeadersString(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    return MonoStringNew(download.GetResponseHeaders());
}

static ScriptingArrayPtr WWW_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return nullptr;
    if (!download.HasDownloadedOrMayBlock())
        return NewByteArray(nullptr, 0);
    const uint8_t* data = download.GetData();
    const size_t size = download.GetSize();
    ScriptingArrayPtr array = size <= size_t(INT_MAX) ? NewByteArray(data, size) : nullptr;
    if (array == nullptr && size != 0)
    {
        // The script would otherwise see no bytes and no error.
        const std::string error = Format("WWW: the %llu bytes received do not fit into a byte array", (unsigned long long)size);
        ErrorString(error + " URL: " + download.GetUrl());
        download.SetError(error);
    }
    return array;
}

static int WWW_Get_Custom_PropSize(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    if (!download.HasDownloadedOrMayBlock())
        return 0;
    download.GetData();
    return ManagedSize(download);
}

static ScriptingStringPtr WWW_Get_Custom_PropError(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    const char* error = download.GetError();
    return error != nullptr ? MonoStringNew(error) : nullptr;
}

static ScriptingObjectPtr WWW_CUSTOM_GetTexture(ScriptingObjectPtr self, unsigned char markNonReadable)
{
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return nullptr;
    Texture2D* texture = NewResetObject<Texture2D>();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (download.HasDownloadedOrMayBlock())
    {
        const uint8_t* data = download.GetData();
        LoadMemoryBufferIntoTexture(*texture, data, download.GetSize(), kLoadImageUncompressed, markNonReadable != 0);
    }
    else
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, kLoadImageUncompressed, markNonReadable != 0);
    return ObjectToScriptingObjectImpl(texture);
}

// A clip that plays the download: its sound is made once the download is complete, or, streamed, from
// the first bytes that arrived.
static ScriptingObjectPtr WWW_CUSTOM_GetAudioClip(ScriptingObjectPtr self, unsigned char threeD, unsigned char stream, int audioType)
{
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return nullptr;
    AudioClip* clip = NewResetObject<AudioClip>();
    clip->Set3D(threeD != 0);
    if (!clip->InitStream(&download, download.GetUrl(), stream != 0, audioType))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return ObjectToScriptingObjectImpl(clip);
}

static ScriptingObjectPtr WWW_Get_Custom_PropMovie(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return nullptr;
    MovieTexture* movie = NewResetObject<MovieTexture>();
    movie->InitStream(&download);
    return ObjectToScriptingObjectImpl(movie);
}

static void WWW_CUSTOM_LoadImageIntoTexture(ScriptingObjectPtr self, ScriptingObjectPtr textureWrapper)
{
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return;
    if (!download.HasDownloadedOrMayBlock())
        return;
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(textureWrapper);
    const uint8_t* data = download.GetData();
    LoadMemoryBufferIntoTexture(texture, data, download.GetSize(), CompressionFor(texture), false);
}

static bool WWW_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    return Self(self).IsDone();
}

// A temporary GET; a URL that is not a file URL has not arrived right after the start, so it gives the
// empty string (after the not-finished message).
static ScriptingStringPtr WWW_CUSTOM_GetURL(ICallString url)
{
    const std::string address = url.AsUTF8();
    WWW* download = WWW::Create(address.c_str(), nullptr, -1, WWWHeaders(), true, false, 0, 0);
    ScriptingStringPtr result = nullptr;
    if (download->HasDownloadedOrMayBlock())
    {
        const char* data = reinterpret_cast<const char*>(download->GetData());
        result = CreateScriptingStringLength(data, ManagedSize(*download));
    }
    else
        result = MonoStringNew("");
    download->Release();
    return result;
}

static float WWW_Get_Custom_PropProgress(ScriptingObjectPtr self)
{
    return Self(self).GetProgress();
}

static float WWW_Get_Custom_PropUploadProgress(ScriptingObjectPtr self)
{
    return Self(self).GetUploadProgress();
}

static void WWW_CUSTOM_LoadNerinWeb(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    if (!download.HasDownloadedOrMayBlock())
        return;
    LogString(Format("Requested loading nerin web file %s. This will only be loaded in the web player.", download.GetUrl()));
}

static ScriptingObjectPtr WWW_Get_Custom_PropOggVorbis(ScriptingObjectPtr self)
{
    if (!AudioClip::IsFormatSupportedByPlatform("ogg"))
    {
        ErrorString("Streaming of 'ogg' on this platform is not supported");
        return nullptr;
    }
    WWW& download = Self(self);
    if (IsCachedDownload(download))
        return nullptr;
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    const uint8_t* data = download.GetData();
    AudioClip* clip = NewResetObject<AudioClip>();
    clip->SetName(LastPathComponent(download.GetUrl()).c_str());
    if (!clip->SetAudioData(data, download.GetSize(), false, false, AudioClip::kDecompressOnLoad, false, 14, 2))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return ObjectToScriptingObjectImpl(clip);
}

static ScriptingStringPtr WWW_Get_Custom_PropUrl(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    return MonoStringNew(download.GetUrl());
}

static ScriptingObjectPtr WWW_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    WWW& download = Self(self);
    return ObjectToScriptingObjectImpl(ExtractAssetBundle(download));
}

static int WWW_Get_Custom_PropThreadPriority(ScriptingObjectPtr self)
{
    return int(Self(self).GetThreadPriority());
}

static void WWW_Set_Custom_PropThreadPriority(ScriptingObjectPtr self, int priority)
{
    Self(self).SetThreadPriority(ThreadPriority(priority));
}

// A request for the bundle through the bundle cache: loaded from the cache when the version is there,
// else downloaded (and cached when caching is on).
static void WWW_CUSTOM_WWW(ScriptingObjectPtr self, ICallString url, int version, uint32_t crc)
{
    const std::string address = url.AsUTF8();
    WWW* download = new WWWCached(address.c_str(), version, crc);
    SetNativeRecordOnHolder(self, static_cast<IDownloadStream*>(download));
}

static bool Caching_CUSTOM_CleanCache()
{
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr && cache->CleanCache();
}

static bool Caching_CUSTOM_CleanNamedCache(ICallString name)
{
    return CachingManager::CleanCache(name.AsUTF8());
}

static bool Caching_CUSTOM_DeleteFromCache(ICallString url)
{
    (void)url;
    return false;
}

static int Caching_CUSTOM_GetVersionFromCache(ICallString url)
{
    (void)url;
    return -1;
}

static bool Caching_CUSTOM_IsVersionCached(ICallString url, int version)
{
    return GetCachingManager().IsCached(url.AsUTF8(), version);
}

static bool Caching_CUSTOM_MarkAsUsed(ICallString url, int version)
{
    return GetCachingManager().MarkAsUsed(url.AsUTF8(), version);
}

// One entry per cache of the global caching manager, in its order: name, the low 32 bits of the bytes
// used and of the expiry time.
static ScriptingArrayPtr Caching_Get_Custom_PropIndex()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().cacheIndex : nullptr;
    if (klass == nullptr)
        return nullptr;
    const std::vector<std::unique_ptr<Cache>>& caches = GetGlobalCachingManager().GetCacheIndices();
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(caches.size()));
    if (array == nullptr || size_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)))) !=
                                sizeof(CacheIndexRecord))
        return array;
    for (size_t i = 0; i < caches.size(); ++i)
    {
        CacheIndexRecord* record = reinterpret_cast<CacheIndexRecord*>(mono_array_addr_with_size(array, sizeof(CacheIndexRecord), i));
        record->bytesUsed = int32_t(uint32_t(uint64_t(caches[i]->GetCachingDiskSpaceUsed())));
        record->expires = int32_t(uint32_t(uint64_t(caches[i]->GetExpiryTime())));
        mono_gc_wbarrier_generic_store(&record->name, reinterpret_cast<MonoObject*>(MonoStringNew(caches[i]->GetName())));
    }
    return array;
}

static int64_t Caching_Get_Custom_PropSpaceFree()
{
    return GetCachingManager().GetCachingDiskSpaceFree();
}

static int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    return GetCachingManager().GetMaximumDiskSpaceAvailable();
}

static void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes)
{
    GetCachingManager().SetMaximumDiskSpaceAvailable(bytes);
}

static int64_t Caching_Get_Custom_PropSpaceOccupied()
{
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

static int64_t Caching_Get_Custom_PropSpaceAvailable()
{
    return GetCachingManager().GetCachingDiskSpaceFree();
}

static int64_t Caching_Get_Custom_PropSpaceUsed()
{
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

static int Caching_Get_Custom_PropExpirationDelay()
{
    return GetCachingManager().GetExpirationDelay();
}

static void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    if (std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache())
        cache->SetExpirationDelay(seconds);
}

static bool Caching_Get_Custom_PropEnabled()
{
    return GetCachingManager().GetEnabled();
}

static void Caching_Set_Custom_PropEnabled(unsigned char enabled)
{
    GetCachingManager().SetEnabled(enabled != 0);
}

static bool Caching_Get_Custom_PropReady()
{
    return GetCachingManager().GetIsReady();
}

// The text as it is, without a line end of its own.
static void NerinLogWriter_CUSTOM_WriteStringToNerinLog(ICallString text)
{
    if (text.IsNull())
        return;
    const std::string utf8 = text.AsUTF8();
    printf_console("%s", utf8.c_str());
}

NERIN_BINDING_FILE(Utils)
