#include "Runtime/Camera/Lighting/LightProbes.h"

#include <cmath>
#include <cstring>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(LightProbes, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
INSTANTIATE_TEMPLATE_TRANSFER(LightProbes)

namespace
{
    // The real root of t³ + a t² + b t + c that Cardano's formula gives, in double precision.
    float SolveProbeCubic(float a, float b, float c)
    {
        const double u = a / 3.0;
        const double p = b / 3.0 - u * u;
        const double q = c / 2.0 + u * u * u - u * b / 2.0;
        const double d = q * q + p * p * p;
        if (d >= 0.0)
        {
            const double s = std::sqrt(d) - q;
            const double r = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
            return float(r - p / r - u);
        }
        const double cc = std::sqrt(-p * p * p);
        const double theta = std::acos(-q / cc);
        const double k = std::pow(cc, 1.0 / 3.0);
        return float((k - p / k) * std::cos(theta / 3.0) - u);
    }
}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    std::string problem;
    if (!ValidateData(problem))
    {
        ErrorStringObject(Format("Light probes '%s' are damaged (%s); they light nothing.", GetName(), problem.c_str()), this);
        m_Data.tetrahedra.clear();
    }
}

void LightProbes::SetData(const LightProbeData& data)
{
    m_Data = data;
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

bool LightProbes::ValidateData(std::string& problem) const
{
    if (m_Data.tetrahedra.empty())
        return true;
    const size_t probes = m_Data.positions.size();
    if (m_Data.coefficients.size() != probes)
    {
        problem = Format("%d coefficient sets for %d probes", int(m_Data.coefficients.size()), int(probes));
        return false;
    }
    if (m_Data.hullRays.size() != probes)
    {
        problem = Format("%d hull rays for %d probes", int(m_Data.hullRays.size()), int(probes));
        return false;
    }
    for (size_t i = 0; i < m_Data.tetrahedra.size(); ++i)
    {
        const Tetrahedron& cell = m_Data.tetrahedra[i];
        const int corners = cell.indices[3] < 0 ? 3 : 4;
        for (int k = 0; k < corners; ++k)
            if (cell.indices[k] < 0 || size_t(cell.indices[k]) >= probes)
            {
                problem = Format("cell %d names probe %d of %d", int(i), cell.indices[k], int(probes));
                return false;
            }
    }
    return true;
}

void LightProbes::SetCoefficients(const float* values, int count)
{
    const int probes = GetProbeCount();
    if (values == nullptr || count != probes * 27)
    {
        ErrorStringObject(Format("Number of coefficient sets (%i) has to be equal to current light probe count (%i).", count / 27, probes), this);
        return;
    }
    m_Data.coefficients.resize(size_t(probes));
    for (int i = 0; i < probes; ++i)
        std::memcpy(m_Data.coefficients[size_t(i)].sh, values + 27 * i, sizeof(float) * 27);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, int* lastCell, float out[27], int& cell, Vector4f& weights,
    float& t) const
{
    std::fill(out, out + 27, 0.0F);
    const int cellCount = GetCellCount();
    if (cellCount == 0)
    {
        cell = -1;
        weights = Vector4f(0, 0, 0, 0);
        return;
    }
    if ((cell < 0 || cell >= cellCount) && lastCell != nullptr)
        cell = *lastCell;
    int steps = 0;
    if (!GetLightProbeInterpolationWeights(m_Data, position, cell, weights, t, steps))
        return;
    if (lastCell != nullptr)
        *lastCell = cell;
    InterpolateLightProbeCoefficients(m_Data.coefficients, m_Data.tetrahedra[size_t(cell)], weights, out);
}

bool GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& position, int& cell, Vector4f& weights,
    float& t, int& steps)
{
    const int cellCount = int(data.tetrahedra.size());
    if (cell < 0 || cell >= cellCount)
        cell = 0;
    for (steps = 0; steps < cellCount; ++steps)
    {
        const Tetrahedron& tet = data.tetrahedra[size_t(cell)];
        GetBarycentricCoordinates(data.positions, data.hullRays, position, tet, weights, t);
        if (weights.x >= 0.0F && weights.y >= 0.0F && weights.z >= 0.0F && weights.w >= 0.0F)
            return true;
        int next;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            next = tet.neighbors[0];
        else if (weights.y < weights.z && weights.y < weights.w)
            next = tet.neighbors[1];
        else if (weights.z < weights.w)
            next = tet.neighbors[2];
        else
            next = tet.neighbors[3];
        if (next < 0 || next >= cellCount)
            break;
        cell = next;
    }
    // Left the mesh or ran out of steps: no cell, so the caller adds nothing.
    cell = -1;
    return false;
}

void GetBarycentricCoordinates(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays, const Vector3f& p,
    const Tetrahedron& cell, Vector4f& weights, float& t)
{
    if (cell.indices[3] < 0)
    {
        GetBarycentricCoordinatesForOuterCell(positions, hullRays, p, cell, weights, t);
        return;
    }
    const Vector3f d = p - positions[size_t(cell.indices[3])];
    const Matrix3x4f& m = cell.matrix;
    weights.x = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    weights.y = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    weights.z = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
    weights.w = 1.0F - weights.x - weights.y - weights.z;
}

void GetBarycentricCoordinatesForOuterCell(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& hullRays,
    const Vector3f& p, const Tetrahedron& cell, Vector4f& weights, float& t)
{
    const Vector3f& p0 = positions[size_t(cell.indices[0])];
    const Vector3f& p1 = positions[size_t(cell.indices[1])];
    const Vector3f& p2 = positions[size_t(cell.indices[2])];
    const float side = Dot(p - p0, Cross(p2 - p0, p1 - p0));
    t = side;
    if (side < 0.0F)
    {
        weights = Vector4f(0, 0, 0, -1);
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    const float a = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float b = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float c = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    float root;
    if (cell.indices[3] == -1)
        root = SolveProbeCubic(a, b, c);
    else
    {
        const float discriminant = b * b - 4.0F * a * c;
        if (std::fabs(a) >= 1e-5F && discriminant >= 0.0F)
            root = (std::sqrt(discriminant) - b) * (0.5F / a);
        else if (std::fabs(a) < 1e-5F && std::fabs(b) > 1e-5F)
            root = -c / b;
        else
        {
            // No root: the position cannot be placed, the cell contributes nothing.
            weights = Vector4f(0, 0, 0, 0);
            return;
        }
    }
    t = root;
    const Vector3f v0 = p0 + hullRays[size_t(cell.indices[0])] * root;
    const Vector3f v1 = p1 + hullRays[size_t(cell.indices[1])] * root;
    const Vector3f v2 = p2 + hullRays[size_t(cell.indices[2])] * root;
    const Vector3f n = Cross(v1 - v0, v2 - v0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Project onto the two axes other than the normal's largest (ties prefer dropping x, then y).
    int u, v;
    if (ax >= ay && ax >= az)
        u = 1, v = 2;
    else if (ay >= az)
        u = 0, v = 2;
    else
        u = 0, v = 1;
    const float pu = (&p.x)[u] - (&v2.x)[u], pv = (&p.x)[v] - (&v2.x)[v];
    const float e0u = (&v0.x)[u] - (&v2.x)[u], e0v = (&v0.x)[v] - (&v2.x)[v];
    const float e1u = (&v1.x)[u] - (&v2.x)[u], e1v = (&v1.x)[v] - (&v2.x)[v];
    const float det = e0u * e1v - e1u * e0v;
    if (det == 0.0F)
    {
        weights = Vector4f(0, 0, 0, 0);
        return;
    }
    weights.x = (pu * e1v - e1u * pv) / det;
    weights.y = (e0u * pv - pu * e0v) / det;
    weights.z = 1.0F - weights.x - weights.y;
    weights.w = 0.0F;
}

void InterpolateLightProbeCoefficients(const std::vector<LightProbeCoefficients>& coefficients, const Tetrahedron& cell,
    const Vector4f& weights, float out[27])
{
    const int corners = cell.indices[3] < 0 ? 3 : 4;
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    for (int i = 0; i < corners; ++i)
    {
        const float* sh = coefficients[size_t(cell.indices[i])].sh;
        for (int k = 0; k < 27; ++k)
            out[k] += w[i] * sh[k];
    }
}
