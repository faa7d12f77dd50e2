#pragma once
// Test fixtures of the navigation core: tile sets written by Tools/NavTileBaker.py (python struct, not our
// own code) from JSON descriptions, in either byte order, and a mesh loaded from them.

#include <cstdint>
#include <string>
#include <vector>

class dtNavMesh;

// The set the baker writes for `description`; empty (and a failed test) when the baker fails.
std::vector<uint8_t> BakeTileSet(const std::string& description, bool bigEndian = false);

// A 2 x 2 set of 10 x 10 tiles of 2 x 2 squares each, a second layer in cell (0, 0) beyond its +x border,
// an off-mesh connection inside tile (0, 0), one from (0, 0) into (1, 0) and one from (1, 1) into (0, 1).
std::string LinkedFixtureDescription();
// A w x h set of 10 x 10 tiles of k x k squares, optionally with one off-mesh connection per tile.
std::string GridFixtureDescription(int w, int h, int k, bool offMesh);

// Validates and loads a set (null when either fails); free with dtFreeNavMesh.
dtNavMesh* LoadTileSet(const std::vector<uint8_t>& set);
