#include "Runtime/OcclusionKit/CellVisibilityBaker.h"

// Sections: boxes and rectangles; the hiding test of one cell and one target (planes across the gap,
// then halving); the cells of the view volumes; the block's bytes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/OcclusionKit/CellVisibilityData.h"

namespace
{
// ---- Boxes and rectangles -------------------------------------------------------------------------------

struct Box
{
    double lo[3], hi[3];

    double Extent(int axis) const { return hi[axis] - lo[axis]; }
    Box Grown(double by) const
    {
        Box b = *this;
        for (int axis = 0; axis < 3; ++axis)
        {
            b.lo[axis] -= by;
            b.hi[axis] += by;
        }
        return b;
    }
};

Box ToBox(const CellVisibilityBox& box)
{
    return {{box.minimum.x, box.minimum.y, box.minimum.z}, {box.maximum.x, box.maximum.y, box.maximum.z}};
}

// Closed boxes that share at least a point.
bool Touch(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.hi[axis] < b.lo[axis] || b.hi[axis] < a.lo[axis])
            return false;
    return true;
}

// Whether the box, shrunk by `margin` again, reaches into the inside of `solid` (deeper than rounding):
// from such points the solid's faces are seen from behind, which draws nothing.
bool Penetrates(const Box& grown, double margin, const Box& solid)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const double lo = std::max(grown.lo[axis] + margin, solid.lo[axis]), hi = std::min(grown.hi[axis] - margin, solid.hi[axis]);
        if (hi - lo <= 1e-5 * (1.0 + std::fabs(lo) + std::fabs(hi)))
            return false;
    }
    return true;
}

bool Inside(const Box& inner, const Box& outer)
{
    for (int axis = 0; axis < 3; ++axis)
        if (inner.lo[axis] < outer.lo[axis] || inner.hi[axis] > outer.hi[axis])
            return false;
    return true;
}

struct Rect
{
    double lo[2], hi[2];
};

// Pieces thinner than this, relative to their coordinates, are rounding left between occluders that meet.
bool IsThin(double lo, double hi)
{
    return hi - lo <= 1e-6 * (1.0 + std::fabs(lo) + std::fabs(hi));
}

const size_t kMaxPieces = 256;

// Takes `cut` out of every piece; false when the pieces would be too many to follow. `removed` tells
// whether the cut took anything.
bool Subtract(std::vector<Rect>& pieces, const Rect& cut, bool& removed, std::vector<Rect>& scratch)
{
    removed = false;
    scratch.clear();
    for (const Rect& piece : pieces)
    {
        if (piece.hi[0] <= cut.lo[0] || piece.lo[0] >= cut.hi[0] || piece.hi[1] <= cut.lo[1] || piece.lo[1] >= cut.hi[1])
        {
            scratch.push_back(piece);
            continue;
        }
        removed = true;
        Rect rest = piece;
        for (int axis = 0; axis < 2; ++axis)
        {
            if (rest.lo[axis] < cut.lo[axis])
            {
                Rect below = rest;
                below.hi[axis] = cut.lo[axis];
                if (!IsThin(below.lo[axis], below.hi[axis]))
                    scratch.push_back(below);
                rest.lo[axis] = cut.lo[axis];
            }
            if (rest.hi[axis] > cut.hi[axis])
            {
                Rect above = rest;
                above.lo[axis] = cut.hi[axis];
                if (!IsThin(above.lo[axis], above.hi[axis]))
                    scratch.push_back(above);
                rest.hi[axis] = cut.hi[axis];
            }
        }
    }
    if (scratch.size() > kMaxPieces)
        return false;
    pieces.swap(scratch);
    return true;
}

// ---- The hiding test ------------------------------------------------------------------------------------

// Gates that must all be closed; a condition is a list of them: hidden while every gate of one term is
// closed. No term: seen. One empty term: hidden whatever the gates.
typedef std::vector<uint32_t> Term;
typedef std::vector<Term> Condition;

const int kMaxHalvings = 5;
const size_t kMaxTerms = 8;
const size_t kMaxTermGates = 8;

bool IsAlwaysHidden(const Condition& condition)
{
    return condition.size() == 1 && condition[0].empty();
}

// Drops repeated terms and those another term implies (a superset of it), keeps at most kMaxTerms of
// the smallest: dropping a term only ever keeps a target seen.
void Prune(Condition& condition)
{
    if (condition.size() <= 1)
        return;
    std::sort(condition.begin(), condition.end(), [](const Term& a, const Term& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    Condition kept;
    for (Term& term : condition)
    {
        bool implied = false;
        for (const Term& smaller : kept)
            implied = implied || std::includes(term.begin(), term.end(), smaller.begin(), smaller.end());
        if (!implied)
            kept.push_back(std::move(term));
        if (kept.size() == kMaxTerms)
            break;
    }
    condition.swap(kept);
    if (!condition.empty() && condition[0].empty())
        condition.resize(1);
}

class Baker
{
public:
    Baker(const std::vector<Box>& occluders, const std::vector<Box>& gates, double margin) : m_Occluders(occluders), m_Gates(gates), m_Margin(margin)
    {
    }

    Condition Hidden(const Box& cell, const Box& target, int halvings)
    {
        Condition terms;
        bool anythingBetween = false;
        PlaneTerms(cell, target, terms, anythingBetween);
        if (IsAlwaysHidden(terms) || !anythingBetween || halvings == 0)
        {
            Prune(terms);
            return terms;
        }
        // Halve the box with the longest side along that side.
        bool splitCell = true;
        int axis = 0;
        double longest = -1.0;
        for (int a = 0; a < 3; ++a)
        {
            if (cell.Extent(a) > longest)
                longest = cell.Extent(a), axis = a, splitCell = true;
            if (target.Extent(a) > longest)
                longest = target.Extent(a), axis = a, splitCell = false;
        }
        const Box& split = splitCell ? cell : target;
        Box first = split, second = split;
        first.hi[axis] = second.lo[axis] = 0.5 * (split.lo[axis] + split.hi[axis]);
        Condition a = splitCell ? Hidden(first, target, halvings - 1) : Hidden(cell, first, halvings - 1);
        if (!a.empty())
        {
            Condition b = splitCell ? Hidden(second, target, halvings - 1) : Hidden(cell, second, halvings - 1);
            for (const Term& x : a)
                for (const Term& y : b)
                {
                    Term both;
                    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(both));
                    if (both.size() <= kMaxTermGates)
                        terms.push_back(both);
                }
        }
        Prune(terms);
        return terms;
    }

private:
    // The terms of the planes across the gap between the boxes, along each axis that separates them.
    void PlaneTerms(const Box& cell, const Box& target, Condition& terms, bool& anythingBetween)
    {
        Box shaft = cell;
        for (int axis = 0; axis < 3; ++axis)
        {
            shaft.lo[axis] = std::min(cell.lo[axis], target.lo[axis]);
            shaft.hi[axis] = std::max(cell.hi[axis], target.hi[axis]);
        }
        m_NearOccluders.clear();
        m_NearGates.clear();
        // What the cell reaches into hides nothing from it.
        for (size_t i = 0; i < m_Occluders.size(); ++i)
            if (Touch(m_Occluders[i], shaft) && !Penetrates(cell, m_Margin, m_Occluders[i]))
                m_NearOccluders.push_back(uint32_t(i));
        for (size_t i = 0; i < m_Gates.size(); ++i)
            if (Touch(m_Gates[i], shaft) && !Penetrates(cell, m_Margin, m_Gates[i]))
                m_NearGates.push_back(uint32_t(i));
        anythingBetween = !m_NearOccluders.empty() || !m_NearGates.empty();
        if (!anythingBetween)
            return;
        for (int axis = 0; axis < 3; ++axis)
        {
            const Box* a = nullptr;
            const Box* b = nullptr;
            if (cell.hi[axis] < target.lo[axis])
                a = &cell, b = &target;
            else if (target.hi[axis] < cell.lo[axis])
                a = &target, b = &cell;
            else
                continue;
            const double from = a->hi[axis], to = b->lo[axis];
            m_Planes.assign({from, to});
            auto addPlanes = [&](const std::vector<Box>& boxes, const std::vector<uint32_t>& near) {
                for (uint32_t i : near)
                    for (double p : {boxes[i].lo[axis], boxes[i].hi[axis]})
                        if (p > from && p < to)
                            m_Planes.push_back(p);
            };
            addPlanes(m_Occluders, m_NearOccluders);
            addPlanes(m_Gates, m_NearGates);
            std::sort(m_Planes.begin(), m_Planes.end());
            m_Planes.erase(std::unique(m_Planes.begin(), m_Planes.end()), m_Planes.end());
            for (double p : m_Planes)
            {
                PlaneTerm(*a, *b, axis, p, terms);
                if (IsAlwaysHidden(terms))
                    return;
            }
        }
    }

    // The segments from `a` to `b` (apart along `axis`, `a` below) cross the plane `axis` = p inside a
    // rectangle; what of it the occluders standing in the plane leave open, the gates there must close.
    void PlaneTerm(const Box& a, const Box& b, int axis, double p, Condition& terms)
    {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        double sMin = 1.0, sMax = 0.0;
        for (double from : {a.lo[axis], a.hi[axis]})
            for (double to : {b.lo[axis], b.hi[axis]})
            {
                const double s = std::clamp((p - from) / (to - from), 0.0, 1.0);
                sMin = std::min(sMin, s);
                sMax = std::max(sMax, s);
            }
        Rect crossing;
        const int others[2] = {u, v};
        for (int k = 0; k < 2; ++k)
        {
            const int o = others[k];
            crossing.lo[k] = std::min((1.0 - sMin) * a.lo[o] + sMin * b.lo[o], (1.0 - sMax) * a.lo[o] + sMax * b.lo[o]);
            crossing.hi[k] = std::max((1.0 - sMin) * a.hi[o] + sMin * b.hi[o], (1.0 - sMax) * a.hi[o] + sMax * b.hi[o]);
        }
        auto rectOf = [&](const Box& box) { return Rect{{box.lo[u], box.lo[v]}, {box.hi[u], box.hi[v]}}; };
        m_Pieces.assign(1, crossing);
        bool removed = false;
        for (uint32_t i : m_NearOccluders)
        {
            const Box& o = m_Occluders[i];
            if (o.lo[axis] <= p && p <= o.hi[axis] && !Subtract(m_Pieces, rectOf(o), removed, m_Scratch))
                return;
            if (m_Pieces.empty())
            {
                terms.assign(1, Term());
                return;
            }
        }
        Term closing;
        for (uint32_t i : m_NearGates)
        {
            const Box& g = m_Gates[i];
            if (g.lo[axis] <= p && p <= g.hi[axis])
            {
                if (!Subtract(m_Pieces, rectOf(g), removed, m_Scratch))
                    return;
                if (removed)
                    closing.push_back(i);
            }
            if (m_Pieces.empty())
            {
                if (closing.size() <= kMaxTermGates)
                    terms.push_back(closing);
                return;
            }
        }
    }

    const std::vector<Box>& m_Occluders;
    const std::vector<Box>& m_Gates;
    const double m_Margin;
    std::vector<uint32_t> m_NearOccluders, m_NearGates;
    std::vector<double> m_Planes;
    std::vector<Rect> m_Pieces, m_Scratch;
};

// ---- The cells of the view volumes ----------------------------------------------------------------------

struct Grid
{
    float minimum[3];
    float cellSize[3];
    uint32_t cells[3];
    uint32_t firstCell;

    Box Cell(uint32_t x, uint32_t y, uint32_t z) const
    {
        const uint32_t at[3] = {x, y, z};
        Box box;
        for (int axis = 0; axis < 3; ++axis)
        {
            box.lo[axis] = double(minimum[axis]) + double(cellSize[axis]) * at[axis];
            box.hi[axis] = double(minimum[axis]) + double(cellSize[axis]) * (at[axis] + 1);
        }
        return box;
    }
};

// Grids over the volumes with cells no longer than `size`; the cell count they need.
uint64_t MakeGrids(const std::vector<Box>& volumes, double size, std::vector<Grid>& grids)
{
    grids.clear();
    uint64_t total = 0;
    for (const Box& volume : volumes)
    {
        Grid grid;
        uint64_t count = 1;
        for (int axis = 0; axis < 3; ++axis)
        {
            const double extent = std::max(volume.Extent(axis), 0.01);
            const double n = std::max(1.0, std::ceil(extent / size - 1e-9));
            grid.cells[axis] = n > 65536.0 ? 65537u : uint32_t(n);
            grid.minimum[axis] = float(volume.lo[axis]);
            grid.cellSize[axis] = float(extent / n);
            count *= grid.cells[axis];
        }
        grid.firstCell = uint32_t(std::min<uint64_t>(total, UINT32_MAX));
        total += count;
        grids.push_back(grid);
    }
    return total;
}

// ---- The block's bytes ----------------------------------------------------------------------------------

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    PutWord(out, word);
}

bool CheckBoxes(const std::vector<CellVisibilityBox>& boxes, const char* what, std::vector<Box>& out, std::string& error)
{
    out.clear();
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const Box box = ToBox(boxes[i]);
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isfinite(box.lo[axis]) || !std::isfinite(box.hi[axis]) || std::fabs(box.lo[axis]) > 1e6 || std::fabs(box.hi[axis]) > 1e6 ||
                box.lo[axis] > box.hi[axis])
            {
                error = std::string(what) + " " + std::to_string(i) + " is not a box of finite corners within a million units";
                return false;
            }
        out.push_back(box);
    }
    return true;
}
} // namespace

bool BakeCellVisibility(const CellVisibilityBakeInput& input, std::vector<uint8_t>& outBytes, std::string& error, CellVisibilityBakeStats* stats)
{
    using namespace cellvis;
    outBytes.clear();
    std::vector<Box> objects, occluders, gates, volumes;
    if (!CheckBoxes(input.objects, "object", objects, error) || !CheckBoxes(input.occluders, "occluder", occluders, error) ||
        !CheckBoxes(input.gates, "gate", gates, error) || !CheckBoxes(input.viewVolumes, "view volume", volumes, error))
        return false;
    if (objects.size() > kMaxObjects || gates.size() > kMaxGates)
        return error = "a block holds at most " + std::to_string(kMaxObjects) + " objects and " + std::to_string(kMaxGates) + " gates", false;
    if (volumes.size() > kMaxAreas)
        return error = "a block holds at most " + std::to_string(kMaxAreas) + " view volumes", false;
    if (!(input.cellSize > 0.0F) || !std::isfinite(input.cellSize))
        return error = "the cell size must be a positive number", false;
    if (volumes.empty())
    {
        bool any = false;
        Box all{};
        for (const std::vector<Box>* list : {&objects, &occluders})
            for (const Box& box : *list)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    all.lo[axis] = any ? std::min(all.lo[axis], box.lo[axis]) : box.lo[axis];
                    all.hi[axis] = any ? std::max(all.hi[axis], box.hi[axis]) : box.hi[axis];
                }
                any = true;
            }
        if (!any)
            return error = "there is nothing to bake: no objects, occluders or view volumes", false;
        volumes.push_back(all);
    }

    // Grow the cells until the volumes fit the cell budget.
    const uint64_t maxCells = std::min<uint64_t>(std::max<uint64_t>(input.maxCells, volumes.size()), kMaxCells);
    std::vector<Grid> grids;
    double size = input.cellSize;
    while (MakeGrids(volumes, size, grids) > maxCells)
        size *= 1.25;
    const uint32_t cellCount = uint32_t(MakeGrids(volumes, size, grids));
    const uint32_t objectCount = uint32_t(objects.size());
    const uint32_t targetCount = objectCount + cellCount;
    const uint32_t wordsPerCell = (targetCount + 31) / 32;

    // A margin around both ends, so that grazing segments count as seen.
    const double margin = 1e-3;
    std::vector<Box> cellBoxes;
    for (const Grid& grid : grids)
        for (uint32_t z = 0; z < grid.cells[2]; ++z)
            for (uint32_t y = 0; y < grid.cells[1]; ++y)
                for (uint32_t x = 0; x < grid.cells[0]; ++x)
                    cellBoxes.push_back(grid.Cell(x, y, z));
    std::vector<Box> targets;
    for (const Box& object : objects)
        targets.push_back(object.Grown(margin));
    for (const Box& cell : cellBoxes)
        targets.push_back(cell.Grown(margin));

    // Cells bake apart, on all the processors: each worker has its own baker (its scratch lists) and writes
    // its cells' rows and conditions; they are joined in cell order, so the block is the same however many
    // workers ran.
    struct CellConditions
    {
        std::vector<uint32_t> targets;
        std::vector<Condition> conditions;
        uint64_t hiddenPairs = 0;
    };
    std::vector<uint32_t> visibility(size_t(cellCount) * wordsPerCell, 0u);
    std::vector<CellConditions> perCell(cellCount);
    auto bakeCells = [&](uint32_t first, uint32_t step) {
        Baker baker(occluders, gates, margin);
        for (uint32_t c = first; c < cellCount; c += step)
        {
            const Box cell = cellBoxes[c].Grown(margin);
            uint32_t* row = visibility.data() + size_t(c) * wordsPerCell;
            CellConditions& out = perCell[c];
            // A cell inside an occluder sees through its faces, which are drawn from outside only: it sees all.
            bool insideOccluder = false;
            for (const Box& occluder : occluders)
                insideOccluder = insideOccluder || Inside(cell, occluder);
            for (uint32_t t = 0; t < targetCount; ++t)
            {
                Condition condition = insideOccluder || Touch(cell, targets[t]) ? Condition() : baker.Hidden(cell, targets[t], kMaxHalvings);
                if (condition.empty())
                    row[t / 32] |= 1u << (t % 32);
                else if (IsAlwaysHidden(condition))
                    ++out.hiddenPairs;
                else
                {
                    out.targets.push_back(t);
                    out.conditions.push_back(std::move(condition));
                }
            }
        }
    };
    const uint32_t workers = std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1u, std::max(cellCount, 1u));
    {
        std::vector<std::jthread> threads;
        for (uint32_t w = 1; w < workers; ++w)
            threads.emplace_back(bakeCells, w, workers);
        bakeCells(0, workers);
    }

    std::vector<uint32_t> cellConditionals(1, 0u), conditionalTargets, conditionalTerms(1, 0u), termGates(1, 0u), gateRefs;
    CellVisibilityBakeStats counts;
    counts.cells = cellCount;
    for (const CellConditions& cell : perCell)
    {
        counts.hiddenPairs += cell.hiddenPairs;
        counts.conditionalPairs += cell.targets.size();
        for (size_t i = 0; i < cell.targets.size(); ++i)
        {
            conditionalTargets.push_back(cell.targets[i]);
            for (const Term& term : cell.conditions[i])
            {
                gateRefs.insert(gateRefs.end(), term.begin(), term.end());
                termGates.push_back(uint32_t(gateRefs.size()));
            }
            conditionalTerms.push_back(uint32_t(termGates.size() - 1));
        }
        cellConditionals.push_back(uint32_t(conditionalTargets.size()));
    }
    if (conditionalTargets.size() > kMaxListEntries || gateRefs.size() > kMaxListEntries || termGates.size() > kMaxListEntries)
        return error = "the gates' conditions are more than a block holds", false;

    PutWord(outBytes, 0);
    std::memcpy(outBytes.data(), kMagic, 4);
    for (uint32_t word : {kVersion, 0u, objectCount, uint32_t(gates.size()), uint32_t(grids.size()), cellCount,
                          uint32_t(conditionalTargets.size()), uint32_t(termGates.size() - 1), uint32_t(gateRefs.size())})
        PutWord(outBytes, word);
    for (uint32_t i = 0; i < objectCount; ++i)
        PutWord(outBytes, i);
    for (uint32_t i = 0; i < gates.size(); ++i)
        PutWord(outBytes, objectCount + i);
    for (const Grid& grid : grids)
    {
        for (float value : grid.minimum)
            PutFloat(outBytes, value);
        for (float value : grid.cellSize)
            PutFloat(outBytes, value);
        for (uint32_t n : grid.cells)
            PutWord(outBytes, n);
        PutWord(outBytes, grid.firstCell);
    }
    for (const std::vector<uint32_t>* list : {&visibility, &cellConditionals, &conditionalTargets, &conditionalTerms, &termGates, &gateRefs})
        for (uint32_t word : *list)
            PutWord(outBytes, word);
    const uint32_t byteCount = uint32_t(outBytes.size());
    for (int i = 0; i < 4; ++i)
        outBytes[8 + i] = uint8_t(byteCount >> (8 * i));
    if (stats != nullptr)
        *stats = counts;
    return true;
}
