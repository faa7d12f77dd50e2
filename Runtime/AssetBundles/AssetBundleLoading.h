#pragma once
// Mounting asset bundles and loading from them. A bundle is mounted from an uncompressed bundle file
// ("NerinRaw" container) on disk, from a web stream (bytes from memory or a download), or from a
// download; mounting opens every file of the bundle as a serialized file, finds (or makes) the bundle's
// AssetBundle object and tests that the bundle fits the running player. Failures are logged once and
// give null. A mount that fails after some of its files were opened closes them again, so that a later
// attempt can succeed. Main thread only.
//
// Loading walks the container: an entry contributes its object when the object is of the requested type
// and, when the object is a game object, the first component of the type; each contribution first
// loads the entry's preload run.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class NerinWebStream;
namespace Nerin { class GameObject; }

// The type asked of the loading functions.
class AssetBundleTypeFilter
{
public:
    virtual ~AssetBundleTypeFilter() {}
    virtual bool Matches(Object& object) const = 0;
    // The game object's first component of the type, or null.
    virtual Object* FindComponent(Nerin::GameObject& go) const = 0;
};

// Objects whose class derives from an engine class.
class AssetBundleClassFilter : public AssetBundleTypeFilter
{
public:
    explicit AssetBundleClassFilter(int classID) : m_ClassID(classID) {}
    bool Matches(Object& object) const override;
    Object* FindComponent(Nerin::GameObject& go) const override;

private:
    int m_ClassID;
};

// Objects whose script class is the managed type's class or derives from it. A type that names no class
// matches nothing.
class AssetBundleScriptTypeFilter : public AssetBundleTypeFilter
{
public:
    explicit AssetBundleScriptTypeFilter(ScriptingSystemTypeObjectPtr type);
    bool Matches(Object& object) const override;
    Object* FindComponent(Nerin::GameObject& go) const override;

private:
    [[maybe_unused]] ScriptingSystemTypeObjectPtr m_Type;
    ScriptingClassPtr m_Class;
};

// A download as bundle mounting sees it. The web-download subsystem provides it; no download exists
// before it does.
class IAssetBundleDownload
{
public:
    enum
    {
        kCachedDownload = 2
    };
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    // kCachedDownload for a download served through the bundle cache.
    virtual int GetType() const = 0;
    // The bundle of a cached download.
    virtual AssetBundle* GetCachedAssetBundle() = 0;
    virtual NerinWebStream* GetNerinWebStream() = 0;
    virtual std::string GetUrl() const = 0;

protected:
    virtual ~IAssetBundleDownload() {}
};

// Reads the directory of an uncompressed bundle file: a big-endian file count, then per file its
// NUL-terminated name and big-endian offset and size; each absolute offset is baseOffset + offset. False
// when anything lies outside [begin, end) or an offset does not fit 32 bits. Never reserves more entries
// than the bytes can hold.
bool ParseUncompressedFileHeader(std::vector<AssetBundle::UncompressedFileInfo>& out, const uint8_t* begin, const uint8_t* end,
                                 uint32_t baseOffset);

// Mounts an uncompressed bundle file, with the compatibility test.
AssetBundle* ExtractAssetBundle(const std::string& path);
// Mounts the files of a web stream once: a stream mounted before gives the same bundle while it lives.
AssetBundle* ExtractAssetBundle(NerinWebStream* stream, const std::string& name, bool skipCompatibilityTest);
// The bundle of a finished download (blocking when it may); null while it cannot be had.
AssetBundle* ExtractAssetBundle(IAssetBundleDownload& download);

// After the files are open: finds or makes the bundle object, hands it the file list (owned from then
// on) and the stream, and runs the compatibility test unless skipped (a failing bundle is unloaded with
// its objects).
AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& firstFilePath,
                                   std::vector<AssetBundle::UncompressedFileInfo>* files, NerinWebStream* stream,
                                   bool skipCompatibilityTest);
// Empties `error` first; the hash warnings are logged as they are found.
bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error);

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, const AssetBundleTypeFilter& type);
// Appends every match, in key order.
void LoadAllFromAssetBundle(AssetBundle& bundle, const AssetBundleTypeFilter& type, std::vector<Object*>& out);

// Under the preloading lock: detaches (or, with unloadAllLoadedObjects, destroys) the objects of the
// bundle's files, destroys the bundle, closes its files and frees its file list.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
