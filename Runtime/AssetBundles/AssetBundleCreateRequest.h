#pragma once
// AssetBundleCreateRequest: mounts a bundle from bytes in memory in the background. The bytes go into a
// new web stream whose decompression thread turns them into files; the loading thread waits for it, and
// at the hand-over the main thread mounts the stream, which messages call "the N bytes given to
// AssetBundle.CreateFromMemory". Bytes that are not a whole container finish the request at once
// (progress 1, no bundle) with the header's message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Player/PreloadManager.h"

class AssetBundle;
class NerinWebStream;

class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Queued with the preload manager unless the header is refused; returned with the creator's reference.
    static AssetBundleCreateRequest* Create(const uint8_t* bytes, size_t length);

    // The mounted bundle (through the ID map, else loaded from its file); null while not finished or
    // when mounting failed.
    AssetBundle* GetAssetBundle() const;
    int GetAssetBundleInstanceID() const { return m_AssetBundle; }
    // Before completion: mount without the compatibility test.
    void DisableCompatibilityChecks() { m_DisableCompatibilityChecks = true; }

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;
    float GetProgress() override;

protected:
    AssetBundleCreateRequest() = default;
    ~AssetBundleCreateRequest() override;

private:
    NerinWebStream* m_WebStream = nullptr;
    std::string m_SourceName;
    int m_AssetBundle = 0;
    bool m_DisableCompatibilityChecks = false;
};
