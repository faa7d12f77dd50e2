#pragma once
// The navigation benchmarks' fixture: a w x h set of 10 x 10 tiles of k x k squares, written by
// Tools/NavTileBaker.py (NERIN_NAV_BAKER) in a folder of its own; empty when the baker fails. The path
// queries' fixed random pairs of ends over an 8 x 8 set, six floats a pair (start, then end).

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

inline std::vector<float> PathQueryEnds(int pairs)
{
    std::vector<float> points(size_t(pairs) * 6);
    unsigned int seed = 12345;
    for (float& p : points)
    {
        seed = seed * 1664525u + 1013904223u;
        p = float(seed >> 8) / float(1 << 24) * 79.8f + 0.1f;
    }
    for (int i = 0; i < pairs; ++i)
        points[size_t(i) * 6 + 1] = points[size_t(i) * 6 + 4] = 0.0f;
    return points;
}
