#pragma once
// Small operating-system services called by name across the engine: where the application lies, file
// checks, loaded libraries, the process clock, opening a URL with the desktop, the proxy for a URL and
// where a native plug-in's library lies. The running program stands for the application: its folder
// (GetApplicationPath, PlatformFolders.h) holds "Contents", and it is also the folder the application
// lies in, where "Data" sits beside the program. Callable from any thread unless noted.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/PlatformFolders.h"

// The folder the application lies in: the program's folder, the same as GetApplicationPath.
std::string GetApplicationFolder();
// The running program's file, links resolved; read once.
std::string GetApplicationExecutablePath();

// True when a file or folder exists at the path (relative paths are taken from the current folder).
bool IsPathCreated(const std::string& path);
// Creates an empty file; false when the parent folder does not exist, the file exists already, or the
// name has 255 UTF-16 units or more. `type` and `creator` are accepted and ignored.
bool CreateFile(const std::string& path, int type, int creator);
// Size in bytes, -1 when the path cannot be examined.
int64_t GetFileSize(const std::string& path);
// The files of the executable (first) and of every library loaded in the process, in load order.
std::vector<std::string> GetLoadedDylibs();
// Sum of the sizes of the GetLoadedDylibs files that can be examined.
int64_t GetLoadedDylibFileSize();
// -1 when the executable cannot be examined.
int64_t GetApplicationExecutableFileSize();

// Seconds since the first call, from the monotonic clock. Never runs back by more than a second.
double GetTimeSinceStartup();

// Turns raw clock readings into process time. A reading more than one second below the last returned
// value (a clock set back) returns the last value again, and later readings continue from it.
class StartupClock
{
public:
    // `rawSeconds` from any clock; the first reading defines the start.
    double Sample(double rawSeconds);

private:
    bool m_Started = false;
    double m_Start = 0.0;
    double m_Offset = 0.0;
    double m_Last = 0.0;
};

// A URL with a scheme ("scheme:rest") made only of the characters URLs allow, percent escapes complete.
bool IsValidURL(const std::string& url);
// Hands a valid URL to the desktop's default handler (xdg-open, started directly with the URL as its one
// argument, never through a shell) and returns at once. False for an invalid URL or when the handler
// cannot be started.
bool OpenURL(const std::string& url);
// Hands an existing file, by absolute path, to the desktop's default handler the same way; false when the
// path is not absolute, does not exist, or the handler cannot be started.
bool OpenFileInDefaultViewer(const std::string& path);
// The proxy that the environment names for the URL ("<scheme>_proxy", then "all_proxy", in lower case
// then upper case; "HTTP_PROXY" is not read; "no_proxy" exempts hosts): proxy "host:port" (port 1080
// when none is given) and credentials "user:password" or "user:" when the proxy names a user. False,
// both empty, when there is none.
bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials);

// The plug-in's library "<application>/Contents/Plugins/<name>.bundle" when that file exists, else the
// name itself, so that the loader tries the bare name. The result stays valid until the next call. Main
// thread.
const char* FindPluginExecutable(const char* name);
