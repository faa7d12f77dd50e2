#pragma once
// Procedural materials over packages of our kit, for the tests of linking, generation, resources and the
// cache: small packages made with the kit's package model, and a material with one output texture per
// package output whose inputs mirror the package's (as the data builder writes them).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/ProceduralKit/PackageData.h"

class ProceduralMaterial;
class ProceduralTexture;
class TextureScope;
struct PkitContext;
struct SubstanceData;

namespace proctest
{
// One output of colour (r, g, b, a) from a float4 input "colour" (uid inputUID), size 2^log2Size.
pkit::Package UniformPackage(uint32_t inputUID, uint32_t outputUID, const float (&colour)[4], int log2Size = 2);
// Noise, levels and a normal map: inputs "$outputsize" (uid 1), "$randomseed" (uid 2) and "bumpiness"
// (uid 3); outputs "height" (uid 10) and "normal" (uid 11, usage 2).
pkit::Package GroundPackage(int log2Size);

struct MaterialOptions
{
    int loadingBehavior = 1;
    // Raw outputs (RGBA32, readable); else compressed (DXT5).
    bool raw = true;
    uint32_t flags = 0;
    std::string name = "Procedural";
    // Package bytes to use instead of the package's own.
    std::vector<uint8_t> bytes;
};

// The material, not awakened: dependencies resolved, nothing queued.
ProceduralMaterial* MakeKitMaterial(TextureScope& objects, const pkit::Package& package, const MaterialOptions& options = MaterialOptions());
ProceduralTexture* OutputNamed(ProceduralMaterial& material, const std::string& name);

// A link record with a real kit handle on a one-output package, as a test linker gives it.
SubstanceData* MakeTestLink(PkitContext* context);
} // namespace proctest
