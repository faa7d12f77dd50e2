#include "External/tintcraft/Library/ShaderErrors.h"

bool ShaderErrors::ShaderError::operator<(const ShaderError& o) const
{
    if (line != o.line)
        return line < o.line;
    // std::string compares byte-wise over the common length, then shorter first.
    return message < o.message;
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    AddShaderError(message, std::string(), line, warning, programError);
}

void ShaderErrors::AddShaderError(const std::string& message, const std::string& messageDetails, int line,
                                  bool warning, bool programError)
{
    ShaderError e;
    e.message = message;
    e.messageDetails = messageDetails;
    e.line = line;
    e.warning = warning;
    e.programError = programError;
    m_Errors.insert(std::move(e));  // an equal entry already present wins
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& e : m_Errors)
        if (!e.warning)
            return true;
    return false;
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (ErrorContainer::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (!it->programError)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}
