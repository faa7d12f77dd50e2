#pragma once
// Edge adjacency of a triangle list. Each face keeps its three vertex indices in input order and, per
// edge (0: V0-V1, 1: V0-V2, 2: V1-V2), the neighbouring face in the low 30 bits of its link and the
// shared edge's number within that neighbour in the top 2 bits; 0xFFFFFFFF means no neighbour. An edge
// shared by three or more faces makes the build fail.

#include <cstdint>

namespace Nerin
{
struct AdjTriangle
{
    uint32_t VRef[3];
    uint32_t ATri[3];

    // 0, 1 or 2 for the undirected edge {a, b}; 255 when the face has no such edge.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // The directed edge a -> b (b -> a when reverse) in winding order: V0->V1 is 0, V2->V0 is 1,
    // V1->V2 is 2; 255 otherwise.
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const;
    // The vertex not on edge {a, b}, or 0xFFFFFFFF.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
};

struct AdjEdge
{
    uint32_t Ref0;  // smaller vertex index
    uint32_t Ref1;  // larger vertex index
    uint32_t FaceNb;
};

class Adjacencies
{
public:
    Adjacencies();
    ~Adjacencies();
    Adjacencies(const Adjacencies&) = delete;
    Adjacencies& operator=(const Adjacencies&) = delete;

    // Builds the database from 16-bit indices when given, else from the 32-bit ones.
    bool Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount);
    bool AddTriangle(uint32_t ref0, uint32_t ref1, uint32_t ref2);
    bool CreateDatabase();
    bool UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t ref0, uint32_t ref1);

    uint32_t mNbEdges;
    uint32_t mCurrentNbFaces;
    AdjEdge* mEdges;
    uint32_t mNbFaces;
    AdjTriangle* mFaces;
};
} // namespace Nerin
