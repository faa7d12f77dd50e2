#include "Tests/EndToEnd/CorpusLevel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

const char* const kWatch = "gameobject Watch\n  script EndToEndScripts.dll CorpusWatch\n";
const char* const kFloor = "gameobject Floor\n  position 0 -0.5 0\n  boxcollider size 40 1 40\n";

std::string PlayCorpusLevel(PlayerSandbox& sandbox, const std::string& scene, const std::string& watch, const std::string& secondLevel,
                            bool managed, const std::string& sharedAssets, const CorpusRunOptions& options)
{
    const std::string first = sandbox.Root() + "/first.scene", second = sandbox.Root() + "/second.scene";
    WriteTextFile(first, scene);
    std::vector<std::string> arguments = { std::string("mainData=") + NERIN_SAMPLE_MANAGERS };
    if (managed)
    {
        if (!AddAssemblies(sandbox))
        {
            ADD_FAILURE() << "the assemblies could not be added";
            return std::string();
        }
        arguments.insert(arguments.end(), { "--managed", sandbox.AppFolder() + "/Data/Managed" });
    }
    if (!secondLevel.empty())
    {
        WriteTextFile(second, secondLevel);
        arguments.insert(arguments.end(), { "--levels", "Assets/First.scene,Assets/Second.scene" });
    }
    arguments.insert(arguments.end(), { "--scene", "mainData=" + first, "sharedassets0.assets=" });
    if (!sharedAssets.empty())
    {
        WriteTextFile(sandbox.Root() + "/shared.scene", sharedAssets);
        arguments.insert(arguments.end(), { "--scene", "sharedassets0.assets=" + sandbox.Root() + "/shared.scene" });
    }
    if (!secondLevel.empty())
        arguments.insert(arguments.end(), { "level0=", "--scene", "level0=" + second, "sharedassets1.assets=" });
    std::string output;
    if (!sandbox.WriteDataFolder("Data", arguments, &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    if (!managed && !AddAssemblies(sandbox))
    {
        ADD_FAILURE() << "the assemblies could not be added";
        return std::string();
    }
    // The built-in resources: the primitives' meshes.
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    if (copyError)
    {
        ADD_FAILURE() << copyError.message();
        return std::string();
    }
    const std::string log = sandbox.Root() + "/run.log";
    if (options.beforePlaying)
        options.beforePlaying(sandbox);
    std::vector<std::string> environment = { "CORPUS_WATCH=" + watch };
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log }, 120, environment, options.whileRunning);
    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    EXPECT_FALSE(run.timedOut) << written;
    EXPECT_EQ(0, run.exitStatus) << run.output << written;
    EXPECT_EQ(std::string::npos, written.find("Exception")) << written;
    return run.timedOut || run.exitStatus != 0 ? std::string() : written;
}

::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines)
    {
        const size_t found = text.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing (or out of order) in:\n" << text;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

Vector Logged(const std::string& log, const std::string& line, const std::string& key)
{
    Vector v;
    const size_t start = log.find(line);
    if (start == std::string::npos)
        return v;
    const size_t end = log.find('\n', start);
    const size_t at = log.find(key + " (", start);
    if (at == std::string::npos || at > end)
        return v;
    std::sscanf(log.c_str() + at + key.size() + 2, "%lf, %lf, %lf", &v.x, &v.y, &v.z);
    return v;
}

double NumberAfter(const std::string& log, const std::string& key)
{
    const size_t at = log.find(key);
    return at == std::string::npos ? NAN : std::atof(log.c_str() + at + key.size());
}

::testing::AssertionResult Near(const Vector& v, double x, double y, double z, double tolerance)
{
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance && std::fabs(v.z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not within " << tolerance << " of (" << x << ", "
                                         << y << ", " << z << ")";
}

void WriteTone(const std::string& path)
{
    const uint32_t rate = 22050, samples = rate, dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate))));
}
