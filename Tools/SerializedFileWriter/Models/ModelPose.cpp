#include "Tools/SerializedFileWriter/Models/ModelPose.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
template<class T>
size_t KeyBefore(const std::vector<ModelKey<T>>& keys, double time)
{
    const auto after = std::upper_bound(keys.begin(), keys.end(), time, [](double t, const ModelKey<T>& key) { return t < key.time; });
    return after == keys.begin() ? 0 : size_t(after - keys.begin()) - 1;
}
} // namespace

Quaternionf SlerpShort(const Quaternionf& a, const Quaternionf& b, float t)
{
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    dot = std::fabs(dot);
    double wa = 1.0 - t, wb = t;
    if (dot < 0.9999)
    {
        const double angle = std::acos(std::min(dot, 1.0));
        wa = std::sin((1.0 - t) * angle) / std::sin(angle);
        wb = std::sin(t * angle) / std::sin(angle);
    }
    wb *= sign;
    Quaternionf q(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z), float(wa * a.w + wb * b.w));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0F ? Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length) : a;
}

Vector3f SampleKeys(const std::vector<ModelKey<Vector3f>>& keys, double time)
{
    const size_t k = KeyBefore(keys, time);
    if (time <= keys[k].time || k + 1 >= keys.size())
        return keys[k].value;
    const double span = keys[k + 1].time - keys[k].time;
    const float t = span > 0.0 ? float((time - keys[k].time) / span) : 0.0F;
    return keys[k].value + (keys[k + 1].value - keys[k].value) * t;
}

Quaternionf SampleKeys(const std::vector<ModelKey<Quaternionf>>& keys, double time)
{
    const size_t k = KeyBefore(keys, time);
    if (time <= keys[k].time || k + 1 >= keys.size())
        return keys[k].value;
    const double span = keys[k + 1].time - keys[k].time;
    return SlerpShort(keys[k].value, keys[k + 1].value, span > 0.0 ? float((time - keys[k].time) / span) : 0.0F);
}

std::vector<ModelNodePose> PoseModel(const ImportedModel& model, const ModelAnimation* take, double time)
{
    std::vector<ModelNodePose> pose;
    std::map<std::string, size_t> byName;
    for (size_t n = 0; n < model.nodes.size(); ++n)
    {
        pose.push_back({model.nodes[n].position, model.nodes[n].rotation, model.nodes[n].scale});
        byName.emplace(model.nodes[n].name, n);
    }
    if (take == nullptr)
        return pose;
    for (const ModelChannel& channel : take->channels)
    {
        const auto found = byName.find(channel.node);
        if (found == byName.end())
            continue;
        ModelNodePose& node = pose[found->second];
        if (!channel.positions.empty())
            node.position = SampleKeys(channel.positions, time);
        if (!channel.rotations.empty())
            node.rotation = SampleKeys(channel.rotations, time);
        if (!channel.scales.empty())
            node.scale = SampleKeys(channel.scales, time);
    }
    return pose;
}

Matrix4x4f PoseMatrix(const ModelNodePose& pose)
{
    Matrix4x4f matrix;
    matrix.SetTRS(pose.position, pose.rotation, pose.scale);
    return matrix;
}

std::vector<Matrix4x4f> GlobalMatrices(const ImportedModel& model, const std::vector<ModelNodePose>& pose)
{
    std::vector<Matrix4x4f> global(model.nodes.size());
    for (size_t n = 0; n < model.nodes.size(); ++n)
    {
        const Matrix4x4f local = PoseMatrix(pose[n]);
        const int32_t parent = model.nodes[n].parent;
        global[n] = parent >= 0 && size_t(parent) < n ? global[size_t(parent)] * local : local;
    }
    return global;
}
