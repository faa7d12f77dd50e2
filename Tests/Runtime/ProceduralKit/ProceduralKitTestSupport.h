#pragma once
// Linking and rendering packages with the kit in tests: every package output selected, the handle's
// outputs rendered and collected through the output-completed callback.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/ProceduralKit/ProceduralKit.h"

namespace kittest
{
// The pixels of one rendered output, copied out of the kit's buffer.
struct Output
{
    PkitTexture record{};
    std::vector<uint8_t> bytes;
};

// A context whose outputs are collected by UID.
class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    PkitContext* Context() const { return m_Context; }
    // A handle on linked data, with the given number of processors allowed (0: every one) and budget.
    PkitHandle* Open(const std::vector<uint8_t>& linked, int processors = 0, uint64_t budget = 0);
    // Renders the outputs named (all of the handle's when empty); false when the start failed.
    bool Render(PkitHandle* handle, std::vector<uint32_t> uids = {});
    std::map<uint32_t, Output>& Outputs() { return m_Outputs; }

private:
    static void OnCompleted(PkitHandle* handle, unsigned index, size_t self);
    PkitContext* m_Context = nullptr;
    std::vector<PkitHandle*> m_Handles;
    std::vector<std::vector<uint8_t>> m_Linked;
    std::map<uint32_t, Output> m_Outputs;
};

PkitHardResources Resources(int processors, uint64_t budget);
// Links one package with every output selected; empty when the linker refuses it.
std::vector<uint8_t> LinkWhole(const std::vector<uint8_t>& package);
size_t ChainBytes(uint32_t pixelFormat, int width, int height);
} // namespace kittest
