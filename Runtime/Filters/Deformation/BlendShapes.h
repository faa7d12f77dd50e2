#pragma once
// Blend-shape weights and blending. A weight multiplies a shape's offsets directly (1 applies them in
// full) and counts only when its magnitude is above 1e-4. ApplyBlendShapes writes the record's source
// vertices with the weighted offsets of its shapes added; normals and tangents are not renormalised here
// (skinning does that afterwards).

#include <cstdint>

struct SkinMeshInfo;

bool HasWeight(float weight);

// destination: room for vertexCount * srcStride bytes, in the source layout. Touches the position, plus
// the normal when the record skins normals and a weighted shape has normal offsets, plus the tangent's
// xyz when it also skins tangents and a weighted shape has tangent offsets.
void ApplyBlendShapes(SkinMeshInfo& info, uint8_t* destination);
