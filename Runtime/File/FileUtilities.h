#pragma once
// Whole-file reads and writes, existence tests, directories, listing, deletion, the open-file limit and
// unique temporary names. Paths are resolved against the engine's current directory unless noted.

#include <cstddef>
#include <set>
#include <string>

bool ReadFromFile(const std::string& path, void* buffer, size_t length);
// On a short read the string is emptied and false returned; a file that does not open leaves it alone.
bool ReadStringFromFile(std::string* outData, const std::string& path);
bool WriteBytesToFile(const void* data, size_t length, const std::string& path);
// These two take the path as given.
int GetFileLength(const std::string& path);
bool SetFileLength(const std::string& path, int length);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// One level, permissions 0755; false when a regular file is in the way, true when the directory exists.
bool CreateDirectory(const std::string& path);
// Creates every missing folder on the way.
bool CreateDirectoryRecursive(const std::string& path);
bool DeleteFile(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// Path as given; 0 on success, else the failing call's result. Links are removed, never followed.
int DeleteFilesAndDirsRecursive(const std::string& path);

// Adds AppendPathName(path, name) for every entry that ShouldIgnoreFile keeps.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& outPaths);
bool ShouldIgnoreFile(const char* name, size_t length);
// True when some file at or below the path is locked by someone else (or cannot be opened).
bool IsFileOrDirectoryInUse(const std::string& path);

void SetupFileLimits();
std::string GetUniqueTempPath(const std::string& prefix);
std::string GetUniqueTempPathInProject();
