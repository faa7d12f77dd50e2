#pragma once
// dtProximityGrid: a hashed uniform grid over the x-z plane. The crowd clears it once per update and
// adds every agent and obstacle as the box it may sweep, one item per covered cell; queries return each
// id once. The item pool is fixed at init; a full pool silently drops the rest.

class dtProximityGrid
{
public:
    dtProximityGrid();
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    // Room for `poolSize` items (fewer than 65535), as many buckets rounded up to a power of two.
    bool init(int poolSize);
    void clear();
    void resetCellSize(float cellSizeX, float cellSizeZ);
    // Box: min x, min z, max x, max z.
    void addItem(unsigned short id, float minx, float minz, float maxx, float maxz);
    // The ids of the items in the cells the box covers, each once, at most maxIds.
    int queryItems(float minx, float minz, float maxx, float maxz, unsigned short* ids, int maxIds) const;

    int getItemCount() const { return m_poolHead; }
    int getItemCountAt(int x, int z) const;
    const int* getBounds() const { return m_bounds; }

private:
    struct Item
    {
        unsigned short id;
        unsigned short next;
        short x, z;
    };

    float m_invCellSizeX, m_invCellSizeZ;
    Item* m_pool;
    int m_poolHead;
    int m_poolSize;
    unsigned short* m_buckets;
    int m_bucketsSize;
    int m_bounds[4];
};

// An empty grid, or null when memory is exhausted; free with dtFreeProximityGrid (null is ignored).
dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);
