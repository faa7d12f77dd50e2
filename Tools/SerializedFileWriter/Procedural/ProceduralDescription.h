#pragma once
// Procedural package descriptions: the text the data-folder writer compiles into a package of the
// player's procedural kit (the node definitions are in Runtime/ProceduralKit/ProceduralKitPackage.h).
// One statement a line; blank lines and lines starting with '#' are ignored:
//   size <log2 width> <log2 height> | size @<input>
//                        the graph's output size as base-2 logarithms (0 to 12), constants or the two
//                        components of an integer2 input (as "$outputsize" is); required
//   seed <n> | seed @<input>
//                        added to every noise node's seed (default 0), a constant or an integer input
//   input <name> <type> uid <uid> [value <v>...] [range <min> <max>] [format <pixels>]
//                        a typed input: float, float2, float3, float4, int, int2, int3, int4 or image;
//                        value gives its default (missing components are 0), range makes the player
//                        clamp what scripts set, format is the pixels an image input is handed in:
//                        rgba8 (default), rgb8, l8, rgba16 or rgb16
//   node <name> <op> <source>... <param>...
//                        a node (uniform, noise, linear, radial, add, multiply, lerp, levels, normal or
//                        image) with its sources, names of earlier nodes, then its params in the order of
//                        the definitions: each a number or @<input>[.<component>]; an image node's one
//                        param names an image input
//   output <name> uid <uid> <node> [compressed] [type <type>]
//                        an output showing a node, raw RGBA8 or DXT5 when compressed, of type unknown
//                        (default), diffuse, normal, height, emissive, specular or opacity
// Names are unique among inputs, among nodes and among outputs; UIDs among inputs and among outputs.

#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/ProceduralKit/PackageData.h"

struct ProceduralInputRange
{
    bool clamp = false;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
};

struct ProceduralPackageDescription
{
    pkit::Package package;
    // One per input of the package.
    std::vector<ProceduralInputRange> ranges;
};

// False with "line N: ..." (or what the whole description lacks) in error.
bool ParseProceduralPackage(const std::string& text, ProceduralPackageDescription& out, std::string& error);
// The UIDs of the outputs whose pixels the input changes: through the params of the nodes they show
// and those nodes' sources, or through the graph's size and seed.
std::set<uint32_t> GetOutputsAlteredByInput(const pkit::Package& package, uint16_t inputIndex);
