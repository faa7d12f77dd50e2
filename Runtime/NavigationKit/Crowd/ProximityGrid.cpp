#include "Runtime/NavigationKit/Crowd/ProximityGrid.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"

namespace
{
inline int GridHashCell(int x, int z, int mask)
{
    return (int)(((unsigned int)x * 73856093u ^ (unsigned int)z * 19349663u) & (unsigned int)mask);
}
} // namespace

dtProximityGrid* dtAllocProximityGrid()
{
    void* mem = dtAlloc((int)sizeof(dtProximityGrid), DT_ALLOC_PERM);
    return mem ? new (mem) dtProximityGrid : nullptr;
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}

dtProximityGrid::dtProximityGrid()
    : m_invCellSizeX(1.0f), m_invCellSizeZ(1.0f), m_pool(nullptr), m_poolHead(0), m_poolSize(0), m_buckets(nullptr), m_bucketsSize(0)
{
    m_bounds[0] = m_bounds[1] = 0xffff;
    m_bounds[2] = m_bounds[3] = -0xffff;
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_buckets);
    dtFree(m_pool);
}

bool dtProximityGrid::init(int poolSize)
{
    if (poolSize <= 0 || poolSize >= 0xffff)
        return false;
    dtFree(m_buckets);
    dtFree(m_pool);
    m_buckets = nullptr;
    m_pool = nullptr;
    m_bucketsSize = (int)dtNextPow2((unsigned int)poolSize);
    m_buckets = (unsigned short*)dtAlloc((int)sizeof(unsigned short) * m_bucketsSize, DT_ALLOC_PERM);
    m_pool = (Item*)dtAlloc((int)sizeof(Item) * poolSize, DT_ALLOC_PERM);
    if (m_buckets == nullptr || m_pool == nullptr)
    {
        m_poolSize = 0;
        return false;
    }
    m_poolSize = poolSize;
    clear();
    m_invCellSizeX = m_invCellSizeZ = 1.0f;
    return true;
}

void dtProximityGrid::clear()
{
    if (m_buckets)
        std::memset(m_buckets, 0xff, sizeof(unsigned short) * m_bucketsSize);
    m_poolHead = 0;
    m_bounds[0] = 0xffff;
    m_bounds[1] = 0xffff;
    m_bounds[2] = -0xffff;
    m_bounds[3] = -0xffff;
}

void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeZ)
{
    clear();
    m_invCellSizeX = 1.0f / cellSizeX;
    m_invCellSizeZ = 1.0f / cellSizeZ;
}

void dtProximityGrid::addItem(unsigned short id, float minx, float minz, float maxx, float maxz)
{
    const int x0 = (int)std::floor(minx * m_invCellSizeX);
    const int z0 = (int)std::floor(minz * m_invCellSizeZ);
    const int x1 = (int)std::floor(maxx * m_invCellSizeX);
    const int z1 = (int)std::floor(maxz * m_invCellSizeZ);
    m_bounds[0] = x0 < m_bounds[0] ? x0 : m_bounds[0];
    m_bounds[1] = z0 < m_bounds[1] ? z0 : m_bounds[1];
    m_bounds[2] = x1 > m_bounds[2] ? x1 : m_bounds[2];
    m_bounds[3] = z1 > m_bounds[3] ? z1 : m_bounds[3];
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_poolHead >= m_poolSize)
                return;
            const int h = GridHashCell(x, z, m_bucketsSize - 1);
            const unsigned short idx = (unsigned short)m_poolHead++;
            Item& item = m_pool[idx];
            item.x = (short)x;
            item.z = (short)z;
            item.id = id;
            item.next = m_buckets[h];
            m_buckets[h] = idx;
        }
    }
}

int dtProximityGrid::queryItems(float minx, float minz, float maxx, float maxz, unsigned short* ids, int maxIds) const
{
    int x0 = (int)std::floor(minx * m_invCellSizeX);
    int z0 = (int)std::floor(minz * m_invCellSizeZ);
    int x1 = (int)std::floor(maxx * m_invCellSizeX);
    int z1 = (int)std::floor(maxz * m_invCellSizeZ);
    x0 = x0 > m_bounds[0] ? x0 : m_bounds[0];
    z0 = z0 > m_bounds[1] ? z0 : m_bounds[1];
    x1 = x1 < m_bounds[2] ? x1 : m_bounds[2];
    z1 = z1 < m_bounds[3] ? z1 : m_bounds[3];
    int n = 0;
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            const int h = GridHashCell(x, z, m_bucketsSize - 1);
            for (unsigned short idx = m_buckets[h]; idx != 0xffff; idx = m_pool[idx].next)
            {
                const Item& item = m_pool[idx];
                if ((int)item.x != x || (int)item.z != z)
                    continue;
                bool seen = false;
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                if (n >= maxIds)
                    return n;
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
    }
    return n;
}

int dtProximityGrid::getItemCountAt(int x, int z) const
{
    int n = 0;
    const int h = GridHashCell(x, z, m_bucketsSize - 1);
    for (unsigned short idx = m_buckets[h]; idx != 0xffff; idx = m_pool[idx].next)
        if ((int)m_pool[idx].x == x && (int)m_pool[idx].z == z)
            n++;
    return n;
}
