#pragma once
// What the particle drawing benchmarks draw on: the recording device (a few logged calls per chunk,
// cleared every frame) whose dynamic buffer lends one reused block of memory and draws nothing, as the
// OpenGL device's client-memory buffer lends its block; and a current camera looking down -z from the
// origin, with the device's view matrix set to its view. Started once per process.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

class MemoryDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t, uint32_t) override { m_IsInsideChunk = false; }
    void DrawChunk(const ChannelAssigns&) override {}

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class ParticleBenchmarkDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return m_Memory; }

private:
    MemoryDynamicVBO m_Memory;
};

// The device, installed, with the object model, the renderers' and particle systems' modules and the
// camera.
ParticleBenchmarkDevice& StartParticleDrawing();
