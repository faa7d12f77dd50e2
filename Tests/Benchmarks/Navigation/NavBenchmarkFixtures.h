#pragma once
// The navigation benchmarks' fixture: a w x h set of 10 x 10 tiles of k x k squares, written by
// Tools/NavTileBaker.py (NERIN_NAV_BAKER) in a folder of its own; empty when the baker fails.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Tests/Support/ChildProcess/ChildProcess.h"

inline std::vector<uint8_t> BakeBenchmarkGrid(int w, int h, int k)
{
    char pattern[] = "/tmp/nerin-navbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const std::string folder = pattern;
    std::vector<uint8_t> bytes;
    const ChildResult grid = RunChildProgram({ .arguments = { "/usr/bin/python3", NERIN_NAV_BAKER, "--grid", std::to_string(w), std::to_string(h),
                                                              std::to_string(k), folder + "/grid.json" } });
    if (grid.Succeeded() &&
        RunChildProgram({ .arguments = { "/usr/bin/python3", NERIN_NAV_BAKER, folder + "/grid.json", folder + "/grid.bin" } }).Succeeded())
    {
        std::ifstream in(folder + "/grid.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return bytes;
}
