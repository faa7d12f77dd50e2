#pragma once
// Path-name string operations with "/" as the one separator. They never touch the file system and may be
// called from any thread.

#include <cstddef>
#include <string>
#include <vector>

// Joins with exactly one "/" at the seam; an empty side gives the other side.
std::string AppendPathName(const std::string& path, const std::string& component);
std::string PlatformAppendPathName(const std::string& path, const std::string& component);
// path + "." + extension; the path unchanged when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

std::string GetLastPathNameComponent(const std::string& path);
// Points into `path` after its last "/" (at `path` itself when there is none).
const char* GetLastPathNameComponent(const char* path, size_t length);
std::string PlatformGetLastPathNameComponent(const std::string& path);
std::string DeleteLastPathNameComponent(const std::string& path);
std::string PlatformDeleteLastPathNameComponent(const std::string& path);
std::string DeleteFirstPathNameComponent(const std::string& path);

// The text after the last "." of the last component; empty when that component has none.
std::string GetPathNameExtension(const std::string& path);
const char* GetPathNameExtension(const char* path, size_t length);
std::string DeletePathNameExtension(const std::string& path);

// Drops a single leading "/" ("/a" -> "a"); "/" and "//a" stay.
std::string StandardizePathName(const std::string& path);
// The prefix matches the start of the path ignoring ASCII case and ends at a component boundary.
bool StartsWithPath(const std::string& path, const std::string& prefix);
// False for the empty path and for any path with a component starting with ".".
bool IsPathNameVisible(const std::string& path);

void ConvertSeparatorsToNerin(char* path);
inline void ConvertSeparatorsToPlatform(char*) {}
inline void ConvertSeparatorsToPlatform(std::string&) {}

std::vector<std::string> FindSeparatedPathComponents(const char* chars, size_t length, char separator);

// URL-like text to one file-name-safe component, and back from its "_xx" escapes.
std::string EncodePath(const std::string& text);
std::string DecodePath(const std::string& text);
