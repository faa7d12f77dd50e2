#pragma once
// LightProbes (class 197): a level's baked light probes. A cloud of probe positions, each with the
// lighting at that point as nine SH coefficients per colour channel (index 3j + ch, the basis order of
// AddLightToSH), and a tetrahedral mesh over them through which the lighting at any position is
// interpolated. Inner cells are tetrahedra of four probes; outer cells cover the space outside the hull,
// each a hull triangle extruded along per-probe hull rays. A position is located by walking from cell to
// neighbouring cell, starting where the caller (a renderer) was found last time, so objects that move
// little cost one or a few weight evaluations. Data from files is checked once when it is loaded: a mesh
// whose indices leave the probes, or probes without one coefficient set and one hull ray each, is logged
// and keeps no cells. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// A 3 × 4 matrix stored column by column; serialized row by row.
struct Matrix3x4f
{
    float m_Data[12] = {};
    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightProbeCoefficients
{
    float sh[27] = {};
    // Stored under this type name.
    static const char* GetTypeString() { return "LightmapData"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Tetrahedron
{
    // Inner cell: four probes. Outer cell: indices[0..2] the hull triangle, indices[3] negative (-1: the
    // position equation is a cubic, other negative values: a quadratic).
    int32_t indices[4] = {};
    // The cell across the face opposite corner i; for outer cells neighbors[3] is the inner cell behind.
    int32_t neighbors[4] = {};
    // Inner cell: maps (position − probe indices[3]) to the first three weights. Outer cell: the
    // coefficients of the position equation.
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    std::vector<Vector3f> positions;
    std::vector<LightProbeCoefficients> coefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;
};

class LightProbes : public NamedObject
{
    NERIN_DECLARE_OBJECT(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE(LightProbes)
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~LightProbes() override {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Adds the interpolated coefficients at the position to nothing (out is zeroed first). A cell
    // outside the mesh starts from *lastCell when given; the cell found is stored back there.
    void GetInterpolatedLightProbe(const Vector3f& position, int* lastCell, float out[27], int& cell, Vector4f& weights, float& t) const;
    // Replaces every coefficient; `count` must be probe count × 27, else logged and nothing changes.
    void SetCoefficients(const float* values, int count);

    int GetProbeCount() const { return int(m_Data.positions.size()); }
    int GetCellCount() const { return int(m_Data.tetrahedra.size()); }
    const LightProbeData& GetData() const { return m_Data; }
    // Replaces the data as a load does, including its check.
    void SetData(const LightProbeData& data);

private:
    bool ValidateData(std::string& problem) const;
    LightProbeData m_Data;
};

// The mesh walk from `cell` (0 when outside the mesh). False, with cell −1, when it leaves the mesh or
// runs out of steps.
bool GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& cell, Vector4f& weights,
    float& t, int& steps);
void GetBarycentricCoordinates(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
    const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t);
void GetBarycentricCoordinatesForOuterCell(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
    const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t);
void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients, const Tetrahedron& cell,
    const Vector4f& weights, float out[27]);

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {{"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}

template<class TransferFunction>
void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[27] = {"sh[0]", "sh[1]", "sh[2]", "sh[3]", "sh[4]", "sh[5]", "sh[6]", "sh[7]", "sh[8]",
        "sh[9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
        "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < 27; ++i)
        transfer.Transfer(sh[i], kNames[i]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    transfer.Transfer(matrix, "matrix");
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Data.positions, "bakedPositions", TransferMetaFlags(1));
    transfer.Transfer(m_Data.coefficients, "bakedCoefficients");
    transfer.Transfer(m_Data.tetrahedra, "tetrahedra", TransferMetaFlags(1));
    transfer.Transfer(m_Data.hullRays, "hullRays", TransferMetaFlags(1));
}

void RegisterClass_LightProbes();
