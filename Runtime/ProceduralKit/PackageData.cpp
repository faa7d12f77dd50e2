#include "Runtime/ProceduralKit/PackageData.h"

#include <cstring>
#include <set>

#include "Runtime/ProceduralKit/ProceduralKit.h"

namespace pkit
{
namespace
{
const char kLinkedMagic[4] = {'N', 'P', 'R', 'L'};
const uint32_t kLinkedVersion = 1;
const uint32_t kMaxGraphs = 1024;
const uint32_t kMaxLinkedInputs = kPackageMaxInputs * 64;
const uint32_t kMaxLinkedOutputs = kPackageMaxOutputs * 64;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool U8(uint8_t& value) { return Bytes(&value, 1); }
    bool U16(uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        value = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool F32(float& value)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool String(std::string& value)
    {
        uint16_t length;
        if (!U16(length) || length > m_Size - m_Position)
            return false;
        value.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length;
        return true;
    }
    bool Bytes(void* out, size_t count)
    {
        if (count > m_Size - m_Position)
            return false;
        std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }
    // A count that the rest of the data can hold at minimumBytes each.
    bool Count(uint32_t& value, uint32_t limit, size_t minimumBytes)
    {
        return U32(value) && value <= limit && size_t(value) * minimumBytes <= m_Size - m_Position;
    }
    bool AtEnd() const { return m_Position == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

class Writer
{
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value)
    {
        U8(uint8_t(value));
        U8(uint8_t(value >> 8));
    }
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(value >> (8 * i)));
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void String(const std::string& value)
    {
        const size_t length = value.size() < 0xFFFF ? value.size() : 0xFFFF;
        U16(uint16_t(length));
        m_Bytes.insert(m_Bytes.end(), value.begin(), value.begin() + std::ptrdiff_t(length));
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

bool ReadParam(Reader& reader, Param& param)
{
    return reader.U16(param.input) && reader.U16(param.component) && reader.F32(param.value);
}

void WriteParam(Writer& writer, const Param& param)
{
    writer.U16(param.input);
    writer.U16(param.component);
    writer.F32(param.value);
}

bool ReadInput(Reader& reader, InputDef& input)
{
    if (!reader.U32(input.uid) || !reader.U32(input.type))
        return false;
    for (uint32_t& value : input.value)
        if (!reader.U32(value))
            return false;
    return reader.String(input.identifier);
}

void WriteInput(Writer& writer, const InputDef& input)
{
    writer.U32(input.uid);
    writer.U32(input.type);
    for (uint32_t value : input.value)
        writer.U32(value);
    writer.String(input.identifier);
}

bool IsValidInputType(uint32_t type)
{
    return type <= kPkitInputImage || (type >= kPkitInputInteger2 && type <= kPkitInputInteger4);
}

bool IsValidImageFormat(uint32_t format)
{
    return format == kPkitFormatRGBA8 || format == kPkitFormatRGB8 || format == kPkitFormatL8 || format == kPkitFormatRGBA16 ||
           format == kPkitFormatRGB16;
}

// A param names a numeric input's existing component, or is a constant.
bool IsValidParam(const Param& param, const std::vector<InputDef>& inputs)
{
    if (param.input == kPackageConstant)
        return true;
    if (param.input >= inputs.size())
        return false;
    const InputDef& input = inputs[param.input];
    return input.type != kPkitInputImage && int(param.component) < InputComponentCount(input.type);
}

bool IsValidGraph(const Graph& graph, const std::vector<InputDef>& inputs)
{
    if (!IsValidParam(graph.width, inputs) || !IsValidParam(graph.height, inputs) || !IsValidParam(graph.seed, inputs))
        return false;
    for (size_t i = 0; i < graph.nodes.size(); ++i)
    {
        const Node& node = graph.nodes[i];
        int sources = 0, params = 0;
        if (!OpShape(node.op, sources, params) || int(node.sources.size()) != sources || int(node.params.size()) != params)
            return false;
        for (uint32_t source : node.sources)
            if (source >= i)
                return false;
        if (node.op == kPackageOpImage)
        {
            const Param& image = node.params[0];
            if (image.input >= inputs.size() || inputs[image.input].type != kPkitInputImage)
                return false;
            continue;
        }
        for (const Param& param : node.params)
            if (!IsValidParam(param, inputs))
                return false;
    }
    return true;
}

bool ReadGraphHeader(Reader& reader, Graph& graph)
{
    return ReadParam(reader, graph.width) && ReadParam(reader, graph.height) && ReadParam(reader, graph.seed);
}

bool ReadNode(Reader& reader, Node& node)
{
    uint8_t sourceCount, paramCount, zero;
    if (!reader.U8(node.op) || !reader.U8(sourceCount) || !reader.U8(paramCount) || !reader.U8(zero) || zero != 0 ||
        sourceCount > kPackageMaxSources || paramCount > kPackageMaxParams)
        return false;
    node.sources.resize(sourceCount);
    for (uint32_t& source : node.sources)
        if (!reader.U32(source))
            return false;
    node.params.resize(paramCount);
    for (Param& param : node.params)
        if (!ReadParam(reader, param))
            return false;
    return true;
}

void WriteNode(Writer& writer, const Node& node)
{
    writer.U8(node.op);
    writer.U8(uint8_t(node.sources.size()));
    writer.U8(uint8_t(node.params.size()));
    writer.U8(0);
    for (uint32_t source : node.sources)
        writer.U32(source);
    for (const Param& param : node.params)
        WriteParam(writer, param);
}

bool HasUniqueUIDs(const std::vector<InputDef>& inputs, const std::vector<uint32_t>& outputs)
{
    std::set<uint32_t> seen;
    for (const InputDef& input : inputs)
        if (!seen.insert(input.uid).second)
            return false;
    for (uint32_t uid : outputs)
        if (!seen.insert(uid).second)
            return false;
    return true;
}
} // namespace

int InputComponentCount(uint32_t type)
{
    switch (type)
    {
        case kPkitInputFloat: case kPkitInputInteger: return 1;
        case kPkitInputFloat2: case kPkitInputInteger2: return 2;
        case kPkitInputFloat3: case kPkitInputInteger3: return 3;
        case kPkitInputFloat4: case kPkitInputInteger4: return 4;
        default: return 0;
    }
}

bool IsIntegerInput(uint32_t type)
{
    return type == kPkitInputInteger || (type >= kPkitInputInteger2 && type <= kPkitInputInteger4);
}

bool IsFloatInput(uint32_t type) { return type <= kPkitInputFloat4; }

bool OpShape(uint8_t op, int& sources, int& params)
{
    switch (op)
    {
        case kPackageOpUniform: sources = 0; params = 4; return true;
        case kPackageOpNoise: sources = 0; params = 3; return true;
        case kPackageOpLinearGradient: sources = 0; params = 4; return true;
        case kPackageOpRadialGradient: sources = 0; params = 3; return true;
        case kPackageOpBlendAdd: case kPackageOpBlendMultiply: sources = 2; params = 0; return true;
        case kPackageOpBlendLerp: sources = 3; params = 0; return true;
        case kPackageOpLevels: sources = 1; params = 5; return true;
        case kPackageOpNormal: sources = 1; params = 1; return true;
        case kPackageOpImage: sources = 0; params = 1; return true;
        default: return false;
    }
}

bool ReadPackage(const void* data, size_t size, Package& out)
{
    if (data == nullptr || size < 8)
        return false;
    Reader reader(static_cast<const uint8_t*>(data), size);
    char magic[4];
    uint32_t version, inputCount, nodeCount, outputCount;
    if (!reader.Bytes(magic, 4) || std::memcmp(magic, PACKAGE_MAGIC, 4) != 0 || !reader.U32(version) || version != kPackageVersion)
        return false;
    Package package;
    if (!reader.U32(inputCount) || !reader.U32(nodeCount) || !reader.U32(outputCount) || inputCount > kPackageMaxInputs ||
        nodeCount > kPackageMaxNodes || outputCount > kPackageMaxOutputs || !ReadGraphHeader(reader, package.graph))
        return false;
    package.inputs.resize(inputCount);
    for (InputDef& input : package.inputs)
        if (!ReadInput(reader, input) || !IsValidInputType(input.type) ||
            (input.type == kPkitInputImage && !IsValidImageFormat(input.value[0])))
            return false;
    package.graph.nodes.resize(nodeCount);
    for (Node& node : package.graph.nodes)
        if (!ReadNode(reader, node))
            return false;
    package.outputs.resize(outputCount);
    std::vector<uint32_t> outputUIDs;
    for (OutputDef& output : package.outputs)
    {
        if (!reader.U32(output.uid) || !reader.U32(output.node) || !reader.U32(output.pixelFormat) || !reader.U32(output.usage) ||
            !reader.String(output.identifier) || output.node >= nodeCount ||
            (output.pixelFormat != kPkitFormatRGBA8 && output.pixelFormat != kPkitFormatDXT5))
            return false;
        outputUIDs.push_back(output.uid);
    }
    if (!reader.AtEnd() || !IsValidGraph(package.graph, package.inputs) || !HasUniqueUIDs(package.inputs, outputUIDs))
        return false;
    out = std::move(package);
    return true;
}

std::vector<uint8_t> WritePackage(const Package& package)
{
    Writer writer;
    for (int i = 0; i < 4; ++i)
        writer.U8(uint8_t(PACKAGE_MAGIC[i]));
    writer.U32(kPackageVersion);
    writer.U32(uint32_t(package.inputs.size()));
    writer.U32(uint32_t(package.graph.nodes.size()));
    writer.U32(uint32_t(package.outputs.size()));
    WriteParam(writer, package.graph.width);
    WriteParam(writer, package.graph.height);
    WriteParam(writer, package.graph.seed);
    for (const InputDef& input : package.inputs)
        WriteInput(writer, input);
    for (const Node& node : package.graph.nodes)
        WriteNode(writer, node);
    for (const OutputDef& output : package.outputs)
    {
        writer.U32(output.uid);
        writer.U32(output.node);
        writer.U32(output.pixelFormat);
        writer.U32(output.usage);
        writer.String(output.identifier);
    }
    return std::move(writer.Bytes());
}

size_t LinkedSizeFromHeader(const void* data)
{
    if (data == nullptr)
        return 0;
    Reader reader(static_cast<const uint8_t*>(data), 12);
    char magic[4];
    uint32_t version, size;
    if (!reader.Bytes(magic, 4) || std::memcmp(magic, kLinkedMagic, 4) != 0 || !reader.U32(version) || version != kLinkedVersion ||
        !reader.U32(size))
        return 0;
    return size;
}

bool ReadLinked(const void* data, size_t size, Linked& out)
{
    if (data == nullptr)
        return false;
    const size_t stated = LinkedSizeFromHeader(data);
    if (stated < 12 || (size != 0 && stated != size))
        return false;
    Reader reader(static_cast<const uint8_t*>(data), stated);
    uint8_t skipped[12];
    reader.Bytes(skipped, 12);
    Linked linked;
    uint32_t inputCount, graphCount, outputCount;
    if (!reader.Count(inputCount, kMaxLinkedInputs, 26))
        return false;
    linked.inputs.resize(inputCount);
    for (InputDef& input : linked.inputs)
        if (!ReadInput(reader, input) || !IsValidInputType(input.type) ||
            (input.type == kPkitInputImage && !IsValidImageFormat(input.value[0])))
            return false;
    if (!reader.Count(graphCount, kMaxGraphs, 28))
        return false;
    linked.graphs.resize(graphCount);
    for (Graph& graph : linked.graphs)
    {
        uint32_t nodeCount;
        if (!ReadGraphHeader(reader, graph) || !reader.Count(nodeCount, kPackageMaxNodes, 4))
            return false;
        graph.nodes.resize(nodeCount);
        for (Node& node : graph.nodes)
            if (!ReadNode(reader, node))
                return false;
        if (!IsValidGraph(graph, linked.inputs))
            return false;
    }
    if (!reader.Count(outputCount, kMaxLinkedOutputs, 20 + 4 * 16))
        return false;
    linked.outputs.resize(outputCount);
    std::vector<uint32_t> outputUIDs;
    for (LinkedOutput& output : linked.outputs)
    {
        if (!reader.U32(output.uid) || !reader.U32(output.pixelFormat) || !reader.U32(output.usage) || !reader.U32(output.graph) ||
            !reader.U32(output.useLevels) || output.graph >= graphCount)
            return false;
        if (output.pixelFormat != kPkitFormatRGBA8 && output.pixelFormat != kPkitFormatDXT1 && output.pixelFormat != kPkitFormatDXT5)
            return false;
        for (LinkedChannel& channel : output.channels)
            if (!reader.U32(channel.node) || !reader.U32(channel.channel) || !reader.F32(channel.levelLow) ||
                !reader.F32(channel.levelHigh) || channel.node >= linked.graphs[output.graph].nodes.size() || channel.channel > 3)
                return false;
        outputUIDs.push_back(output.uid);
    }
    if (!reader.AtEnd() || !HasUniqueUIDs(linked.inputs, outputUIDs))
        return false;
    out = std::move(linked);
    return true;
}

std::vector<uint8_t> WriteLinked(const Linked& linked)
{
    Writer writer;
    for (char c : kLinkedMagic)
        writer.U8(uint8_t(c));
    writer.U32(kLinkedVersion);
    writer.U32(0);
    writer.U32(uint32_t(linked.inputs.size()));
    for (const InputDef& input : linked.inputs)
        WriteInput(writer, input);
    writer.U32(uint32_t(linked.graphs.size()));
    for (const Graph& graph : linked.graphs)
    {
        WriteParam(writer, graph.width);
        WriteParam(writer, graph.height);
        WriteParam(writer, graph.seed);
        writer.U32(uint32_t(graph.nodes.size()));
        for (const Node& node : graph.nodes)
            WriteNode(writer, node);
    }
    writer.U32(uint32_t(linked.outputs.size()));
    for (const LinkedOutput& output : linked.outputs)
    {
        writer.U32(output.uid);
        writer.U32(output.pixelFormat);
        writer.U32(output.usage);
        writer.U32(output.graph);
        writer.U32(output.useLevels);
        for (const LinkedChannel& channel : output.channels)
        {
            writer.U32(channel.node);
            writer.U32(channel.channel);
            writer.F32(channel.levelLow);
            writer.F32(channel.levelHigh);
        }
    }
    std::vector<uint8_t>& bytes = writer.Bytes();
    const uint32_t size = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = uint8_t(size >> (8 * i));
    return std::move(bytes);
}
} // namespace pkit
