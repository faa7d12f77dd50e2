#pragma once
// The terrain renderer as the heightmap's neighbour reads see it: the terrain data it draws and the
// renderers of the terrains beside it (-X left, +Z top, +X right, -Z bottom), each may be null. The
// renderer does not own its neighbours or its terrain data. Main thread only.

class TerrainData;

class TerrainRenderer
{
public:
    explicit TerrainRenderer(TerrainData* terrainData) : m_TerrainData(terrainData) {}

    TerrainData* GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(TerrainData* terrainData) { m_TerrainData = terrainData; }
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
    {
        m_LeftNeighbor = left;
        m_TopNeighbor = top;
        m_RightNeighbor = right;
        m_BottomNeighbor = bottom;
    }
    TerrainRenderer* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainRenderer* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainRenderer* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainRenderer* GetBottomNeighbor() const { return m_BottomNeighbor; }

private:
    TerrainData* m_TerrainData;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
};
