// Models through the data-folder writer and the player. WriteModel: the writer writes a level of one OBJ
// model of 100,352 triangles (a 225 x 225 grid: the importer in its child process, the mesh, the
// material), the whole program's run timed. LoadLevels: the release player in batch mode loads the level
// of that model, of the same triangles as 8,363 primitive cubes (each a game object with a mesh filter and
// a mesh renderer, drawn with the model's standard Diffuse), and of the camera alone (the start-up they
// share), in turn in every iteration, and quits at its first frame: <level>_ms is the program's run,
// <level>_first_frame_ms what its script measured from the start to the first frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace fs = std::filesystem;

namespace
{
const int kGridSide = 225;
const int kCubes = (2 * (kGridSide - 1) * (kGridSide - 1) + 11) / 12;

// The scratch folder with the model, the two levels and their data folders, made once.
struct ModelBench
{
    std::string root;
    std::string error;

    std::string Path(const std::string& name) const { return root + "/" + name; }
};

std::string Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec / 1000000 + 1000).substr(1);
}

bool WriteDataFolder(const ModelBench& bench, const std::string& level, const std::string& folder, std::string& error)
{
    fs::remove_all(bench.Path(folder));
    fs::create_directories(bench.Path(folder + "/Data/Managed"));
    for (const char* assembly : {NERIN_ENGINE_ASSEMBLY, NERIN_BENCH_SCRIPTS})
        fs::copy_file(assembly, bench.Path(folder + "/Data/Managed/") + fs::path(assembly).filename().string(), fs::copy_options::overwrite_existing);
    ChildProgram writer;
    writer.arguments = {NERIN_WRITER_PROGRAM, bench.Path(folder + "/Data"), "mainData=standard", "--resolution-dialog", "0", "--scene",
                        "mainData=" + bench.Path(level)};
    writer.timeoutSeconds = 300;
    const ChildResult result = RunChildProgram(writer);
    if (!result.Succeeded())
        return error = "the writer " + result.Describe() + ": " + result.output, false;
    fs::copy_file(NERIN_PLAYER_PROGRAM, bench.Path(folder + "/NerinPlayer"), fs::copy_options::overwrite_existing);
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, bench.Path(folder + "/Contents"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return true;
}

ModelBench& GetBench()
{
    static ModelBench bench;
    if (!bench.root.empty() || !bench.error.empty())
        return bench;
    std::string pattern = (fs::temp_directory_path() / "nerin-model-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return bench.error = "no scratch folder", bench;
    bench.root = pattern;
    {
        std::ofstream obj(bench.Path("grid.obj"));
        for (int z = 0; z < kGridSide; ++z)
            for (int x = 0; x < kGridSide; ++x)
                obj << "v " << x * 0.1 << " " << ((x * 7 + z * 3) % 11) * 0.01 << " " << z * 0.1 << "\nvt " << x / double(kGridSide) << " "
                    << z / double(kGridSide) << "\n";
        for (int z = 0; z + 1 < kGridSide; ++z)
            for (int x = 0; x + 1 < kGridSide; ++x)
            {
                const int a = z * kGridSide + x + 1, b = a + 1, c = a + kGridSide, d = c + 1;
                obj << "f " << a << "/" << a << " " << c << "/" << c << " " << d << "/" << d << " " << b << "/" << b << "\n";
            }
    }
    const std::string camera = "gameobject Camera\n  position 11 20 -10\n  rotation 45 0 0\n  camera\n  script BenchScripts.dll BenchTimer\n";
    std::ofstream(bench.Path("model.scene")) << camera << "gameobject Grid\n  model grid.obj\n";
    std::ofstream(bench.Path("empty.scene")) << camera;
    {
        std::ofstream primitives(bench.Path("primitives.scene"));
        // The model's material draws with the standard Diffuse: so do the cubes.
        primitives << camera << "material Grey\n  shader " NERIN_DIFFUSE_SHADER "\n  color _Color 0.5 0.5 0.5 1\n";
        for (int i = 0; i < kCubes; ++i)
            primitives << "gameobject Cube" << i << "\n  position " << (i % 92) * 0.25 << " 0 " << (i / 92) * 0.25 << "\n  meshfilter cube\n  meshrenderer Grey\n";
    }
    for (const char* level : {"empty", "primitives", "model"})
        if (!WriteDataFolder(bench, std::string(level) + ".scene", std::string(level), bench.error))
            return bench;
    return bench;
}

void BM_WriteModel(benchmark::State& state)
{
    ModelBench& bench = GetBench();
    if (!bench.error.empty())
    {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        std::string error;
        if (!WriteDataFolder(bench, "model.scene", "written", error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["triangles"] = 2.0 * (kGridSide - 1) * (kGridSide - 1);
}
BENCHMARK(BM_WriteModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One run of the level's player; false, with the reason in the state, when it fails.
bool PlayLevel(benchmark::State& state, const ModelBench& bench, const std::string& level, double& seconds, double& firstFrameMs)
{
    ChildProgram player;
    player.arguments = {bench.Path(level + "/NerinPlayer"), "-batchmode", "-logfile", bench.Path(level + "/run.log")};
    player.environment = {"NERIN_BENCH_FRAMES=1", "NERIN_BENCH_T0=" + Now()};
    player.timeoutSeconds = 300;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const ChildResult result = RunChildProgram(player);
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!result.Succeeded())
    {
        state.SkipWithError(("the player " + result.Describe()).c_str());
        return false;
    }
    seconds += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    std::ifstream log(bench.Path(level + "/run.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    std::smatch match;
    if (std::regex_search(text, match, std::regex("bench first-frame-ms ([0-9.]+)")))
        firstFrameMs += std::stod(match[1]);
    return true;
}

// The three levels in turn in every iteration, so that the machine's load weighs on each alike.
void BM_LoadLevels(benchmark::State& state)
{
    ModelBench& bench = GetBench();
    if (!bench.error.empty())
    {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const char* const levels[] = {"empty", "primitives", "model"};
    double seconds[3] = {0, 0, 0}, firstFrame[3] = {0, 0, 0};
    for (auto _ : state)
        for (int l = 0; l < 3; ++l)
            if (!PlayLevel(state, bench, levels[l], seconds[l], firstFrame[l]))
                return;
    const double n = double(state.iterations());
    for (int l = 0; l < 3; ++l)
    {
        state.counters[std::string(levels[l]) + "_ms"] = seconds[l] * 1000.0 / n;
        state.counters[std::string(levels[l]) + "_first_frame_ms"] = firstFrame[l] / n;
    }
}
BENCHMARK(BM_LoadLevels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
} // namespace

BENCHMARK_MAIN();
