#pragma once
// The navigation benchmarks' fixture: a w x h set of 10 x 10 tiles of k x k squares, written by
// Tools/NavTileBaker.py (NERIN_NAV_BAKER) in a folder of its own; empty when the baker fails.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

inline std::vector<uint8_t> BakeBenchmarkGrid(int w, int h, int k)
{
    char pattern[] = "/tmp/nerin-navbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const std::string folder = pattern;
    const std::string command = std::string("/usr/bin/python3 ") + NERIN_NAV_BAKER + " --grid " + std::to_string(w) + " " +
                                std::to_string(h) + " " + std::to_string(k) + " " + folder + "/grid.json && /usr/bin/python3 " +
                                NERIN_NAV_BAKER + " " + folder + "/grid.json " + folder + "/grid.bin";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0)
    {
        std::ifstream in(folder + "/grid.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf " + folder).c_str());
    return bytes;
}
