#pragma once
// A terrain data's heights, splat weights and detail counts from image files: "heights file" (a 16-bit
// grey PNG, an 8-bit one, or a RAW file of 16-bit samples), "splatmap" (an image whose red, green, blue
// and alpha are the weights of layers 0 to 3, 4 to 7 in a second image) and "detailmap" (an image whose
// brightness, 0 to 1, scales a detail layer's most count). Images run from the terrain's near edge (z 0,
// the image's bottom row) to its far one, left to right along x.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct SceneTerrainImages
{
    std::string heights;
    // A RAW file's size (0 0: square, from the file's size) and byte order.
    int rawWidth = 0;
    int rawHeight = 0;
    bool rawBigEndian = false;
    std::vector<std::string> splatmaps;
    struct DetailMap
    {
        int prototype = 0;
        int most = 16;
        std::string file;
    };
    std::vector<DetailMap> detailmaps;

    // What the files hold, read when the terrain data is written: heights 0 to 1 (row after row from the
    // near edge), the weights of every layer at every alphamap texel ([texel * layers + layer]), each
    // detail map's counts at every detail sample.
    int heightSide = 0;
    std::vector<float> heightValues;
    std::vector<float> splatWeights;
    std::vector<std::vector<int>> detailCounts;
};

struct SceneTerrainDataDescription;

// The rest of a "heights file <path> [<width> <height>] [little|big]" line.
bool ParseTerrainHeightsFile(std::istringstream& words, SceneTerrainImages& out, std::string& reason);

// Reads every image the descriptions name (relative to `folder`) into their decoded values, checking
// their sizes against the terrain data's; false, with the terrain data, the file and the reason.
bool ReadTerrainImages(std::vector<SceneTerrainDataDescription>& terrains, const std::string& folder, std::string& error);
