#pragma once
// The kit's model of a graph, shared by the linker and the engine: packages as read from their bytes
// (ProceduralKitPackage.h) and linked data (several graphs, their remaining inputs, the outputs made by
// the linker). Both readers check every count, index and length against the data, so damaged or
// hostile bytes give false and never a read past the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/ProceduralKit/ProceduralKitPackage.h"

namespace pkit
{
struct Param
{
    // An input's index (kPackageConstant: the constant value) and its component.
    uint16_t input = kPackageConstant;
    uint16_t component = 0;
    float value = 0;
};

struct Node
{
    uint8_t op = 0;
    std::vector<uint32_t> sources;
    std::vector<Param> params;
};

struct InputDef
{
    uint32_t uid = 0;
    uint32_t type = 0;
    uint32_t value[4] = {0, 0, 0, 0};
    std::string identifier;
};

struct OutputDef
{
    uint32_t uid = 0;
    uint32_t node = 0;
    uint32_t pixelFormat = 0;
    uint32_t usage = 0;
    std::string identifier;
};

struct Graph
{
    Param width, height, seed;
    std::vector<Node> nodes;
};

struct Package
{
    Graph graph;
    std::vector<InputDef> inputs;
    std::vector<OutputDef> outputs;
};

// One channel of a linked output: a node's channel of one graph, through optional levels.
struct LinkedChannel
{
    uint32_t node = 0;
    uint32_t channel = 0;
    float levelLow = 0;
    float levelHigh = 1;
};

struct LinkedOutput
{
    uint32_t uid = 0;
    uint32_t pixelFormat = 0;
    uint32_t usage = 0;
    uint32_t graph = 0;
    uint32_t useLevels = 0;
    LinkedChannel channels[4];
};

// Params of every graph name inputs of `inputs`.
struct Linked
{
    std::vector<InputDef> inputs;
    std::vector<Graph> graphs;
    std::vector<LinkedOutput> outputs;
};

int InputComponentCount(uint32_t type);
bool IsIntegerInput(uint32_t type);
bool IsFloatInput(uint32_t type);
// Sources and params each op takes.
bool OpShape(uint8_t op, int& sources, int& params);

bool ReadPackage(const void* data, size_t size, Package& out);
// The bytes of a package (for the tests and the data builder's checks).
std::vector<uint8_t> WritePackage(const Package& package);

// Linked data: "NPRL", version, total size, then the model. size 0 reads the size from the header.
bool ReadLinked(const void* data, size_t size, Linked& out);
std::vector<uint8_t> WriteLinked(const Linked& linked);
// The size a linked block's header gives, 0 when the block is not linked data.
size_t LinkedSizeFromHeader(const void* data);
} // namespace pkit
