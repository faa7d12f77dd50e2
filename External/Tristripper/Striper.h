#pragma once
// Builds triangle strips that keep the winding of the input faces, and joins them into one strip with
// degenerate triangles. Init builds the adjacency database; Compute grows a strip from each face not yet
// used (faces with fewest neighbours first), trying the three start edges and keeping the longest. The
// result's arrays belong to the Striper and live until it is destroyed or initialised again.

#include <cstdint>

#include "External/Tristripper/Adjacency.h"

class CustomArray;

struct STRIPERCREATE
{
    uint32_t NbFaces = 0;
    const uint32_t* DFaces = nullptr;  // three 32-bit indices per face
    const uint16_t* WFaces = nullptr;  // three 16-bit indices per face; used when set
};

struct STRIPERRESULT
{
    uint32_t NbStrips = 0;
    uint32_t* StripLengths = nullptr;
    uint32_t* StripRuns = nullptr;
};

class Striper
{
public:
    Striper();
    ~Striper();
    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    bool Init(const STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    struct BestStripCache;
    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, bool* tags, bool reverse);
    bool ConnectAllStrips(STRIPERRESULT& result);

    Nerin::Adjacencies* mAdj;
    bool* mTags;
    uint32_t mNbStrips;
    CustomArray* mStripLengths;
    CustomArray* mStripRuns;
    uint32_t mTotalLength;
    CustomArray* mSingleStrip;
};
