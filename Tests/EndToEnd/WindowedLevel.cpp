#include "Tests/EndToEnd/WindowedLevel.h"

#include <filesystem>

namespace fs = std::filesystem;

WindowedLevelRun PlayWindowedLevel(PlayerSandbox& sandbox, const std::string& display, const std::string& sceneFile,
                                   const std::vector<std::string>& playerArguments, int guardSeconds)
{
    WindowedLevelRun result;
    std::error_code error;
    for (const char* shader : {"Diffuse.shader", "VertexLit.shader"})
        fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + shader, sandbox.Root() + "/" + shader, fs::copy_options::overwrite_existing,
                      error);
    result.written = sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sceneFile,
                                                      "sharedassets0.assets=", "--resolution-dialog", "0"},
                                             &result.writerOutput);
    if (!result.written || !AddAssemblies(sandbox))
    {
        result.written = false;
        return result;
    }
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    const std::string log = sandbox.Root() + "/run.log";
    std::vector<std::string> command = {"-logfile", log};
    command.insert(command.end(), playerArguments.begin(), playerArguments.end());
    result.run = sandbox.RunPlayer(command, guardSeconds, {"DISPLAY=" + display});
    result.log = fs::exists(log) ? ReadTextFile(log) : std::string();
    return result;
}
