#pragma once
// Meshes (MeshFilter, CombineInstance, Mesh) and skinned mesh renderers (SkinnedMeshRenderer): entries of
// the Graphics binding file, defined in GraphicsMeshBindings.cpp.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self);
void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self);
void MeshFilter_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
ScriptingObjectPtr CombineInstance_CUSTOM_InternalGetMesh(void*, int instanceID);
void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper);
void Mesh_CUSTOM_Clear(ScriptingObjectPtr self, unsigned char keepVertexLayout);
bool Mesh_Get_Custom_PropIsReadable(ScriptingObjectPtr self);
bool Mesh_Get_Custom_PropCanAccess(ScriptingObjectPtr self);
ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropUv2(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB& value);
void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB& value);
ScriptingArrayPtr Mesh_Get_Custom_PropColors(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropColors(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self);
void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self);
void Mesh_CUSTOM_Optimize(ScriptingObjectPtr);
ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles);
ScriptingArrayPtr Mesh_CUSTOM_GetTriangles(ScriptingObjectPtr self, int submesh);
void Mesh_CUSTOM_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int submesh);
ScriptingArrayPtr Mesh_CUSTOM_GetIndices(ScriptingObjectPtr self, int submesh);
void Mesh_CUSTOM_SetIndices(ScriptingObjectPtr self, ScriptingArrayPtr indices, int topology, int submesh);
int Mesh_CUSTOM_GetTopology(ScriptingObjectPtr self, int submesh);
int Mesh_Get_Custom_PropVertexCount(ScriptingObjectPtr self);
int Mesh_Get_Custom_PropSubMeshCount(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropSubMeshCount(ScriptingObjectPtr self, int count);
void Mesh_CUSTOM_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr strip, int submesh);
ScriptingArrayPtr Mesh_CUSTOM_GetTriangleStrip(ScriptingObjectPtr self, int submesh);
void Mesh_CUSTOM_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr combine, unsigned char mergeSubMeshes, unsigned char useMatrices);
ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr weights);
ScriptingArrayPtr Mesh_Get_Custom_PropBindposes(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropBindposes(ScriptingObjectPtr self, ScriptingArrayPtr poses);
void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self);
ScriptingArrayPtr SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingObjectPtr self, ScriptingArrayPtr bones);
ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropRootBone(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropRootBone(ScriptingObjectPtr self, ScriptingObjectPtr transform);
int SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptingObjectPtr self, int value);
ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self, unsigned char value);
void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB& value);
void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB& value);
void SkinnedMeshRenderer_CUSTOM_BakeMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
