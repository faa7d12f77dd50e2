#include "Runtime/Mesh/VertexWelding.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    uint32_t Bucket(const Vector3f& p, uint32_t tableSize)
    {
        const uint32_t h = (FloatBits(p.x) + 11U * FloatBits(p.y) - 17U * FloatBits(p.z)) & 0x7FFFFFFFU;
        return (h ^ (h >> 22) ^ (h >> 12)) & (tableSize - 1);
    }

    bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
    {
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(a.weight[i] - b.weight[i]) < 0.000001F) || a.boneIndex[i] != b.boneIndex[i])
                return false;
        return true;
    }

    bool Weld(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>* influences, dynamic_array<uint16_t>& indices,
              dynamic_array<uint16_t>& remap)
    {
        const uint32_t n = uint32_t(vertices.size());
        uint32_t tableSize = 1;
        while (tableSize < n)
            tableSize <<= 1;
        // Chain heads, then one link per kept vertex.
        std::vector<int32_t> table(size_t(tableSize) + n, -1);
        int32_t* heads = table.data();
        int32_t* links = table.data() + tableSize;
        remap.resize_uninitialized(n);
        uint32_t kept = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            const Vector3f p = vertices[k];
            const uint32_t bucket = Bucket(p, tableSize);
            int32_t match = -1;
            for (int32_t j = heads[bucket]; j >= 0; j = links[j])
            {
                const Vector3f& q = vertices[uint32_t(j)];
                if (q.x == p.x && q.y == p.y && q.z == p.z && (influences == nullptr || SameInfluence((*influences)[uint32_t(j)], (*influences)[k])))
                {
                    match = j;
                    break;
                }
            }
            if (match >= 0)
            {
                remap[k] = uint16_t(match);
                continue;
            }
            remap[k] = uint16_t(kept);
            vertices[kept] = p;
            if (influences != nullptr)
                (*influences)[kept] = (*influences)[k];
            links[kept] = heads[bucket];
            heads[bucket] = int32_t(kept);
            ++kept;
        }
        if (kept == n)
            return false;
        vertices.resize_uninitialized(kept);
        if (influences != nullptr)
            influences->resize_uninitialized(kept);
        for (size_t i = 0; i < indices.size(); ++i)
            if (indices[i] < n)
                indices[i] = remap[indices[i]];
        return true;
    }
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    return Weld(vertices, nullptr, indices, remap);
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& influences, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    return Weld(vertices, influences.size() >= vertices.size() ? &influences : nullptr, indices, remap);
}
