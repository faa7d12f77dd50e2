// Presets: every input's value of a procedural material as "sbspresets" text, written and scanned line by
// line with plain string operations.

#include "Runtime/Procedural/ProceduralPresets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Threads/Mutex.h"

std::string ProceduralPreset_getLine(std::string::const_iterator& position, const std::string& text)
{
    std::string line;
    while (position != text.end() && *position != '\n')
        line += *position++;
    if (position != text.end())
        ++position;
    return line;
}

std::string ProceduralPreset_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string ProceduralPreset_unescape(const std::string& text)
{
    static const struct { const char* entity; char c; } kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& e : kEntities)
                if (text.compare(i, std::strlen(e.entity), e.entity) == 0)
                {
                    out += e.c;
                    i += std::strlen(e.entity);
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

int ProceduralPreset_parseValues(std::vector<std::string>& values, std::string key, std::string line)
{
    values.clear();
    // The attribute, not the same letters inside another attribute's value (a name such as "type").
    const std::string attribute = " " + key + "=\"";
    const size_t found = line.find(attribute);
    if (found == std::string::npos)
        return 0;
    std::string current;
    for (size_t i = found + attribute.size(); i < line.size() && line[i] != '"'; ++i)
    {
        if (line[i] == ',')
        {
            values.push_back(ProceduralPreset_unescape(current));
            current.clear();
        }
        else
            current += line[i];
    }
    if (!current.empty())
        values.push_back(ProceduralPreset_unescape(current));
    return int(values.size());
}

std::string ProceduralMaterial::GetPreset() const
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    Mutex::AutoLock lock(GetInputMutex());
    char number[64];
    for (const SubstanceInput& input : m_Inputs)
    {
        text += " <presetinput identifier=\"";
        text += ProceduralPreset_escape(input.name);
        text += "\" uid=\"";
        std::snprintf(number, sizeof(number), "%d", int(input.internalIdentifier));
        text += number;
        text += "\" type=\"";
        std::snprintf(number, sizeof(number), "%d", input.internalType);
        text += number;
        text += "\" value=\"";
        const int components = GetSubstanceKitTypeComponentCount(input.internalType);
        const bool integer = IsSubstanceKitTypeInteger(input.internalType);
        for (int i = 0; i < components; ++i)
        {
            if (i > 0)
                text += ",";
            if (integer)
                std::snprintf(number, sizeof(number), "%d", int(input.value.scalar[i]));
            else
                std::snprintf(number, sizeof(number), "%f", double(input.value.scalar[i]));
            text += number;
        }
        text += "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    std::string::const_iterator position = preset.begin();
    std::string line = ProceduralPreset_getLine(position, preset);
    if (line.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    std::vector<std::string> values;
    while (position != preset.end() && line.find("/sbspreset") == std::string::npos)
    {
        line = ProceduralPreset_getLine(position, preset);
        if (line.find("presetinput") == std::string::npos)
            continue;
        if (ProceduralPreset_parseValues(values, "identifier", line) != 1)
            continue;
        const std::string name = values[0];
        if (name == "$normalformat" || name == "$outputsize")
            continue;
        int internalType;
        {
            Mutex::AutoLock lock(GetInputMutex());
            const SubstanceInput* input = FindSubstanceInput(name);
            if (input == nullptr)
                continue;
            internalType = input->internalType;
        }
        if (ProceduralPreset_parseValues(values, "type", line) != 1)
            continue;
        const int type = std::atoi(values[0].c_str());
        if (type != internalType || type == SubstanceInput::kKitTypeImage)
            continue;
        const int components = GetSubstanceKitTypeComponentCount(type);
        if (components == 0 || ProceduralPreset_parseValues(values, "value", line) != components)
            continue;
        float v[4] = {0, 0, 0, 0};
        for (int i = 0; i < components; ++i)
            v[i] = float(std::atof(values[i].c_str()));
        SetSubstanceVector(name, Vector4f(v[0], v[1], v[2], v[3]));
    }
    RebuildTextures();
    return true;
}
