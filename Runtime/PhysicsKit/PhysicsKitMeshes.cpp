// Cooked triangle and convex meshes and height fields, shared by the shapes that use them.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <cstring>

namespace physkit::bullet
{
TriangleMeshHandle BulletPhysicsKit::CreateTriangleMesh(Stream& stream)
{
    KitLock lock(m_Lock);
    auto data = std::make_shared<TriangleMeshData>();
    if (!ReadCookedMesh(stream, kCookedTriangleMeshTag, data->cooked))
        return TriangleMeshHandle{};
    data->indices.assign(data->cooked.triangles.begin(), data->cooked.triangles.end());
    data->arrays = std::make_unique<btTriangleIndexVertexArray>(int(data->indices.size() / 3), data->indices.data(), int(3 * sizeof(int)),
                                                                int(data->cooked.vertices.size() / 3), data->cooked.vertices.data(),
                                                                int(3 * sizeof(float)));
    data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->arrays.get(), true, true);
    auto holder = std::make_unique<MeshHolder<TriangleMeshData>>();
    holder->data = std::move(data);
    return TriangleMeshHandle{m_TriangleMeshes.Add(std::move(holder))};
}

ConvexMeshHandle BulletPhysicsKit::CreateConvexMesh(Stream& stream)
{
    KitLock lock(m_Lock);
    auto data = std::make_shared<ConvexMeshData>();
    if (!ReadCookedMesh(stream, kCookedConvexMeshTag, data->cooked))
        return ConvexMeshHandle{};
    data->volume = std::fabs(EnclosedVolume(data->cooked));
    auto holder = std::make_unique<MeshHolder<ConvexMeshData>>();
    holder->data = std::move(data);
    return ConvexMeshHandle{m_ConvexMeshes.Add(std::move(holder))};
}

bool BulletPhysicsKit::FillHeightField(HeightFieldData& data, const HeightFieldDesc& desc)
{
    if (desc.samples == nullptr || desc.rows < 2 || desc.columns < 2)
        return false;
    data.rows = desc.rows;
    data.columns = desc.columns;
    const size_t count = size_t(desc.rows) * size_t(desc.columns);
    data.samples.assign(desc.samples, desc.samples + count);
    data.heights.assign(count, 0);
    for (int x = 0; x < desc.rows; ++x)
        for (int z = 0; z < desc.columns; ++z)
            data.heights[size_t(z) * size_t(desc.rows) + size_t(x)] =
                int16_t(uint16_t(data.samples[size_t(x) * size_t(desc.columns) + size_t(z)] & 0xFFFFU));
    return true;
}

HeightFieldHandle BulletPhysicsKit::CreateHeightField(const HeightFieldDesc& desc)
{
    KitLock lock(m_Lock);
    auto data = std::make_shared<HeightFieldData>();
    if (!FillHeightField(*data, desc))
        return HeightFieldHandle{};
    auto holder = std::make_unique<MeshHolder<HeightFieldData>>();
    holder->data = std::move(data);
    return HeightFieldHandle{m_HeightFields.Add(std::move(holder))};
}

bool BulletPhysicsKit::LoadHeightFieldFromDesc(HeightFieldHandle handle, const HeightFieldDesc& desc)
{
    KitLock lock(m_Lock);
    MeshHolder<HeightFieldData>* holder = m_HeightFields.Get(handle.value);
    if (holder == nullptr)
        return false;
    auto data = std::make_shared<HeightFieldData>();
    if (!FillHeightField(*data, desc))
        return false;
    holder->data = std::move(data);
    // Shapes on the field are rebuilt on the new samples.
    std::vector<uint32_t> users;
    m_Shapes.ForEach([&](uint32_t shapeHandle, Shape& shape) {
        if (shape.desc.type == ShapeType::HeightField && shape.desc.heightField.value == handle.value)
            users.push_back(shapeHandle);
    });
    for (uint32_t user : users)
    {
        Shape* shape = m_Shapes.Get(user);
        Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
        if (actor == nullptr)
            continue;
        actor->compound->removeChildShape(shape->shape.get());
        ApplyBodyShape(*actor);
        const ShapeDesc desc2 = shape->desc;
        BuildShape(*shape, *actor, desc2);
    }
    return true;
}

bool BulletPhysicsKit::UpdateHeightFieldBlock(HeightFieldHandle handle, int x, int z, int countX, int countZ, int stride, const uint32_t* samples)
{
    KitLock lock(m_Lock);
    MeshHolder<HeightFieldData>* holder = m_HeightFields.Get(handle.value);
    if (holder == nullptr || samples == nullptr || x < 0 || z < 0 || countX < 0 || countZ < 0 || stride < countZ * 4)
        return false;
    HeightFieldData& data = *holder->data;
    if (int64_t(x) + countX > data.rows || int64_t(z) + countZ > data.columns)
        return false;
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(samples);
    for (int i = 0; i < countX; ++i)
        for (int j = 0; j < countZ; ++j)
        {
            uint32_t sample;
            std::memcpy(&sample, rows + size_t(i) * size_t(stride) + size_t(j) * 4, 4);
            const size_t sx = size_t(x + i);
            const size_t sz = size_t(z + j);
            data.samples[sx * size_t(data.columns) + sz] = sample;
            data.heights[sz * size_t(data.rows) + sx] = int16_t(uint16_t(sample & 0xFFFFU));
        }
    m_Shapes.ForEach([&](uint32_t shapeHandle, Shape& shape) {
        if (shape.desc.type == ShapeType::HeightField && shape.desc.heightField.value == handle.value)
            m_StaleTerrainEdges.push_back(shapeHandle);
    });
    return true;
}

void BulletPhysicsKit::ReleaseHeightField(HeightFieldHandle handle) { KitLock lock(m_Lock); m_HeightFields.Remove(handle.value); }

int BulletPhysicsKit::GetHeightFieldCount() const { KitLock lock(m_Lock); return m_HeightFields.Count(); }

void BulletPhysicsKit::ReleaseTriangleMesh(TriangleMeshHandle mesh) { KitLock lock(m_Lock); m_TriangleMeshes.Remove(mesh.value); }

void BulletPhysicsKit::ReleaseConvexMesh(ConvexMeshHandle mesh) { KitLock lock(m_Lock); m_ConvexMeshes.Remove(mesh.value); }

int BulletPhysicsKit::GetTriangleMeshCount() const { KitLock lock(m_Lock); return m_TriangleMeshes.Count(); }

int BulletPhysicsKit::GetConvexMeshCount() const { KitLock lock(m_Lock); return m_ConvexMeshes.Count(); }

float BulletPhysicsKit::GetConvexMeshVolume(ConvexMeshHandle mesh) const
{
    KitLock lock(m_Lock);
    const MeshHolder<ConvexMeshData>* holder = m_ConvexMeshes.Get(mesh.value);
    return holder ? holder->data->volume : 0.0F;
}
} // namespace physkit::bullet
