#pragma once
// The texts of the terrain's shaders in the engine's shader language, found by name through the shader
// registry (a ScriptMapper the writer makes gets them all):
//   "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"  four layers "_Splat0".."_Splat3" (with their
//        scale and offset) weighted by the channels of "_Control", lit by a fixed sun; "SplatCount" "4",
//        queue Geometry-100, the add pass and "Diffuse" (base map) as its dependencies
//   "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"    the same added on top (one, one); queue Geometry-99
//   "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"  grass quads: each vertex moved by its
//        tangent's x and y along "_CameraRight" and "_CameraUp", swaying with "_WaveAndDistance" by its
//        colour's alpha, faded out towards the view distance ("_CameraPosition".w = 1 / distance squared)
//   "Hidden/TerrainEngine/Details/WavingDoublePass"     detail meshes that sway the same way
//   "Hidden/TerrainEngine/Details/Vertexlit"            lit detail meshes in their vertex colours
//   "Hidden/TerrainEngine/BillboardTree"                far trees: camera-facing quads from the tree
//        renderer's billboard vertices, textured from the imposter texture, alpha-tested
//   "Hidden/TerrainEngine/Tree Imposter"                a tree prototype's image in the imposter texture:
//        "_Color" times "_MainTex", lit from above, opaque (a tree shader's "BillboardShader")
// The detail shaders draw "_MainTex" (the detail atlas) tinted by the vertex colour: fragments whose
// alpha reaches "_Cutoff" in a first pass that writes depth, the fainter rest blended in a second.

#include <string>

struct TerrainShaderText
{
    const char* name;
    std::string (*text)();
};

extern const TerrainShaderText kTerrainShaders[7];
