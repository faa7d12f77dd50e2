#pragma once
// Light probes of a scene description ("lightprobes" blocks, LightProbesDescription.cpp): the probes'
// positions and lighting, and the tetrahedral mesh over them that the player interpolates the lighting
// in, made here as a light-probe baker makes it: inner cells are the tetrahedra of a Delaunay
// tetrahedralisation of the probes, outer cells extrude each face of its convex hull along rays from the
// probes' centroid through the face's corners.

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Math/Vector3.h"

struct SceneLightProbeDescription
{
    int line = 0;
    Vector3f position;
    LightProbeCoefficients coefficients;
};

struct SceneLightProbeSetDescription
{
    std::string name;
    std::vector<SceneLightProbeDescription> probes;
};

// The description's probe sets, in order.
struct SceneLightProbeSetsDescription
{
    std::vector<SceneLightProbeSetDescription> sets;
};

// The cells and hull rays of the mesh over the positions, as the player reads them (LightProbes.h):
// inner cells first, each with the inverse of its edge matrix, then one outer cell per hull face with the
// coefficients of its position equation; neighbours across every face. False, with the reason (naming
// probes by their description lines, `lines`), for fewer than four positions, positions all in one plane,
// or two positions that are (nearly) one.
bool MakeLightProbeMesh(const std::vector<Vector3f>& positions, const std::vector<int>& lines, std::vector<Tetrahedron>& cells,
                        std::vector<Vector3f>& hullRays, std::string& error);
