#pragma once
// Opaque handles of device-owned objects (render surfaces, texture combiners, compute programs, ...).
// A handle is a pointer-sized value the device hands out and alone interprets; a default handle is null.

#include <cstdint>

struct RenderSurface_Tag;
struct TextureCombiners_Tag;
struct ComputeProgram_Tag;
struct ConstantBuffer_Tag;
struct GraphicsContext_Tag;

template<class Tag>
struct ObjectHandle
{
    uintptr_t object = 0;

    ObjectHandle() = default;
    explicit ObjectHandle(uintptr_t value) : object(value) {}
    bool IsValid() const { return object != 0; }
    void Reset() { object = 0; }
    bool operator==(const ObjectHandle& o) const { return object == o.object; }
    bool operator!=(const ObjectHandle& o) const { return object != o.object; }
};

typedef ObjectHandle<RenderSurface_Tag> RenderSurfaceHandle;
typedef ObjectHandle<TextureCombiners_Tag> TextureCombinersHandle;
typedef ObjectHandle<ComputeProgram_Tag> ComputeProgramHandle;
typedef ObjectHandle<ConstantBuffer_Tag> ConstantBufferHandle;
typedef ObjectHandle<GraphicsContext_Tag> GraphicsContextHandle;
