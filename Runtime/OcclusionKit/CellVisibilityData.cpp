#include "Runtime/OcclusionKit/CellVisibilityData.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float WordToFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

bool Refuse(std::string& whyRefused, const std::string& reason)
{
    whyRefused = reason;
    return false;
}

CellVisibilityData* RefuseBlock(std::string& whyRefused, const std::string& reason)
{
    whyRefused = reason;
    return nullptr;
}

// A start array of count + 1 entries: from 0, never decreasing, ending at `end`.
bool CheckStarts(const CellVisibilityWords& words, size_t at, uint32_t count, uint32_t end, const char* what, std::string& whyRefused)
{
    if (words[at] != 0)
        return Refuse(whyRefused, std::string("the starts of ") + what + " do not begin at 0");
    for (uint32_t i = 0; i < count; ++i)
        if (words[at + i + 1] < words[at + i])
            return Refuse(whyRefused, std::string("the starts of ") + what + " decrease at entry " + std::to_string(i + 1));
    if (words[at + count] != end)
        return Refuse(whyRefused, std::string("the starts of ") + what + " end at " + std::to_string(words[at + count]) + ", not at " +
                                      std::to_string(end));
    return true;
}
} // namespace

CellVisibilityData* CellVisibilityData::Load(const void* bytes, size_t byteCount, std::string& whyRefused)
{
    using namespace cellvis;
    whyRefused.clear();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (p == nullptr || byteCount == 0)
        return nullptr;
    if (byteCount < kHeaderWords * 4)
        return RefuseBlock(whyRefused, std::to_string(byteCount) + " bytes are too few for a header");
    if (std::memcmp(p, kMagic, 4) != 0)
        return RefuseBlock(whyRefused, "it does not start with \"NCVB\"");
    if (ReadWord(p + 4) != kVersion)
        return RefuseBlock(whyRefused, "its version is " + std::to_string(ReadWord(p + 4)) + ", not 1");
    if (ReadWord(p + 8) != byteCount)
        return RefuseBlock(whyRefused, "it says it holds " + std::to_string(ReadWord(p + 8)) + " bytes but holds " + std::to_string(byteCount));
    if (byteCount % 4 != 0)
        return RefuseBlock(whyRefused, "its byte count is not a multiple of 4");

    const uint32_t objects = ReadWord(p + 12), gates = ReadWord(p + 16), areas = ReadWord(p + 20), cells = ReadWord(p + 24);
    const uint32_t conditionals = ReadWord(p + 28), terms = ReadWord(p + 32), references = ReadWord(p + 36);
    struct Limit
    {
        const char* what;
        uint32_t value, limit;
    };
    const Limit limits[] = {{"objects", objects, kMaxObjects},         {"gates", gates, kMaxGates},
                            {"areas", areas, kMaxAreas},               {"cells", cells, kMaxCells},
                            {"conditionals", conditionals, kMaxListEntries}, {"terms", terms, kMaxListEntries},
                            {"gate references", references, kMaxListEntries}};
    for (const Limit& limit : limits)
        if (limit.value > limit.limit)
            return RefuseBlock(whyRefused, std::to_string(limit.value) + " " + limit.what + " are more than the " + std::to_string(limit.limit) +
                                          " allowed");
    if (areas == 0 || cells == 0)
        return RefuseBlock(whyRefused, "it has no cells");

    const uint64_t wordsPerCell = (uint64_t(objects) + cells + 31) / 32;
    const uint64_t expectedWords = uint64_t(kHeaderWords) + objects + gates + uint64_t(areas) * kAreaWords + uint64_t(cells) * wordsPerCell +
                                   (uint64_t(cells) + 1) + conditionals + (uint64_t(conditionals) + 1) + (uint64_t(terms) + 1) + references;
    if (expectedWords * 4 != byteCount)
        return RefuseBlock(whyRefused, "its counts need " + std::to_string(expectedWords * 4) + " bytes but it holds " + std::to_string(byteCount));

    CellVisibilityData* data = NERIN_NEW(CellVisibilityData, kMemPVS)();
    CellVisibilityWords& words = data->m_Words;
    words.resize(byteCount / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = ReadWord(p + i * 4);

    data->m_ObjectCount = objects;
    data->m_GateCount = gates;
    data->m_CellCount = cells;
    data->m_WordsPerCell = uint32_t(wordsPerCell);
    size_t at = kHeaderWords;
    data->m_ObjectIDs = at;
    at += objects;
    data->m_GateIDs = at;
    at += gates;
    const size_t areaWords = at;
    at += size_t(areas) * kAreaWords;
    data->m_Visibility = at;
    at += size_t(cells) * wordsPerCell;
    data->m_CellConditionals = at;
    at += size_t(cells) + 1;
    data->m_ConditionalTargets = at;
    at += conditionals;
    data->m_ConditionalTerms = at;
    at += size_t(conditionals) + 1;
    data->m_TermGates = at;
    at += size_t(terms) + 1;
    data->m_GateRefs = at;

    bool valid = true;
    uint32_t nextCell = 0;
    data->m_Areas.resize(areas);
    for (uint32_t a = 0; valid && a < areas; ++a)
    {
        const uint32_t* w = words.data() + areaWords + size_t(a) * kAreaWords;
        Area& area = data->m_Areas[a];
        area.minimum = Vector3f(WordToFloat(w[0]), WordToFloat(w[1]), WordToFloat(w[2]));
        area.cellSize = Vector3f(WordToFloat(w[3]), WordToFloat(w[4]), WordToFloat(w[5]));
        uint64_t areaCells = 1;
        for (int axis = 0; axis < 3; ++axis)
        {
            area.cells[axis] = w[6 + axis];
            const float minimum = area.minimum[axis], size = area.cellSize[axis];
            // Finite corners within a range where cell indices stay exact in floats.
            if (!std::isfinite(minimum) || std::fabs(minimum) > 1e7F || !std::isfinite(size) || !(size > 1e-4F) || size > 1e6F)
                valid = Refuse(whyRefused, "area " + std::to_string(a) + " has a corner or cell size that is not a usable number");
            areaCells *= area.cells[axis];
        }
        area.firstCell = w[9];
        if (valid && (areaCells == 0 || area.firstCell != nextCell || areaCells > cells - nextCell))
            valid = Refuse(whyRefused, "the cells of area " + std::to_string(a) + " do not follow those before it within the block's " +
                                           std::to_string(cells) + " cells");
        nextCell += uint32_t(areaCells);
    }
    if (valid && nextCell != cells)
        valid = Refuse(whyRefused, "its areas hold " + std::to_string(nextCell) + " cells, not " + std::to_string(cells));

    // Bits past the last target are clear, so that ORing rows never makes up a target.
    const uint32_t targets = objects + cells;
    if (valid && targets % 32 != 0)
    {
        const uint32_t unused = ~((1u << (targets % 32)) - 1u);
        for (uint32_t c = 0; valid && c < cells; ++c)
            if (data->CellWords(c)[wordsPerCell - 1] & unused)
                valid = Refuse(whyRefused, "cell " + std::to_string(c) + " sees targets past the last one");
    }
    valid = valid && CheckStarts(words, data->m_CellConditionals, cells, conditionals, "the cells' conditionals", whyRefused) &&
            CheckStarts(words, data->m_ConditionalTerms, conditionals, terms, "the conditionals' terms", whyRefused) &&
            CheckStarts(words, data->m_TermGates, terms, references, "the terms' gates", whyRefused);
    for (uint32_t k = 0; valid && k < conditionals; ++k)
        if (data->ConditionalTarget(k) >= targets)
            valid = Refuse(whyRefused, "conditional " + std::to_string(k) + " names target " + std::to_string(data->ConditionalTarget(k)) +
                                           " of " + std::to_string(targets));
    for (uint32_t r = 0; valid && r < references; ++r)
        if (data->GateAt(r) >= gates)
            valid = Refuse(whyRefused, "a term names gate " + std::to_string(data->GateAt(r)) + " of " + std::to_string(gates));
    if (!valid)
    {
        NERIN_DELETE(data, kMemPVS);
        return nullptr;
    }
    return data;
}
