#include "Runtime/Utilities/Argv.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    int gArgc = 0;
    const char** gArgv = nullptr;
    bool gIsBatchmode = false;
    bool gIsAutomated = false;
    std::vector<std::string>* gRelaunchArguments = nullptr;

    bool IsOption(const char* argument, const std::string& name)
    {
        return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name.c_str()) == 0;
    }
}

void SetupArgv(int argc, const char** argv)
{
    gArgc = argv ? argc : 0;
    gArgv = argv;
    gIsBatchmode = HasARGV("batchmode");
    gIsAutomated = HasARGV("automated");
}

bool HasARGV(const std::string& name)
{
    for (int i = 0; i < gArgc; ++i)
    {
        if (IsOption(gArgv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    int i = 0;
    while (i < gArgc && !IsOption(gArgv[i], name))
        ++i;
    for (++i; i < gArgc; ++i)
    {
        if (gArgv[i] == nullptr || gArgv[i][0] == '-')
            break;
        values.push_back(gArgv[i]);
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values[0];
}

std::vector<std::string> GetAllArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < gArgc; ++i)
        arguments.push_back(gArgv[i] ? gArgv[i] : "");
    return arguments;
}

void PrintARGV()
{
    for (int i = 0; i < gArgc; ++i)
        printf_console("%s\n", gArgv[i] ? gArgv[i] : "");
}

bool IsBatchmode() { return gIsBatchmode; }
bool IsHumanControllingUs() { return !(gIsBatchmode || gIsAutomated); }

void CheckBatchModeErrorString(const std::string& error)
{
    if (error.empty())
        return;
    ErrorString(error);
    if (!IsBatchmode())
        return;
    ResetStdout();
    printf_console("\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
    // The log stream may be a file of its own; the reason must also reach the original standard output.
    FILE* console = OpenConsole();
    if (console != nullptr && console != stdout)
    {
        fprintf(stdout, "\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
        fflush(stdout);
    }
    exit(1);
}

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments)
{
    if (gRelaunchArguments == nullptr)
        gRelaunchArguments = new std::vector<std::string>();
    *gRelaunchArguments = arguments;
}

std::vector<std::string> GetRelaunchApplicationArguments()
{
    return gRelaunchArguments ? *gRelaunchArguments : std::vector<std::string>();
}
