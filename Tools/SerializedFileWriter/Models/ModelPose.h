#pragma once
// A model's nodes posed at a time of one of its takes, as the file's keys give them: positions and
// scales straight between keys, rotations on the sphere between them, each list held at its ends; a
// node without keys keeps its own placement. For the bounds of skinned meshes over their takes and for
// keys resampled where the player's interpolation would part from the file's.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Tools/SerializedFileWriter/Models/ModelImport.h"

struct ModelNodePose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Every node's local placement at `time` of the take (null: the nodes' own placements).
std::vector<ModelNodePose> PoseModel(const ImportedModel& model, const ModelAnimation* take, double time);
// The placements' matrices from each node's space to the root's parent's.
std::vector<Matrix4x4f> GlobalMatrices(const ImportedModel& model, const std::vector<ModelNodePose>& pose);
Matrix4x4f PoseMatrix(const ModelNodePose& pose);

// The value of a key list at `time` (the list not empty).
Vector3f SampleKeys(const std::vector<ModelKey<Vector3f>>& keys, double time);
Quaternionf SampleKeys(const std::vector<ModelKey<Quaternionf>>& keys, double time);
// Spherical interpolation the short way.
Quaternionf SlerpShort(const Quaternionf& a, const Quaternionf& b, float t);
