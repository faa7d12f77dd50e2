#pragma once
// Shared helpers of the navigation query tests: a baked fixture with its mesh and query object, polygon
// names the python oracle understands, and the oracle run itself.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

struct NavMeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter
{
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct NavQueryFixture
{
    std::string description;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query;
};

// Bakes and loads `description` with a query object of `maxNodes` nodes; mesh and query null on failure.
NavQueryFixture MakeQueryFixture(const std::string& description, int maxNodes = 2048);
// A grid description from the oracle: w x h tiles of k x k squares, a fraction of them with flags 2.
std::string HoledGridDescription(int w, int h, int k, int seed, float holes, int offMeshPerTile);

// "x,y,layer:index" of a polygon.
std::string PolyName(const dtNavMesh& mesh, dtPolyRef ref);
// Every polygon of the mesh (ground polygons only when `groundOnly`).
std::vector<dtPolyRef> AllPolys(const dtNavMesh& mesh, bool groundOnly);
// A random point inside a ground polygon (its y the polygon's first corner's).
void RandomPointIn(const dtNavMesh& mesh, dtPolyRef ref, std::mt19937& rng, float* pos);

// `v` with 9 significant digits.
std::string NavNum(float v);

// Runs the oracle over answer lines; every line must be answered "ok" or "skip"; returns the ok count.
int CheckWithOracle(const std::string& description, const std::vector<std::string>& answers);

// The corridor of the whole-path request: init, one update of `budget` iterations at a time until done,
// finalize into maxPath entries.
dtStatus FindPath(dtNavMeshQuery& query, dtPolyRef start, dtPolyRef end, const float* startPos, const float* endPos,
                  const dtQueryFilter& filter, std::vector<dtPolyRef>& path, int maxPath = 256, int budget = 65535);
