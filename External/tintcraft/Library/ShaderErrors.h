#pragma once
// The errors and warnings raised while a shader text is parsed and built: an ordered set keyed by
// (line, message), so a complaint repeated for one line is kept once and reports come out sorted by
// line. The first entry added for a (line, message) pair wins. A plain value, used by one thread.

#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        int line = -1;  // -1: no line; 0: channel-binding errors
        bool warning = false;
        bool programError = false;

        // Orders by line, then by message byte-wise (shorter first on a common prefix).
        bool operator<(const ShaderError& o) const;
    };
    typedef std::set<ShaderError> ErrorContainer;

    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    void AddShaderError(const std::string& message, const std::string& messageDetails, int line, bool warning,
                        bool programError);

    // True when at least one entry is an error; warnings alone give false.
    bool HasErrors() const;
    // Drops every entry not raised by GPU program processing; program entries stay.
    void ClearNonProgramErrors();
    // One log entry per complaint, in set order. The context object is unused; instanceID is passed
    // as both identifier and instance ID of the log call.
    void LogErrors(const char* shaderName, const char* fileName, const void* context, int instanceID) const;

    const ErrorContainer& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }
    size_t GetCount() const { return m_Errors.size(); }

private:
    ErrorContainer m_Errors;
};
