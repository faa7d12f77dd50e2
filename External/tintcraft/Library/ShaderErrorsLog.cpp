#include <cstdarg>
#include <cstdio>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMaxFormattedLength = 10239;

std::string FormatLimited(const char* format, ...)
{
    char buffer[kMaxFormattedLength + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

const int kShaderErrorLogMode = 0x40044;
const int kShaderWarningLogMode = 0x40084;
}  // namespace

void ShaderErrors::LogErrors(const char* shaderName, const char* fileName, const void* context, int instanceID) const
{
    for (const ShaderError& e : m_Errors)
    {
        std::string text = FormatLimited("Shader %s in '%s': %s", e.warning ? "warning" : "error", shaderName,
                                         e.message.c_str());
        if (e.line >= 0)
            text += FormatLimited(" at line %i", e.line);
        if (!e.messageDetails.empty())
        {
            text += "\n\n";
            text += e.messageDetails;
        }
        DebugStringToFile(text.c_str(), 0, fileName, e.line, e.warning ? kShaderWarningLogMode : kShaderErrorLogMode,
                          instanceID, instanceID);
    }
}
