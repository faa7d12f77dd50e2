#include "External/Tristripper/Striper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/Tristripper/CustomArray.h"
#include "External/Tristripper/RadixSorter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"

namespace
{
typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemGeometryTempId>> TempIndices;
const uint32_t kNoNeighbour = 0xFFFFFFFFu;
}

// Scratch space of one Compute, sized once and reused for every strip.
struct Striper::BestStripCache
{
    TempIndices strips[3];
    TempIndices faces[3];
    std::vector<uint8_t, stl_allocator<uint8_t, kMemGeometryTempId>> tags;

    void Prepare(uint32_t faceCount)
    {
        for (int j = 0; j < 3; ++j)
        {
            strips[j].resize(faceCount + 5);
            faces[j].resize(faceCount + 2);
        }
        tags.resize(faceCount);
    }
};

Striper::Striper()
    : mAdj(nullptr), mTags(nullptr), mNbStrips(0), mStripLengths(nullptr), mStripRuns(nullptr), mTotalLength(0), mSingleStrip(nullptr)
{
}

Striper::~Striper()
{
    FreeUsedRam();
}

void Striper::FreeUsedRam()
{
    if (mSingleStrip)
        NERIN_DELETE(mSingleStrip, kMemGeometryTemp);
    if (mStripRuns)
        NERIN_DELETE(mStripRuns, kMemGeometryTemp);
    if (mStripLengths)
        NERIN_DELETE(mStripLengths, kMemGeometryTemp);
    if (mTags)
    {
        NERIN_FREE(kMemGeometryTemp, mTags);
        mTags = nullptr;
    }
    if (mAdj)
        NERIN_DELETE(mAdj, kMemGeometryTemp);
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    mAdj = NERIN_NEW(Nerin::Adjacencies, kMemGeometryTemp)();
    if (!mAdj->Init(create.WFaces, create.DFaces, create.NbFaces))
    {
        NERIN_DELETE(mAdj, kMemGeometryTemp);
        return false;
    }
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (mAdj == nullptr)
        return false;
    const uint32_t faceCount = mAdj->mNbFaces;
    mStripLengths = NERIN_NEW(CustomArray, kMemGeometryTemp)(4096);
    mStripRuns = NERIN_NEW(CustomArray, kMemGeometryTemp)(4096);
    mTags = static_cast<bool*>(NERIN_MALLOC_NULL(kMemGeometryTemp, faceCount));
    if (mTags == nullptr)
        return false;
    std::memset(mTags, 0, faceCount);

    TempIndices connectivity(faceCount, 0);
    for (uint32_t i = 0; i < faceCount; ++i)
        for (uint32_t link : mAdj->mFaces[i].ATri)
            connectivity[i] += link != kNoNeighbour ? 1 : 0;
    {
        RadixSorter sorter;
        const uint32_t* order = sorter.Sort(connectivity.data(), faceCount, true).GetRanks();

        mNbStrips = 0;
        BestStripCache cache;
        uint32_t placed = 0;
        uint32_t index = 0;
        while (placed != faceCount)
        {
            while (mTags[order[index]])
                ++index;
            placed += ComputeBestStrip(order[index], cache);
            ++mNbStrips;
        }
    }
    NERIN_FREE(kMemGeometryTemp, mTags);
    mTags = nullptr;

    result.NbStrips = mNbStrips;
    result.StripLengths = static_cast<uint32_t*>(mStripLengths->Collapse());
    result.StripRuns = static_cast<uint32_t*>(mStripRuns->Collapse());
    return ConnectAllStrips(result);
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t faceCount = mAdj->mNbFaces;
    cache.Prepare(faceCount);
    const Nerin::AdjTriangle& start = mAdj->mFaces[face];
    const uint32_t oldest[3] = {start.VRef[0], start.VRef[2], start.VRef[1]};
    const uint32_t middle[3] = {start.VRef[1], start.VRef[0], start.VRef[2]};
    uint32_t length[3] = {0, 0, 0};
    uint32_t firstLength[3] = {0, 0, 0};

    for (int j = 0; j < 3; ++j)
    {
        uint32_t* strip = cache.strips[j].data();
        uint32_t* faces = cache.faces[j].data();
        std::fill(cache.strips[j].begin(), cache.strips[j].end(), kNoNeighbour);
        std::fill(cache.faces[j].begin(), cache.faces[j].end(), kNoNeighbour);
        bool* tags = reinterpret_cast<bool*>(cache.tags.data());
        std::memcpy(tags, mTags, faceCount);

        const uint32_t first = TrackStrip(face, oldest[j], middle[j], strip, faces, tags, false);
        firstLength[j] = first;
        std::reverse(strip, strip + first);
        if (first >= 4)
            std::reverse(faces, faces + (first - 2));
        const uint32_t second = TrackStrip(face, strip[first - 3], strip[first - 2], strip + first - 3, faces + first - 3, tags, true);
        length[j] = first + second - 3;
    }

    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (length[j] > length[best])
            best = j;

    const uint32_t nbFaces = length[best] - 2;
    const uint32_t* bestFaces = cache.faces[best].data();
    for (uint32_t i = 0; i < nbFaces; ++i)
        mTags[bestFaces[i]] = true;

    uint32_t* strip = cache.strips[best].data();
    uint32_t stripLength = length[best];
    if (firstLength[best] & 1)
    {
        if (stripLength == 3 || stripLength == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + stripLength);
            if ((stripLength - firstLength[best]) & 1)
            {
                for (uint32_t i = stripLength; i > 0; --i)
                    strip[i] = strip[i - 1];
                ++stripLength;
            }
        }
    }
    for (uint32_t i = 0; i < stripLength; ++i)
        mStripRuns->StoreU32(strip[i]);
    mStripLengths->StoreU32(stripLength);
    return nbFaces;
}

uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, bool* tags, bool reverse)
{
    uint32_t length = 2;
    strip[0] = oldest;
    strip[1] = middle;
    uint32_t faceIndex = 0;
    for (;;)
    {
        const Nerin::AdjTriangle& current = mAdj->mFaces[face];
        const uint32_t newest = current.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[faceIndex++] = face;
        tags[face] = true;

        const uint8_t edge = current.FindEdge(middle, newest);
        const uint32_t link = edge < 3 ? current.ATri[edge] : kNoNeighbour;
        reverse = !reverse;
        if (link == kNoNeighbour)
            break;
        const uint32_t candidate = link & 0x3FFFFFFFu;
        if (tags[candidate] || mAdj->mFaces[candidate].FindEdgeDirectional(middle, newest, reverse) == 255)
            break;
        oldest = middle;
        middle = newest;
        face = candidate;
    }
    return length;
}

bool Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    mSingleStrip = NERIN_NEW(CustomArray, kMemGeometryTemp)(4096);
    mTotalLength = 0;
    const uint32_t* run = result.StripRuns;
    for (uint32_t k = 0; k < result.NbStrips; ++k)
    {
        uint32_t length = result.StripLengths[k];
        if (k != 0)
        {
            const uint32_t lastOfPrevious = run[-1];
            mSingleStrip->StoreU32(lastOfPrevious);
            mSingleStrip->StoreU32(run[0]);
            mTotalLength += 2;
            if (mTotalLength & 1)
            {
                if (run[0] != run[1])
                {
                    mSingleStrip->StoreU32(run[0]);
                    mTotalLength++;
                }
                else
                {
                    // Dropping the repeated first index flips the winding back instead.
                    result.StripLengths[k]--;
                    length--;
                    run++;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            mSingleStrip->StoreU32(run[i]);
        mTotalLength += length;
        run += length;
    }
    result.NbStrips = 1;
    result.StripRuns = static_cast<uint32_t*>(mSingleStrip->Collapse());
    result.StripLengths = &mTotalLength;
    return true;
}
