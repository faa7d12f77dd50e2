#include "External/Tristripper/Adjacency.h"

#include "External/Tristripper/RadixSorter.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace Nerin
{
uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    if ((VRef[0] == a && VRef[1] == b) || (VRef[0] == b && VRef[1] == a))
        return 0;
    if ((VRef[0] == a && VRef[2] == b) || (VRef[0] == b && VRef[2] == a))
        return 1;
    if ((VRef[1] == a && VRef[2] == b) || (VRef[1] == b && VRef[2] == a))
        return 2;
    return 255;
}

uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const
{
    if (reverse)
    {
        const uint32_t t = a;
        a = b;
        b = t;
    }
    if (VRef[0] == a && VRef[1] == b)
        return 0;
    if (VRef[2] == a && VRef[0] == b)
        return 1;
    if (VRef[1] == a && VRef[2] == b)
        return 2;
    return 255;
}

uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
        case 0: return VRef[2];
        case 1: return VRef[1];
        case 2: return VRef[0];
        default: return 0xFFFFFFFFu;
    }
}

Adjacencies::Adjacencies() : mNbEdges(0), mCurrentNbFaces(0), mEdges(nullptr), mNbFaces(0), mFaces(nullptr) {}

Adjacencies::~Adjacencies()
{
    if (mEdges != nullptr)
        NERIN_FREE(kMemGeometryTemp, mEdges);
    if (mFaces != nullptr)
        NERIN_FREE(kMemGeometryTemp, mFaces);
}

bool Adjacencies::Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount)
{
    if ((indices16 == nullptr && indices32 == nullptr) || faceCount == 0 || faceCount >= (1u << 30))
        return false;
    mNbFaces = faceCount;
    mFaces = static_cast<AdjTriangle*>(NERIN_MALLOC_NULL(kMemGeometryTemp, sizeof(AdjTriangle) * faceCount));
    mEdges = static_cast<AdjEdge*>(NERIN_MALLOC_NULL(kMemGeometryTemp, sizeof(AdjEdge) * faceCount * 3));
    if (mFaces == nullptr || mEdges == nullptr)
        return false;
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const uint32_t r0 = indices16 ? indices16[i * 3 + 0] : indices32[i * 3 + 0];
        const uint32_t r1 = indices16 ? indices16[i * 3 + 1] : indices32[i * 3 + 1];
        const uint32_t r2 = indices16 ? indices16[i * 3 + 2] : indices32[i * 3 + 2];
        AddTriangle(r0, r1, r2);
    }
    return CreateDatabase();
}

bool Adjacencies::AddTriangle(uint32_t ref0, uint32_t ref1, uint32_t ref2)
{
    AdjTriangle& face = mFaces[mCurrentNbFaces];
    face.VRef[0] = ref0;
    face.VRef[1] = ref1;
    face.VRef[2] = ref2;
    face.ATri[0] = face.ATri[1] = face.ATri[2] = 0xFFFFFFFFu;
    const uint32_t pairs[3][2] = {{ref0, ref1}, {ref0, ref2}, {ref1, ref2}};
    for (const auto& pair : pairs)
    {
        AdjEdge& edge = mEdges[mNbEdges++];
        edge.Ref0 = pair[0] < pair[1] ? pair[0] : pair[1];
        edge.Ref1 = pair[0] < pair[1] ? pair[1] : pair[0];
        edge.FaceNb = mCurrentNbFaces;
    }
    ++mCurrentNbFaces;
    return true;
}

bool Adjacencies::CreateDatabase()
{
    uint32_t* faceNb = static_cast<uint32_t*>(NERIN_MALLOC(kMemGeometryTemp, sizeof(uint32_t) * mNbEdges));
    uint32_t* vRefs0 = static_cast<uint32_t*>(NERIN_MALLOC(kMemGeometryTemp, sizeof(uint32_t) * mNbEdges));
    uint32_t* vRefs1 = static_cast<uint32_t*>(NERIN_MALLOC(kMemGeometryTemp, sizeof(uint32_t) * mNbEdges));
    for (uint32_t i = 0; i < mNbEdges; ++i)
    {
        faceNb[i] = mEdges[i].FaceNb;
        vRefs0[i] = mEdges[i].Ref0;
        vRefs1[i] = mEdges[i].Ref1;
    }
    bool ok = true;
    {
        RadixSorter sorter;
        const uint32_t* sorted = sorter.Sort(faceNb, mNbEdges, false).Sort(vRefs0, mNbEdges, false).Sort(vRefs1, mNbEdges, false).GetRanks();

        uint32_t last0 = vRefs0[sorted[0]];
        uint32_t last1 = vRefs1[sorted[0]];
        uint32_t count = 0;
        uint32_t tmpBuffer[3] = {0, 0, 0};
        for (uint32_t i = 0; i < mNbEdges && ok; ++i)
        {
            const uint32_t face = faceNb[sorted[i]];
            const uint32_t ref0 = vRefs0[sorted[i]];
            const uint32_t ref1 = vRefs1[sorted[i]];
            if (ref0 == last0 && ref1 == last1)
            {
                // An edge shared by a third face: the mesh is not manifold.
                if (count == 2)
                    ok = false;
                else
                    tmpBuffer[count++] = face;
            }
            else
            {
                if (count == 2)
                    ok = UpdateLink(tmpBuffer[0], tmpBuffer[1], last0, last1);
                count = 0;
                tmpBuffer[count++] = face;
                last0 = ref0;
                last1 = ref1;
            }
        }
        if (ok && count == 2)
            ok = UpdateLink(tmpBuffer[0], tmpBuffer[1], last0, last1);
    }
    NERIN_FREE(kMemGeometryTemp, faceNb);
    NERIN_FREE(kMemGeometryTemp, vRefs0);
    NERIN_FREE(kMemGeometryTemp, vRefs1);
    NERIN_FREE(kMemGeometryTemp, mEdges);
    mEdges = nullptr;
    return ok;
}

bool Adjacencies::UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t ref0, uint32_t ref1)
{
    AdjTriangle& a = mFaces[firstFace];
    AdjTriangle& b = mFaces[secondFace];
    const uint8_t edgeA = a.FindEdge(ref0, ref1);
    const uint8_t edgeB = b.FindEdge(ref0, ref1);
    if (edgeA == 255 || edgeB == 255)
        return false;
    a.ATri[edgeA] = secondFace | (uint32_t(edgeB) << 30);
    b.ATri[edgeB] = firstFace | (uint32_t(edgeA) << 30);
    return true;
}
} // namespace Nerin
