#pragma once
// The fonts installed on the machine. The system font folders are scanned once (the platform's list,
// each entered recursively, files in sorted path order within each): the family and style of every face
// of every font file fill gOSFontMap (DynamicFontData.h) from (family, style bits) to (file, face index).
// The Font class hook only defers the scan; the first search for a system face runs it, so a game that
// never looks for a system font never opens the font folders. Faces are opened for rendering only when a
// font needs them. Fonts installed after the scan are not seen. Also the fixed list of fallback families
// tried when no named family has a character.
//
// Recognised files: extension "ttf", "ttc", "otf" or "dfont" in any ASCII case. A face that is not
// scalable, or that FreeType cannot open or that has no family name, adds nothing; no messages.
// Main thread only.

#include <string>
#include <vector>

namespace GetFontsManager
{
// Create and free the folder list and the fallback list.
void StaticInitialize();
void StaticDestroy();
}

// Every recognised font file of the font folders, folder by folder, each in sorted path order.
void GetFontPaths(std::vector<std::string>& outPaths);
// One face's names and flags. On input `index` selects the face; on success it receives the number of
// faces in the file. False when the face does not open or has no family name.
bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags,
                     int& index);
// Empties gOSFontMap and fills it from the font folders; nothing without the map or the library.
// Settles a deferred scan.
void ReadFontFiles();
// Marks the font folders as not scanned yet (the Font class hook at start-up).
void DeferReadFontFiles();
// Runs ReadFontFiles when a scan is deferred; nothing otherwise. Called before gOSFontMap is searched.
void EnsureFontFilesRead();
// "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic", "LastResort".
const std::vector<std::string>& GetFallbacks();

// Test seam: scans these folders instead of the platform's; null goes back to the platform's. The font
// tests (SystemFontsTests, FontFreeTypeTests, BuiltinResourcesFileTests) need a known set of faces, or
// none, where the platform's folders hold whatever the machine has installed.
void SetFontFolderOverride(const std::vector<std::string>* folders);
// The folders of the last GetFontPaths.
const std::vector<std::string>& GetFontFolders();
