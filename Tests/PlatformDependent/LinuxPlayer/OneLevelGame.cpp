#include "Tests/PlatformDependent/LinuxPlayer/OneLevelGame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace fs = std::filesystem;

std::string WriteOneLevelGame(const std::string& folder, const std::string& sceneText, const std::string& scriptsAssembly)
{
    const std::string root = std::string(std::getenv("HOME")) + "/" + folder;
    fs::create_directories(root + "/Data/Managed");
    {
        std::ofstream scene(root + "/level.scene");
        scene << sceneText;
    }
    // The assemblies go in first: the writer refuses a script line whose assembly the data folder lacks.
    fs::copy_file(NERIN_ENGINE_ASSEMBLY, root + "/Data/Managed/NerinEngine.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(scriptsAssembly, root + "/Data/Managed/" + fs::path(scriptsAssembly).filename().string(),
                  fs::copy_options::overwrite_existing);
    ChildProgram writer;
    writer.arguments = { NERIN_WRITER_PROGRAM, root + "/Data", std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                         "mainData=" + root + "/level.scene", "sharedassets0.assets=", "--resolution-dialog", "0" };
    writer.inheritOutput = true;
    if (!RunChildProgram(writer).Succeeded())
        return std::string();
    return root + "/Data";
}
