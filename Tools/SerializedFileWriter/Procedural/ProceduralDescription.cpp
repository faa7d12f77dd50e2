#include "Tools/SerializedFileWriter/Procedural/ProceduralDescription.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "Runtime/ProceduralKit/ProceduralKit.h"

namespace
{
struct TypeName
{
    const char* name;
    uint32_t type;
};
const TypeName kInputTypes[] = {{"float", kPkitInputFloat},     {"float2", kPkitInputFloat2},     {"float3", kPkitInputFloat3},
                                {"float4", kPkitInputFloat4},   {"int", kPkitInputInteger},       {"int2", kPkitInputInteger2},
                                {"int3", kPkitInputInteger3},   {"int4", kPkitInputInteger4},     {"image", kPkitInputImage}};
const TypeName kOps[] = {{"uniform", kPackageOpUniform},    {"noise", kPackageOpNoise},         {"linear", kPackageOpLinearGradient},
                         {"radial", kPackageOpRadialGradient}, {"add", kPackageOpBlendAdd},       {"multiply", kPackageOpBlendMultiply},
                         {"lerp", kPackageOpBlendLerp},      {"levels", kPackageOpLevels},       {"normal", kPackageOpNormal},
                         {"image", kPackageOpImage}};
const TypeName kPixelFormats[] = {{"rgba8", kPkitFormatRGBA8}, {"rgb8", kPkitFormatRGB8}, {"l8", kPkitFormatL8},
                                  {"rgba16", kPkitFormatRGBA16}, {"rgb16", kPkitFormatRGB16}};
const TypeName kOutputTypes[] = {{"unknown", 0}, {"diffuse", 1}, {"normal", 2}, {"height", 3}, {"emissive", 4}, {"specular", 5}, {"opacity", 6}};

template <size_t N> bool Lookup(const TypeName (&table)[N], const std::string& name, uint32_t& out)
{
    for (const TypeName& entry : table)
        if (name == entry.name)
        {
            out = entry.type;
            return true;
        }
    return false;
}

bool ParseNumber(const std::string& word, float& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

bool ParseUnsigned(const std::string& word, uint32_t& out)
{
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
        return false;
    out = uint32_t(std::strtoul(word.c_str(), nullptr, 10));
    return true;
}

class Parser
{
public:
    explicit Parser(ProceduralPackageDescription& out) : m_Out(out), m_Package(out.package) {}

    bool Line(const std::string& keyword, std::istringstream& words, std::string& error)
    {
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        if (keyword == "size")
            return Size(rest, error);
        if (keyword == "seed")
            return Seed(rest, error);
        if (keyword == "input")
            return Input(rest, error);
        if (keyword == "node")
            return Node(rest, error);
        if (keyword == "output")
            return Output(rest, error);
        error = "unknown statement \"" + keyword + "\"";
        return false;
    }

    bool Finish(std::string& error)
    {
        if (!m_HasSize)
        {
            error = "the package has no size line";
            return false;
        }
        if (m_Package.outputs.empty())
        {
            error = "the package has no output";
            return false;
        }
        pkit::Package check;
        const std::vector<uint8_t> bytes = pkit::WritePackage(m_Package);
        if (!pkit::ReadPackage(bytes.data(), bytes.size(), check))
        {
            error = "the package is not one the procedural kit reads";
            return false;
        }
        return true;
    }

private:
    ProceduralPackageDescription& m_Out;
    pkit::Package& m_Package;
    bool m_HasSize = false;
    std::map<std::string, uint16_t> m_Inputs;
    std::map<std::string, uint32_t> m_Nodes;
    std::set<std::string> m_OutputNames;
    std::set<uint32_t> m_InputUIDs, m_OutputUIDs;

    // "@name" or "@name.k": an input's component.
    bool Bound(const std::string& word, pkit::Param& param, std::string& error, bool image = false)
    {
        std::string name = word.substr(1);
        uint32_t component = 0;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && m_Inputs.count(name) == 0)
        {
            if (!ParseUnsigned(name.substr(dot + 1), component))
            {
                error = "\"" + word + "\" names no component";
                return false;
            }
            name = name.substr(0, dot);
        }
        auto found = m_Inputs.find(name);
        if (found == m_Inputs.end())
        {
            error = "\"" + name + "\" is not an earlier input";
            return false;
        }
        const uint32_t type = m_Package.inputs[found->second].type;
        if (image != (type == kPkitInputImage))
        {
            error = image ? "an image node takes an image input" : "the image input \"" + name + "\" cannot be a number";
            return false;
        }
        if (!image && int(component) >= pkit::InputComponentCount(type))
        {
            error = "the input \"" + name + "\" has no component " + std::to_string(component);
            return false;
        }
        param.input = found->second;
        param.component = uint16_t(component);
        return true;
    }

    bool Param(const std::string& word, pkit::Param& param, std::string& error)
    {
        if (!word.empty() && word[0] == '@')
            return Bound(word, param, error);
        if (!ParseNumber(word, param.value))
        {
            error = "\"" + word + "\" is neither a finite number nor @input";
            return false;
        }
        return true;
    }

    bool IntegerBound(const pkit::Param& param, int components) const
    {
        const uint32_t type = m_Package.inputs[param.input].type;
        return pkit::IsIntegerInput(type) && pkit::InputComponentCount(type) >= components;
    }

    bool Size(const std::vector<std::string>& words, std::string& error)
    {
        pkit::Graph& graph = m_Package.graph;
        if (words.size() == 1 && words[0][0] == '@')
        {
            if (!Bound(words[0], graph.width, error))
                return false;
            if (graph.width.component != 0 || !IntegerBound(graph.width, 2))
            {
                error = "a size input is an integer2 input";
                return false;
            }
            graph.height = graph.width;
            graph.height.component = 1;
        }
        else
        {
            uint32_t width = 0, height = 0;
            if (words.size() != 2 || !ParseUnsigned(words[0], width) || !ParseUnsigned(words[1], height) || width > kPackageMaxLog2Size ||
                height > kPackageMaxLog2Size)
            {
                error = "size needs two base-2 logarithms from 0 to 12, or @input";
                return false;
            }
            graph.width.value = float(width);
            graph.height.value = float(height);
        }
        m_HasSize = true;
        return true;
    }

    bool Seed(const std::vector<std::string>& words, std::string& error)
    {
        if (words.size() != 1 || !Param(words[0], m_Package.graph.seed, error))
        {
            if (error.empty())
                error = "seed needs a number or @input";
            return false;
        }
        if (m_Package.graph.seed.input != kPackageConstant && !IntegerBound(m_Package.graph.seed, 1))
        {
            error = "a seed input is an integer input";
            return false;
        }
        return true;
    }

    bool Input(const std::vector<std::string>& words, std::string& error)
    {
        pkit::InputDef input;
        uint32_t uid = 0;
        if (words.size() < 4 || words[2] != "uid" || !Lookup(kInputTypes, words[1], input.type) || !ParseUnsigned(words[3], uid) || uid == 0)
        {
            error = "input needs a name, a type (float, float2, float3, float4, int, int2, int3, int4, image) and uid <n> above 0";
            return false;
        }
        input.identifier = words[0];
        input.uid = uid;
        if (m_Inputs.count(input.identifier) != 0 || !m_InputUIDs.insert(uid).second)
        {
            error = "the input name \"" + input.identifier + "\" or its uid is used twice";
            return false;
        }
        ProceduralInputRange range;
        const int components = pkit::InputComponentCount(input.type);
        const bool image = input.type == kPkitInputImage;
        if (image)
            input.value[0] = kPkitFormatRGBA8;
        for (size_t i = 4; i < words.size();)
        {
            const std::string& key = words[i++];
            if (key == "value" && !image)
            {
                for (int c = 0; c < 4 && i < words.size() && words[i] != "range"; ++c, ++i)
                {
                    float value = 0;
                    if (!ParseNumber(words[i], value) || c >= components)
                    {
                        error = "the input \"" + input.identifier + "\" has " + std::to_string(components) + " finite component(s)";
                        return false;
                    }
                    if (pkit::IsIntegerInput(input.type))
                        input.value[c] = uint32_t(int32_t(std::lround(value)));
                    else
                        std::memcpy(&input.value[c], &value, 4);
                }
            }
            else if (key == "range" && !image)
            {
                if (i + 2 > words.size() || !ParseNumber(words[i], range.minimum) || !ParseNumber(words[i + 1], range.maximum) ||
                    range.minimum > range.maximum)
                {
                    error = "range needs a minimum and a maximum not below it";
                    return false;
                }
                range.clamp = true;
                i += 2;
            }
            else if (key == "format" && image && i < words.size())
            {
                if (!Lookup(kPixelFormats, words[i++], input.value[0]))
                {
                    error = "an image input's format is rgba8, rgb8, l8, rgba16 or rgb16";
                    return false;
                }
            }
            else
            {
                error = "unknown input setting \"" + key + "\"";
                return false;
            }
        }
        if (m_Package.inputs.size() >= kPackageMaxInputs)
        {
            error = "a package has at most 256 inputs";
            return false;
        }
        m_Inputs[input.identifier] = uint16_t(m_Package.inputs.size());
        m_Package.inputs.push_back(input);
        m_Out.ranges.push_back(range);
        return true;
    }

    bool Node(const std::vector<std::string>& words, std::string& error)
    {
        pkit::Node node;
        uint32_t op = 0;
        if (words.size() < 2 || !Lookup(kOps, words[1], op))
        {
            error = "node needs a name and an op (uniform, noise, linear, radial, add, multiply, lerp, levels, normal, image)";
            return false;
        }
        node.op = uint8_t(op);
        int sources = 0, params = 0;
        pkit::OpShape(node.op, sources, params);
        if (words.size() != size_t(2 + sources + params))
        {
            error = "a " + words[1] + " node takes " + std::to_string(sources) + " source(s) and " + std::to_string(params) + " param(s)";
            return false;
        }
        if (m_Nodes.count(words[0]) != 0)
        {
            error = "the node name \"" + words[0] + "\" is used twice";
            return false;
        }
        for (int s = 0; s < sources; ++s)
        {
            auto found = m_Nodes.find(words[size_t(2 + s)]);
            if (found == m_Nodes.end())
            {
                error = "\"" + words[size_t(2 + s)] + "\" is not an earlier node";
                return false;
            }
            node.sources.push_back(found->second);
        }
        node.params.resize(size_t(params));
        for (int p = 0; p < params; ++p)
        {
            const std::string& word = words[size_t(2 + sources + p)];
            const bool ok = node.op == kPackageOpImage ? word[0] == '@' && Bound(word, node.params[size_t(p)], error, true)
                                                       : Param(word, node.params[size_t(p)], error);
            if (!ok)
            {
                if (error.empty())
                    error = "an image node takes @<image input>";
                return false;
            }
        }
        if (m_Package.graph.nodes.size() >= kPackageMaxNodes)
        {
            error = "a package has at most 1024 nodes";
            return false;
        }
        m_Nodes[words[0]] = uint32_t(m_Package.graph.nodes.size());
        m_Package.graph.nodes.push_back(node);
        return true;
    }

    bool Output(const std::vector<std::string>& words, std::string& error)
    {
        pkit::OutputDef output;
        if (words.size() < 4 || words[1] != "uid" || !ParseUnsigned(words[2], output.uid) || output.uid == 0)
        {
            error = "output needs a name, uid <n> above 0 and a node";
            return false;
        }
        output.identifier = words[0];
        auto node = m_Nodes.find(words[3]);
        if (node == m_Nodes.end())
        {
            error = "\"" + words[3] + "\" is not an earlier node";
            return false;
        }
        output.node = node->second;
        output.pixelFormat = kPkitFormatRGBA8;
        for (size_t i = 4; i < words.size(); ++i)
        {
            if (words[i] == "compressed")
                output.pixelFormat = kPkitFormatDXT5;
            else if (words[i] == "type" && i + 1 < words.size() && Lookup(kOutputTypes, words[i + 1], output.usage))
                ++i;
            else
            {
                error = "an output takes compressed and type <unknown|diffuse|normal|height|emissive|specular|opacity>";
                return false;
            }
        }
        if (!m_OutputNames.insert(output.identifier).second || !m_OutputUIDs.insert(output.uid).second)
        {
            error = "the output name \"" + output.identifier + "\" or its uid is used twice";
            return false;
        }
        if (m_Package.outputs.size() >= kPackageMaxOutputs)
        {
            error = "a package has at most 256 outputs";
            return false;
        }
        m_Package.outputs.push_back(output);
        return true;
    }
};
} // namespace

bool ParseProceduralPackage(const std::string& text, ProceduralPackageDescription& out, std::string& error)
{
    out = ProceduralPackageDescription();
    Parser parser(out);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        std::string reason;
        if (!parser.Line(keyword, words, reason))
        {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return parser.Finish(error);
}

std::set<uint32_t> GetOutputsAlteredByInput(const pkit::Package& package, uint16_t inputIndex)
{
    const pkit::Graph& graph = package.graph;
    std::set<uint32_t> altered;
    const bool everything = graph.width.input == inputIndex || graph.height.input == inputIndex || graph.seed.input == inputIndex;
    // Nodes come after their sources, so one pass marks every node the input reaches.
    std::vector<bool> reached(graph.nodes.size(), false);
    for (size_t i = 0; i < graph.nodes.size(); ++i)
    {
        const pkit::Node& node = graph.nodes[i];
        for (const pkit::Param& param : node.params)
            reached[i] = reached[i] || param.input == inputIndex;
        for (uint32_t source : node.sources)
            reached[i] = reached[i] || (source < i && reached[source]);
    }
    for (const pkit::OutputDef& output : package.outputs)
        if (everything || (output.node < reached.size() && reached[output.node]))
            altered.insert(output.uid);
    return altered;
}
