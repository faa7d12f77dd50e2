#pragma once
// The asset bundle of a download: the download as bundle mounting sees it (IAssetBundleDownload), so that
// the bundle loader mounts the web stream a finished container download fed.

class AssetBundle;
class WWW;

// Null when the download failed (its error is logged), has not finished and cannot be waited for, or
// brought no container; else the mounted bundle, the same one for every call while it lives. Main thread.
AssetBundle* ExtractAssetBundle(WWW& download);
