#pragma once
// The dynamic-library cache: every library is opened once per path string (paths compare byte by byte,
// so two spellings of one file open it twice) with all symbols bound at once, and stays open until it
// is unloaded by path or handle. Failures are logged with the system's reason and answered with null or
// false; a failed open is not cached, so a later call tries again. Main thread; the cache has no lock.

#include <string>

// The library's handle, from the cache or freshly opened; null (logged) when it cannot be opened.
void* LoadDynamicLibrary(const std::string& absolutePath);
// Closes the library opened under the path, if any, and forgets it.
void UnloadDynamicLibrary(const std::string& absolutePath);
// Closes the library of the first cache entry (in path order) with this handle; unknown handles do nothing.
void UnloadDynamicLibrary(void* libraryHandle);
// The symbol's address; null (logged) when the library does not export it.
void* LookupSymbol(void* libraryHandle, const std::string& symbolName);
// The symbol of the library at the path, loading the library when needed; null when either is missing.
void* LoadAndLookupSymbol(const std::string& absolutePath, const std::string& symbolName);
// Pairs of (const char* name, void** out) ended by a null name. Each pointer is set in order; at the first
// symbol not found the answer is false and the pointers after it stay untouched.
bool LoadAndLookupSymbols(const char* absolutePath, ...);
// The path with this platform's library extension appended.
std::string GetPathWithPlatformSpecificDllExtension(const std::string& path);

// Number of libraries in the cache.
int GetLoadedDynamicLibraryCount();
