#include "Tools/SerializedFileWriter/Rendering/LightProbesDescription.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
// The most probes one set takes: the mesh is built in time that grows with the square of their count.
const size_t kMaxProbes = 4096;
// sh[0] of a colour that lights a surface facing any way alike: the shader's constant term is
// 0.28209478 sh[0].
const float kUniformLight = 3.5449077F;

using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point Scaled(const Point& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
Point Added(const Point& a, const Point& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
// Six times the signed volume of (a, b, c, d): positive when d is on the side of (a, b, c) that (b - a) x
// (c - a) points to.
double Orient(const Point& a, const Point& b, const Point& c, const Point& d)
{
    return Dot(Sub(d, a), Cross(Sub(b, a), Sub(c, a)));
}

using Corners = std::array<int, 4>;
using FaceKey = std::array<int, 3>;

// The face of the cell opposite corner `skip`, its corners in ascending order.
FaceKey FaceOf(const Corners& v, int skip)
{
    FaceKey key{};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != skip)
            key[size_t(n++)] = v[size_t(i)];
    std::sort(key.begin(), key.end());
    return key;
}

// Cells with positive orientation and the cells on each of their faces (one or two).
class CellSet
{
public:
    struct Cell
    {
        Corners v{};
        bool alive = true;
    };

    explicit CellSet(const std::vector<Point>& points) : m_Points(points) {}

    int Add(const Corners& v)
    {
        const int id = int(m_Cells.size());
        m_Cells.push_back({v, true});
        for (int i = 0; i < 4; ++i)
        {
            std::array<int, 2>& holders = Holders(FaceOf(v, i));
            (holders[0] < 0 ? holders[0] : holders[1]) = id;
        }
        return id;
    }
    void Remove(int id)
    {
        Cell& cell = m_Cells[size_t(id)];
        cell.alive = false;
        for (int i = 0; i < 4; ++i)
        {
            std::array<int, 2>& holders = Holders(FaceOf(cell.v, i));
            for (int& holder : holders)
                if (holder == id)
                    holder = -1;
        }
    }
    // The other cell on the face of `id` opposite corner i; -1 when there is none.
    int Across(int id, int i)
    {
        const std::array<int, 2>& holders = Holders(FaceOf(m_Cells[size_t(id)].v, i));
        return holders[0] == id ? holders[1] : holders[0];
    }
    const std::vector<Cell>& Cells() const { return m_Cells; }
    double OrientOf(const Corners& v) const
    {
        return Orient(m_Points[size_t(v[0])], m_Points[size_t(v[1])], m_Points[size_t(v[2])], m_Points[size_t(v[3])]);
    }

private:
    std::array<int, 2>& Holders(const FaceKey& key)
    {
        auto found = m_Faces.find(key);
        if (found == m_Faces.end())
            found = m_Faces.emplace(key, std::array<int, 2>{-1, -1}).first;
        return found->second;
    }

    const std::vector<Point>& m_Points;
    std::vector<Cell> m_Cells;
    std::map<FaceKey, std::array<int, 2>> m_Faces;
};

// A Delaunay tetrahedralisation by insertion (Bowyer and Watson): each probe removes the cells whose
// circumsphere holds it strictly, and the cavity's faces are joined to it. A face the probe lies in the
// plane of (probes on a grid) would give a flat cell, so the cell behind it joins the cavity first. The
// probes start inside one cell whose corners are far outside them.
class Tetrahedralisation
{
public:
    Tetrahedralisation(const std::vector<Point>& probes, double scale) : m_Points(probes), m_Cells(m_Points), m_Scale(scale)
    {
        Point centre{0, 0, 0};
        for (const Point& p : probes)
            centre = Added(centre, Scaled(p, 1.0 / double(probes.size())));
        const double far = 100.0 * scale;
        m_ProbeCount = int(probes.size());
        for (const Point& corner : {Point{1, 1, 1}, Point{1, -1, -1}, Point{-1, 1, -1}, Point{-1, -1, 1}})
            m_Points.push_back(Added(centre, Scaled(corner, far)));
        Corners first{m_ProbeCount, m_ProbeCount + 1, m_ProbeCount + 2, m_ProbeCount + 3};
        if (m_Cells.OrientOf(first) < 0)
            std::swap(first[2], first[3]);
        AddCell(first);
    }

    bool Insert(int probe)
    {
        const Point& p = m_Points[size_t(probe)];
        const double flat = 1e-10 * m_Scale * m_Scale * m_Scale;
        const int seed = FindCellHolding(probe, flat);
        if (seed < 0)
            return false;
        std::vector<int> cavity{seed};
        std::vector<char> inCavity(m_Cells.Cells().size(), 0);
        inCavity[size_t(seed)] = 1;
        for (size_t k = 0; k < cavity.size(); ++k)
            for (int i = 0; i < 4; ++i)
            {
                const int next = m_Cells.Across(cavity[k], i);
                if (next >= 0 && !inCavity[size_t(next)] && InSphere(next, p))
                {
                    inCavity[size_t(next)] = 1;
                    cavity.push_back(next);
                }
            }
        // Every face of the cavity must see the probe strictly inside: else the cell behind joins.
        std::vector<std::pair<int, int>> boundary;
        for (bool grown = true; grown;)
        {
            grown = false;
            boundary.clear();
            for (size_t k = 0; k < cavity.size() && !grown; ++k)
                for (int i = 0; i < 4 && !grown; ++i)
                {
                    const int next = m_Cells.Across(cavity[k], i);
                    if (next >= 0 && inCavity[size_t(next)])
                        continue;
                    Corners v = m_Cells.Cells()[size_t(cavity[k])].v;
                    v[size_t(i)] = probe;
                    if (m_Cells.OrientOf(v) > flat)
                    {
                        boundary.emplace_back(cavity[k], i);
                        continue;
                    }
                    if (next < 0)
                        return false;
                    inCavity[size_t(next)] = 1;
                    cavity.push_back(next);
                    grown = true;
                }
        }
        for (int id : cavity)
            m_Cells.Remove(id);
        for (const auto& [id, i] : boundary)
        {
            Corners v = m_Cells.Cells()[size_t(id)].v;
            v[size_t(i)] = probe;
            AddCell(v);
        }
        return true;
    }

    // The cells whose corners are all probes.
    std::vector<Corners> ProbeCells() const
    {
        std::vector<Corners> cells;
        for (const CellSet::Cell& cell : m_Cells.Cells())
            if (cell.alive && *std::max_element(cell.v.begin(), cell.v.end()) < m_ProbeCount)
                cells.push_back(cell.v);
        return cells;
    }

private:
    // The side of the face opposite corner i that the probe is on: below -flat it is beyond that face.
    double SideOf(int id, int i, int probe) const
    {
        Corners v = m_Cells.Cells()[size_t(id)].v;
        v[size_t(i)] = probe;
        return m_Cells.OrientOf(v);
    }
    // A cell holding the probe (inside or on its boundary): a walk from the cell made last across the face
    // the probe is beyond, which ends in a Delaunay mesh; every live cell in turn should it not.
    int FindCellHolding(int probe, double flat)
    {
        const int count = int(m_Cells.Cells().size());
        int id = m_LastCell;
        for (int step = 0; step < count && id >= 0; ++step)
        {
            int beyond = -1;
            for (int i = 0; i < 4 && beyond < 0; ++i)
                if (SideOf(id, i, probe) < -flat)
                    beyond = i;
            if (beyond < 0)
                return id;
            id = m_Cells.Across(id, beyond);
        }
        for (id = 0; id < count; ++id)
        {
            if (!m_Cells.Cells()[size_t(id)].alive)
                continue;
            bool inside = true;
            for (int i = 0; i < 4 && inside; ++i)
                inside = SideOf(id, i, probe) >= -flat;
            if (inside)
                return id;
        }
        return -1;
    }

    void AddCell(const Corners& v)
    {
        const int id = m_Cells.Add(v);
        m_LastCell = id;
        // The circumsphere, from the first corner: c - a = (|u|² (v × w) + |v|² (w × u) + |w|² (u × v)) / (2 u · (v × w)).
        const Point& a = m_Points[size_t(v[0])];
        const Point u = Sub(m_Points[size_t(v[1])], a), s = Sub(m_Points[size_t(v[2])], a), w = Sub(m_Points[size_t(v[3])], a);
        const double denominator = 2.0 * Dot(u, Cross(s, w));
        const Point offset = Scaled(Added(Added(Scaled(Cross(s, w), Dot(u, u)), Scaled(Cross(w, u), Dot(s, s))), Scaled(Cross(u, s), Dot(w, w))),
                                    1.0 / denominator);
        if (size_t(id) >= m_Spheres.size())
            m_Spheres.resize(size_t(id) + 1);
        m_Spheres[size_t(id)] = {Added(a, offset), Dot(offset, offset)};
    }
    // Strictly inside: a probe on the sphere (probes on a grid are on many) leaves the cell.
    bool InSphere(int id, const Point& p) const
    {
        const Sphere& sphere = m_Spheres[size_t(id)];
        const Point d = Sub(p, sphere.centre);
        return Dot(d, d) < sphere.radius2 * (1.0 - 1e-9);
    }

    struct Sphere
    {
        Point centre{};
        double radius2 = 0;
    };
    std::vector<Point> m_Points;
    CellSet m_Cells;
    std::vector<Sphere> m_Spheres;
    double m_Scale;
    int m_ProbeCount = 0;
    int m_LastCell = 0;
};

// The hull faces of the cells: corners ordered so that (p1 - p0) x (p2 - p0) points into the mesh, with
// the cell behind.
struct HullFace
{
    std::array<int, 3> v{};
    int cell = 0;
};

std::vector<HullFace> FindHullFaces(const std::vector<Corners>& cells, const std::vector<Point>& points)
{
    std::map<FaceKey, std::vector<std::pair<int, int>>> faces;
    for (int c = 0; c < int(cells.size()); ++c)
        for (int i = 0; i < 4; ++i)
            faces[FaceOf(cells[size_t(c)], i)].emplace_back(c, i);
    std::vector<HullFace> hull;
    for (const auto& [key, holders] : faces)
    {
        if (holders.size() != 1)
            continue;
        const auto [c, i] = holders[0];
        HullFace face{{key[0], key[1], key[2]}, c};
        const Point& inner = points[size_t(cells[size_t(c)][size_t(i)])];
        if (Orient(points[size_t(face.v[0])], points[size_t(face.v[1])], points[size_t(face.v[2])], inner) < 0)
            std::swap(face.v[1], face.v[2]);
        hull.push_back(face);
    }
    return hull;
}

// Fills the dents the far corners may leave in the hull of nearly flat sides: where two hull faces meet at
// an edge that bends inwards, the cell of their four corners joins the mesh.
bool FillHullDents(std::vector<Corners>& cells, const std::vector<Point>& points, double scale)
{
    const double flat = 1e-10 * scale * scale * scale;
    for (size_t round = 0; round <= 4 * cells.size() + 16; ++round)
    {
        const std::vector<HullFace> hull = FindHullFaces(cells, points);
        std::map<std::pair<int, int>, std::vector<size_t>> edges;
        for (size_t f = 0; f < hull.size(); ++f)
            for (int e = 0; e < 3; ++e)
            {
                const int a = hull[f].v[size_t(e)], b = hull[f].v[size_t((e + 1) % 3)];
                edges[{std::min(a, b), std::max(a, b)}].push_back(f);
            }
        bool filled = false;
        for (const auto& [edge, faces] : edges)
        {
            if (faces.size() != 2)
                return false;
            const HullFace& first = hull[faces[0]];
            const HullFace& second = hull[faces[1]];
            int apex = -1;
            for (int corner : second.v)
                if (corner != edge.first && corner != edge.second)
                    apex = corner;
            const double side = Orient(points[size_t(first.v[0])], points[size_t(first.v[1])], points[size_t(first.v[2])], points[size_t(apex)]);
            // The first face's inside is where the orientation is positive: an apex outside it is a dent.
            if (side < -flat)
            {
                cells.push_back({first.v[0], first.v[2], first.v[1], apex});
                filled = true;
                break;
            }
        }
        if (!filled)
            return true;
    }
    return false;
}

void SetRow(Matrix3x4f& matrix, int row, const Point& normal, double offset, double scale)
{
    for (int column = 0; column < 3; ++column)
        matrix.Get(row, column) = float(normal[size_t(column)] * scale);
    matrix.Get(row, 3) = float(offset * scale);
}
} // namespace

bool MakeLightProbeMesh(const std::vector<Vector3f>& positions, const std::vector<int>& lines, std::vector<Tetrahedron>& cells,
                        std::vector<Vector3f>& hullRays, std::string& error)
{
    auto lineOf = [&lines](size_t probe) { return probe < lines.size() ? lines[probe] : 0; };
    cells.clear();
    hullRays.assign(positions.size(), Vector3f(0, 0, 0));
    if (positions.size() < 4)
        return error = "light probes need at least four probes, not all in one plane", false;
    if (positions.size() > kMaxProbes)
        return error = Format("a set of light probes holds at most %d probes", int(kMaxProbes)), false;
    std::vector<Point> points;
    Point low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (const Vector3f& position : positions)
    {
        points.push_back({position.x, position.y, position.z});
        for (size_t k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], points.back()[k]);
            high[k] = std::max(high[k], points.back()[k]);
        }
    }
    const double scale = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 1e-30});
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
        {
            const Point d = Sub(points[i], points[j]);
            if (Dot(d, d) <= 1e-12 * scale * scale)
                return error = Format("the probes of lines %d and %d are at one position", lineOf(i), lineOf(j)), false;
        }

    Tetrahedralisation mesh(points, scale);
    for (int i = 0; i < int(points.size()); ++i)
        if (!mesh.Insert(i))
            return error = Format("the probe of line %d could not be joined into the mesh", lineOf(size_t(i))), false;
    std::vector<Corners> inner = mesh.ProbeCells();
    if (inner.empty())
        return error = "light probes need at least four probes, not all in one plane", false;
    if (!FillHullDents(inner, points, scale))
        return error = "the hull of the probes could not be closed", false;
    std::vector<char> used(points.size(), 0);
    for (const Corners& cell : inner)
        for (int corner : cell)
            used[size_t(corner)] = 1;
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            return error = Format("the probe of line %d could not be joined into the mesh", lineOf(i)), false;

    // Inner cells: the first three weights are the inverse of the edges to corner 3 applied to p - p3.
    std::map<FaceKey, std::vector<int>> holders;
    for (int c = 0; c < int(inner.size()); ++c)
        for (int i = 0; i < 4; ++i)
            holders[FaceOf(inner[size_t(c)], i)].push_back(c);
    for (const Corners& v : inner)
    {
        Tetrahedron cell;
        const Point& p3 = points[size_t(v[3])];
        const Point e0 = Sub(points[size_t(v[0])], p3), e1 = Sub(points[size_t(v[1])], p3), e2 = Sub(points[size_t(v[2])], p3);
        const double determinant = Dot(e0, Cross(e1, e2));
        // The rows of the inverse of the matrix with columns e0, e1, e2.
        const Point rows[3] = {Cross(e1, e2), Cross(e2, e0), Cross(e0, e1)};
        for (int row = 0; row < 3; ++row)
            SetRow(cell.matrix, row, rows[row], 0.0, 1.0 / determinant);
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = v[size_t(i)];
        cells.push_back(cell);
    }

    const std::vector<HullFace> hull = FindHullFaces(inner, points);
    const int firstOuter = int(inner.size());
    std::map<FaceKey, int> outerOf;
    for (size_t f = 0; f < hull.size(); ++f)
    {
        FaceKey key{hull[f].v[0], hull[f].v[1], hull[f].v[2]};
        std::sort(key.begin(), key.end());
        outerOf[key] = firstOuter + int(f);
    }
    for (int c = 0; c < firstOuter; ++c)
        for (int i = 0; i < 4; ++i)
        {
            const FaceKey key = FaceOf(inner[size_t(c)], i);
            const std::vector<int>& onFace = holders[key];
            cells[size_t(c)].neighbors[i] = onFace.size() == 2 ? (onFace[0] == c ? onFace[1] : onFace[0]) : outerOf[key];
        }

    // Hull rays: from the probes' centroid, which is inside their hull, through each hull probe. The hull
    // faces then split the space outside the hull into the cones from the centroid through them, and the
    // triangle of a face extruded along its rays spans its cone at every step, sweeping from the face
    // outwards: every position outside the hull is on one such triangle, at a positive step.
    Point centroid{0, 0, 0};
    for (const Point& p : points)
        centroid = Added(centroid, Scaled(p, 1.0 / double(points.size())));
    std::vector<char> onHull(points.size(), 0);
    for (const HullFace& face : hull)
        for (int corner : face.v)
            onHull[size_t(corner)] = 1;
    std::vector<Point> rays(points.size(), Point{0, 0, 0});
    for (size_t i = 0; i < rays.size(); ++i)
    {
        if (onHull[i])
        {
            const Point out = Sub(points[i], centroid);
            rays[i] = Scaled(out, 1.0 / std::sqrt(Dot(out, out)));
        }
        hullRays[i] = Vector3f(float(rays[i][0]), float(rays[i][1]), float(rays[i][2]));
    }

    // Outer cells: p lies in the plane of the triangle p_i + t r_i where
    //   f(t) = (q - t r0) · (n0 + t n1 + t² n2) = 0,  q = p - p0,
    //   n0 = a × b, n1 = a × db + da × b, n2 = da × db  (a = p1 - p0, b = p2 - p0, da = r1 - r0, db = r2 - r0),
    // so f(t) = c3 t³ + c2 t² + c1 t + c0 with c0 = n0 · q, c1 = n1 · q - r0 · n0, c2 = n2 · q - r0 · n1 and
    // c3 = -r0 · n2, each affine in p. The rows hold the monic cubic's coefficients, or (rays all but in
    // one plane) the quadratic's scaled to a linear term near 1.
    std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
    for (size_t f = 0; f < hull.size(); ++f)
        for (int e = 0; e < 3; ++e)
        {
            const int a = hull[f].v[size_t(e)], b = hull[f].v[size_t((e + 1) % 3)];
            edgeFaces[{std::min(a, b), std::max(a, b)}].push_back(int(f));
        }
    for (size_t f = 0; f < hull.size(); ++f)
    {
        const HullFace& face = hull[f];
        const Point& p0 = points[size_t(face.v[0])];
        const Point &r0 = rays[size_t(face.v[0])], &r1 = rays[size_t(face.v[1])], &r2 = rays[size_t(face.v[2])];
        const Point a = Sub(points[size_t(face.v[1])], p0), b = Sub(points[size_t(face.v[2])], p0);
        const Point da = Sub(r1, r0), db = Sub(r2, r0);
        const Point n0 = Cross(a, b), n1 = Added(Cross(a, db), Cross(da, b)), n2 = Cross(da, db);
        const double c3 = -Dot(r0, n2);
        const double linear = -Dot(r0, n0);
        Tetrahedron cell;
        const bool cubic = std::fabs(c3) > 1e-3;
        const double scaleBy = cubic ? 1.0 / c3 : 1.0 / std::fabs(linear);
        // Rows: the t² coefficient, the t coefficient, the constant.
        SetRow(cell.matrix, 0, n2, -Dot(n2, p0) - Dot(r0, n1), scaleBy);
        SetRow(cell.matrix, 1, n1, -Dot(n1, p0) - Dot(r0, n0), scaleBy);
        SetRow(cell.matrix, 2, n0, -Dot(n0, p0), scaleBy);
        cell.indices[0] = face.v[0];
        cell.indices[1] = face.v[1];
        cell.indices[2] = face.v[2];
        cell.indices[3] = cubic ? -1 : -2;
        for (int i = 0; i < 3; ++i)
        {
            const int x = face.v[size_t((i + 1) % 3)], y = face.v[size_t((i + 2) % 3)];
            const std::vector<int>& sharing = edgeFaces[{std::min(x, y), std::max(x, y)}];
            const int other = sharing[0] == int(f) ? sharing[1] : sharing[0];
            cell.neighbors[i] = firstOuter + other;
        }
        cell.neighbors[3] = face.cell;
        cells.push_back(cell);
    }
    return true;
}

namespace
{
bool ParseLightProbesBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName("lightprobes", line.rest, reason))
        return false;
    context.assets.Part<SceneLightProbeSetsDescription>().sets.emplace_back().name = line.rest;
    context.OpenBlock("lightprobes");
    return true;
}

bool ParseProbeLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneLightProbeSetDescription& set = context.assets.Part<SceneLightProbeSetsDescription>().sets.back();
    SceneLightProbeDescription probe;
    probe.line = line.number;
    std::vector<std::string> words;
    for (std::string word; line.words >> word;)
        words.push_back(word);
    auto number = [&](size_t at, float& out) { return at < words.size() && ParseDescriptionNumber(words[at], out); };
    if (!number(0, probe.position.x) || !number(1, probe.position.y) || !number(2, probe.position.z))
        return reason = "probe needs a position of three finite numbers", false;
    if (words.size() == 6)
    {
        for (size_t ch = 0; ch < 3; ++ch)
        {
            float colour = 0;
            if (!number(3 + ch, colour))
                return reason = "a probe's colour is three finite numbers", false;
            probe.coefficients.sh[ch] = colour * kUniformLight;
        }
    }
    else if (words.size() > 3 && words[3] == "sh")
    {
        if (words.size() != 4 + 27)
            return reason = "a probe's sh is 27 finite numbers", false;
        for (size_t k = 0; k < 27; ++k)
            if (!number(4 + k, probe.coefficients.sh[k]))
                return reason = "a probe's sh is 27 finite numbers", false;
    }
    else if (words.size() != 3)
        return reason = "probe takes a position, then a colour (r g b) or sh and 27 coefficients", false;
    if (set.probes.size() == kMaxProbes)
        return reason = Format("a set of light probes holds at most %d probes", int(kMaxProbes)), false;
    set.probes.push_back(probe);
    return true;
}

bool WriteLightProbes(SceneWriteContext& context, std::string& error)
{
    for (const SceneLightProbeSetDescription& set : context.assets.Part<SceneLightProbeSetsDescription>().sets)
    {
        LightProbeData data;
        std::vector<int> lines;
        for (const SceneLightProbeDescription& probe : set.probes)
        {
            data.positions.push_back(probe.position);
            data.coefficients.push_back(probe.coefficients);
            lines.push_back(probe.line);
        }
        std::string reason;
        if (!MakeLightProbeMesh(data.positions, lines, data.tetrahedra, data.hullRays, reason))
            return error = "the light probes \"" + set.name + "\": " + reason, false;
        Object* object = Object::Produce(ClassID(LightProbes), 0, kMemBaseObject, kObjectCreateDefault);
        LightProbes* probes = object != nullptr ? dynamic_cast<LightProbes*>(object) : nullptr;
        if (probes == nullptr)
            return error = "light probes cannot be produced in this build", false;
        context.target.assets.push_back(probes);
        probes->Reset();
        probes->SetName(set.name.c_str());
        probes->SetData(data);
        if (!AddToSceneFile(context.file, *probes, "the light probes \"" + set.name + "\"", error))
            return false;
    }
    return true;
}

const SceneAreaRegistration kLightProbesArea({"lightprobes",
    {
        {kSceneTopLevel, "lightprobes", "<name>",
         "light probes: the lighting at the positions of its probe lines, and the tetrahedral mesh over them that the "
         "player interpolates it in (made here: the Delaunay cells of the probes and, outside their hull, each hull face "
         "extruded along rays from the probes' centroid through its corners). At least four probes, not all in one plane. A level "
         "lights by them through its lightmap settings: \"object LightmapSettings\" with \"set m_LightProbes <name>\" and "
         "\"set m_LightmapsMode 0\" (the default, dual lightmaps, lights no renderer by probes), and renderers made by "
         "\"object MeshRenderer\" lines with \"set m_UseLightProbes 1\"",
         ParseLightProbesBlock},
        {"lightprobes", "probe", "<x> <y> <z> [<r> <g> <b> | sh <27 coefficients>]",
         "a probe at a position, lit alike from every side by a colour (0 to 1 each), or with its nine spherical-harmonics "
         "coefficients per colour channel (coefficient j of red, green and blue at 3j, 3j + 1 and 3j + 2); without them "
         "its coefficients are 0, for a script to set",
         ParseProbeLine},
    },
    {
        {SceneWritePhase::Assets, 150, WriteLightProbes, nullptr},
    }});
} // namespace
