#include "Runtime/Export/WWWBundleDownload.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCached.h"

namespace
{
    class WWWBundleDownload : public IAssetBundleDownload
    {
    public:
        explicit WWWBundleDownload(WWW& download) : m_Download(download) {}
        bool HasDownloadedOrMayBlock() override { return m_Download.HasDownloadedOrMayBlock(); }
        void BlockUntilDone() override { m_Download.BlockUntilDone(); }
        int GetType() const override { return m_Download.GetType(); }
        AssetBundle* GetCachedAssetBundle() override
        {
            return m_Download.GetType() == kWWWTypeCached ? static_cast<WWWCached&>(m_Download).GetAssetBundle() : nullptr;
        }
        NerinWebStream* GetNerinWebStream() override { return m_Download.GetNerinWebStream(); }
        std::string GetUrl() const override
        {
            const char* url = m_Download.GetUrl();
            return url != nullptr ? url : "";
        }

    private:
        WWW& m_Download;
    };
}

AssetBundle* ExtractAssetBundle(WWW& download)
{
    WWWBundleDownload bundleDownload(download);
    return ExtractAssetBundle(static_cast<IAssetBundleDownload&>(bundleDownload));
}
