#pragma once
// The player's baked occlusion block: a level's view volumes cut into cells, and for each cell what can be
// seen from anywhere inside it. Targets are the baked objects (0 .. objects - 1, user ID i in the block's
// order) followed by the cells themselves (objects + c), so that a box that is not a baked object can be
// tested by the cells it overlaps. For each cell a bit per target says "seen whatever the gates"; a
// target that only some portal gate states hide has a conditional entry instead: a list of terms, each a
// set of gates, and the target is hidden while every gate of some term is closed.
//
// Layout, every value 32 bits little-endian, nothing padded:
//   "NCVB", version 1, byte count of the whole block,
//   object count O, gate count G, area count A, cell count C, conditional count K, term count T,
//   gate reference count R,
//   O object user IDs, G gate user IDs,
//   A areas: minimum corner x y z, cell size x y z (floats), cells along x y z, first cell,
//   C x W visibility words (W = ceil((O + C) / 32); bit t of a cell's words: target t is seen),
//   C + 1 starts of each cell's conditionals, K conditional targets, K + 1 starts of each conditional's
//   terms, T + 1 starts of each term's gates, R gate indices.
// Cells of area a are numbered firstCell + x + nx * (y + ny * z); the areas' cells follow each other.
// Every start array begins at 0, never decreases and ends at its list's count. Load checks all of it
// (and limits below that keep every run bounded) and refuses a block that breaks any rule, naming the
// rule; a loaded block is never read out of its bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"

namespace cellvis
{
const char kMagic[4] = {'N', 'C', 'V', 'B'};
const uint32_t kVersion = 1;
const uint32_t kHeaderWords = 10;
const uint32_t kAreaWords = 10;
// Limits of a block the kit loads.
const uint32_t kMaxObjects = 1u << 20;
const uint32_t kMaxGates = 1u << 16;
const uint32_t kMaxAreas = 256;
// The cells' bits of a query fit its visibility region (kOcclusionRegionBytes).
const uint32_t kMaxCells = 1u << 16;
const uint32_t kMaxListEntries = 1u << 24;

struct Area
{
    Vector3f minimum;
    Vector3f cellSize;
    uint32_t cells[3];
    uint32_t firstCell;

    Vector3f Maximum() const
    {
        return Vector3f(minimum.x + cellSize.x * float(cells[0]), minimum.y + cellSize.y * float(cells[1]),
                        minimum.z + cellSize.z * float(cells[2]));
    }
};
} // namespace cellvis

typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemPVSId>> CellVisibilityWords;
typedef std::vector<cellvis::Area, stl_allocator<cellvis::Area, kMemPVSId>> CellVisibilityAreas;

// A loaded block: its memory image (a copy of the bytes) and views into it.
class CellVisibilityData : public OcclusionData
{
public:
    // Null, with the broken rule in `whyRefused`, unless the bytes are a valid block.
    static CellVisibilityData* Load(const void* bytes, size_t byteCount, std::string& whyRefused);

    size_t GetSize() const override { return m_Words.size() * 4; }
    const void* GetImage() const override { return m_Words.data(); }
    int GetObjectCount() const override { return int(m_ObjectCount); }
    int32_t GetObjectUserID(int index) const override { return int32_t(m_Words[m_ObjectIDs + size_t(index)]); }
    int GetGateCount() const override { return int(m_GateCount); }
    int32_t GetGateUserID(int index) const override { return int32_t(m_Words[m_GateIDs + size_t(index)]); }

    uint32_t GetCellCount() const { return m_CellCount; }
    uint32_t GetTargetCount() const { return m_ObjectCount + m_CellCount; }
    uint32_t GetWordsPerCell() const { return m_WordsPerCell; }
    const CellVisibilityAreas& GetAreas() const { return m_Areas; }
    const uint32_t* CellWords(uint32_t cell) const { return m_Words.data() + m_Visibility + size_t(cell) * m_WordsPerCell; }
    // Conditionals of a cell: [ConditionalStart(c), ConditionalStart(c + 1)).
    uint32_t ConditionalStart(uint32_t cell) const { return m_Words[m_CellConditionals + cell]; }
    uint32_t ConditionalTarget(uint32_t k) const { return m_Words[m_ConditionalTargets + k]; }
    uint32_t TermStart(uint32_t k) const { return m_Words[m_ConditionalTerms + k]; }
    uint32_t GateStart(uint32_t term) const { return m_Words[m_TermGates + term]; }
    uint32_t GateAt(uint32_t reference) const { return m_Words[m_GateRefs + reference]; }

private:
    CellVisibilityData() = default;

    CellVisibilityWords m_Words;
    CellVisibilityAreas m_Areas;
    uint32_t m_ObjectCount = 0, m_GateCount = 0, m_CellCount = 0, m_WordsPerCell = 0;
    // Word offsets of the sections.
    size_t m_ObjectIDs = 0, m_GateIDs = 0, m_Visibility = 0, m_CellConditionals = 0, m_ConditionalTargets = 0, m_ConditionalTerms = 0,
           m_TermGates = 0, m_GateRefs = 0;
};
