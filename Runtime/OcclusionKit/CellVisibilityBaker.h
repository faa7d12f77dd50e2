#pragma once
// Bakes a cell visibility block (CellVisibilityData.h) from a level's boxes: the baked objects (their
// world bounds), the occluders (solid, opaque, axis-aligned boxes: walls, floors), the portal gates (boxes
// that are solid while their gate is closed) and the view volumes cameras stay in.
//
// A target is hidden from a cell only when every segment from a point of the cell to a point of the
// target provably passes through an occluder: some plane across the gap between them in which the
// segments' crossing points all lie inside the occluders standing in that plane (the occluders of one
// plane fuse, so a wall built of pieces hides as one; a doorway leaves the gap open), or, failing that,
// both halves of the cell or of the target are hidden, down to a few halvings. Closed gates count as
// occluders, and what they help hide becomes conditional on them. Both boxes grow by a small margin
// first, so that a segment grazing an edge counts as seen. What is left undecided is seen: the bake
// never hides what a camera in the cell can see, though it may keep what it cannot. Deterministic: the
// same input gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct CellVisibilityBox
{
    Vector3f minimum;
    Vector3f maximum;
};

struct CellVisibilityBakeInput
{
    // Object i gets user ID i.
    std::vector<CellVisibilityBox> objects;
    std::vector<CellVisibilityBox> occluders;
    // Gate i gets user ID objects.size() + i.
    std::vector<CellVisibilityBox> gates;
    // Where cameras may be; none: the box around the objects and occluders.
    std::vector<CellVisibilityBox> viewVolumes;
    // Edge of a cell in world units; grown when the volumes would need more than maxCells cells.
    float cellSize = 2.0F;
    uint32_t maxCells = 4096;
};

struct CellVisibilityBakeStats
{
    uint32_t cells = 0;
    // Cell and target pairs found hidden whatever the gates, and those hidden while some gates close.
    uint64_t hiddenPairs = 0;
    uint64_t conditionalPairs = 0;
};

// The block's bytes, or false with what is wrong with the input (a box that is not finite or is inside
// out, more objects, gates or cells than a block holds).
bool BakeCellVisibility(const CellVisibilityBakeInput& input, std::vector<uint8_t>& outBytes, std::string& error,
                        CellVisibilityBakeStats* stats = nullptr);
