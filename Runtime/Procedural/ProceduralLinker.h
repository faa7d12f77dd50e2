#pragma once
// The linker side of procedural materials (ProceduralMaterial::PackSubstances is the entry): how each
// output texture's channels are picked from the package's outputs, and the linker's UID-collision
// callback. Generator thread, under the procedural system's packing lock (or a material's input lock).

#include <cstdint>
#include <vector>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Images/TextureFormat.h"

class ProceduralTexture;
struct SubstanceInput;
namespace pkit
{
struct InputDef;
}

// The channel record of one output: destination slots red, green, blue, alpha (alpha first for ARGB32);
// usage 3 takes red, green and blue from channel 1 inverted and alpha from channel 0, usage 4 inverts
// green; any other usage keeps the channels, alpha from channel 0 for type 5, or from the alpha source.
PkitChannelShuffle MakeProceduralChannelShuffle(TextureFormat format, int usageMode, int type, uint32_t ownUID, bool hasAlphaSource,
                                                uint32_t alphaUID);
// The linker's output format for a texture format: DXT5 17, ETC 11, PVRTC RGBA4 7, anything else raw 0.
unsigned GetProceduralLinkerOutputFormat(TextureFormat format);
// Makes one output per texture and gives each texture its UID; the UIDs to select afterwards (those the
// textures had before) go to selectUIDs. False when the linker refuses an output.
bool ProceduralShuffleOutputs(PkitLinkerHandle* linker, std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs,
                              std::vector<uint32_t>* selectUIDs = nullptr);
// Type 0: the first texture of the material being pushed with that package UID takes the new UID; type
// 1: the first input with that identifier takes it as its linker UID.
void ProceduralHandleUIDConflict(PkitLinkerHandle* linker, unsigned type, unsigned previousUID, unsigned newUID);
// The stored input that mirrors input `index` of a package of the kit: its identifier as name and label,
// the engine type of its kit type, its index and UID, and its default; what it alters is left empty.
SubstanceInput MakeSubstanceInputOfPackage(const pkit::InputDef& source, uint32_t index);
