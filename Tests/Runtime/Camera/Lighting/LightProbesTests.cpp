// The light probes asset: interpolation against scipy's Delaunay cells and barycentric weights, outer
// cells against numpy's roots of their cubic, the walk's edge cases, damaged data and the coefficient
// setter; forward light selection folding the probes into an object's SH.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// A tetrahedron over probes 0..3 whose matrix maps (p − probe 3) to the first three weights.
Tetrahedron InnerCell(const Vector3f p[4], int neighbor = -1)
{
    Matrix3x3f edges;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f e = p[k] - p[3];
        edges.Get(0, k) = e.x;
        edges.Get(1, k) = e.y;
        edges.Get(2, k) = e.z;
    }
    Matrix3x3f inverse = edges;
    EXPECT_TRUE(inverse.Invert());
    Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
    {
        cell.indices[i] = i;
        cell.neighbors[i] = neighbor;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cell.matrix.Get(r, c) = inverse.Get(r, c);
    return cell;
}

LightProbeData OneTetrahedron()
{
    LightProbeData data;
    data.positions = {Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3), Vector3f(0, 0, 0)};
    data.hullRays.assign(4, Vector3f(0, 0, 1));
    data.coefficients.resize(4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 27; ++k)
            data.coefficients[size_t(i)].sh[k] = float(i * 100 + k);
    data.tetrahedra.push_back(InnerCell(data.positions.data()));
    return data;
}

// The probe cloud and its cells as light_reference.py prints them, from line `line` on; `line` ends
// on the first line after the cells.
LightProbeData ReadReferenceProbes(const std::vector<std::string>& lines, size_t& line)
{
    auto next = [&]() { return std::istringstream(lines.at(line++)); };
    LightProbeData data;
    std::string word;
    int count = 0;
    next() >> word >> count;
    data.positions.resize(size_t(count));
    for (Vector3f& p : data.positions)
        next() >> p.x >> p.y >> p.z;
    data.coefficients.resize(size_t(count));
    for (LightProbeCoefficients& c : data.coefficients)
    {
        std::istringstream in = next();
        for (float& v : c.sh)
            in >> v;
    }
    data.hullRays.assign(size_t(count), Vector3f(0, 0, 0));
    next() >> word >> count;
    data.tetrahedra.resize(size_t(count));
    for (Tetrahedron& cell : data.tetrahedra)
    {
        std::istringstream in = next();
        for (int& i : cell.indices)
            in >> i;
        for (int& n : cell.neighbors)
            in >> n;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                in >> cell.matrix.Get(r, c);
    }
    return data;
}

class LightProbesTest : public LightTest
{
protected:
    LightProbes& MakeProbes(const LightProbeData& data)
    {
        LightProbes* probes = CreateObjectFromCode<LightProbes>();
        Track(*probes);
        probes->SetData(data);
        return *probes;
    }
};
}

TEST_F(LightProbesTest, InterpolationMatchesDelaunayBarycentricWeights)
{
    const std::vector<std::string> lines = RunLightReference("probes 3");
    ASSERT_FALSE(lines.empty());
    size_t line = 0;
    auto next = [&]() { return std::istringstream(lines.at(line++)); };
    std::string word;
    int count = 0;
    const LightProbeData data = ReadReferenceProbes(lines, line);
    LightProbes& probes = MakeProbes(data);
    ASSERT_EQ(int(data.tetrahedra.size()), probes.GetCellCount());

    next() >> word >> count;
    int lastCell = -1;
    for (int q = 0; q < count; ++q)
    {
        std::istringstream in = next();
        Vector3f p;
        int expectedCell;
        float w[4], sh[27];
        in >> p.x >> p.y >> p.z >> expectedCell >> w[0] >> w[1] >> w[2] >> w[3];
        for (float& v : sh)
            in >> v;
        SCOPED_TRACE(testing::Message() << "query " << q);
        float out[27];
        int cell = -1;
        Vector4f weights;
        float t = 0.0F;
        // Each walk starts where the previous query was found, as a moving renderer's does.
        probes.GetInterpolatedLightProbe(p, &lastCell, out, cell, weights, t);
        ASSERT_EQ(expectedCell, cell);
        EXPECT_EQ(cell, lastCell);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(w[i], (&weights.x)[i], 1e-4F);
        for (int k = 0; k < 27; ++k)
            EXPECT_NEAR(sh[k], out[k], 1e-4F) << k;
    }
}

TEST_F(LightProbesTest, OuterCellSolvesItsCubicAsNumpyRootsDo)
{
    const std::vector<std::string> lines = RunLightReference("outer");
    ASSERT_GE(lines.size(), size_t(4));
    LightProbeData data;
    std::string word;
    std::istringstream triangle(lines[0]), rays(lines[1]), matrix(lines[2]);
    triangle >> word;
    rays >> word;
    matrix >> word;
    data.positions.resize(3);
    data.hullRays.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        triangle >> data.positions[size_t(i)].x >> data.positions[size_t(i)].y >> data.positions[size_t(i)].z;
        rays >> data.hullRays[size_t(i)].x >> data.hullRays[size_t(i)].y >> data.hullRays[size_t(i)].z;
    }
    Tetrahedron cell;
    cell.indices[0] = 0;
    cell.indices[1] = 1;
    cell.indices[2] = 2;
    cell.indices[3] = -1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix >> cell.matrix.Get(r, c);
    int count = 0;
    std::istringstream(lines[3]) >> word >> count;
    for (int q = 0; q < count; ++q)
    {
        std::istringstream in(lines.at(size_t(4 + q)));
        Vector3f p;
        float t, w0, w1, w2;
        in >> p.x >> p.y >> p.z >> t >> w0 >> w1 >> w2;
        SCOPED_TRACE(testing::Message() << "query " << q);
        Vector4f weights;
        float outT = 0.0F;
        GetBarycentricCoordinates(data.positions, data.hullRays, p, cell, weights, outT);
        EXPECT_NEAR(t, outT, 1e-4F);
        EXPECT_NEAR(w0, weights.x, 1e-4F);
        EXPECT_NEAR(w1, weights.y, 1e-4F);
        EXPECT_NEAR(w2, weights.z, 1e-4F);
        EXPECT_EQ(0.0F, weights.w);
    }
    // On the inner side of the hull face the walk is sent to the tetrahedron behind it.
    Vector4f weights;
    float t = 0.0F;
    GetBarycentricCoordinates(data.positions, data.hullRays, Vector3f(0.5F, 0.5F, 1.0F), cell, weights, t);
    EXPECT_EQ(Vector4f(0, 0, 0, -1), weights);
    EXPECT_LT(t, 0.0F);
}

TEST_F(LightProbesTest, CentroidAndCornersOfATetrahedron)
{
    LightProbeData data = OneTetrahedron();
    LightProbes& probes = MakeProbes(data);
    Vector3f centroid(0, 0, 0);
    for (const Vector3f& p : data.positions)
        centroid += p * 0.25F;
    float out[27];
    int cell = -1;
    Vector4f weights;
    float t = 0.0F;
    probes.GetInterpolatedLightProbe(centroid, nullptr, out, cell, weights, t);
    EXPECT_EQ(0, cell);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(0.25F, (&weights.x)[i], 1e-6F);
    EXPECT_NEAR(150.0F, out[0], 1e-3F);

    cell = -1;
    probes.GetInterpolatedLightProbe(data.positions[1], nullptr, out, cell, weights, t);
    EXPECT_NEAR(1.0F, weights.y, 1e-6F);
    for (int k = 0; k < 27; ++k)
        EXPECT_NEAR(data.coefficients[1].sh[k], out[k], 1e-4F);

    // A stale last cell beyond the cell count starts the walk at cell 0.
    int stale = 57;
    cell = -1;
    probes.GetInterpolatedLightProbe(centroid, &stale, out, cell, weights, t);
    EXPECT_EQ(0, cell);
    EXPECT_EQ(0, stale);
}

TEST_F(LightProbesTest, WalksThatLeaveTheMeshAndEmptyAssetsGiveZero)
{
    LightProbes& empty = MakeProbes(LightProbeData());
    float out[27];
    std::fill(out, out + 27, 5.0F);
    int cell = 3;
    Vector4f weights(1, 1, 1, 1);
    float t = 0.0F;
    empty.GetInterpolatedLightProbe(Vector3f(0, 0, 0), nullptr, out, cell, weights, t);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), weights);
    for (float v : out)
        EXPECT_EQ(0.0F, v);

    // Outside the only cell, whose neighbours are none.
    LightProbes& one = MakeProbes(OneTetrahedron());
    int last = 0;
    cell = -1;
    one.GetInterpolatedLightProbe(Vector3f(5, 5, 5), &last, out, cell, weights, t);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0, last);
    for (float v : out)
        EXPECT_EQ(0.0F, v);

    // Two cells that send the walk back and forth use up its steps.
    LightProbeData loop = OneTetrahedron();
    loop.tetrahedra[0].neighbors[0] = loop.tetrahedra[0].neighbors[1] = loop.tetrahedra[0].neighbors[2] = 1;
    loop.tetrahedra[0].neighbors[3] = 1;
    loop.tetrahedra.push_back(loop.tetrahedra[0]);
    for (int& n : loop.tetrahedra[1].neighbors)
        n = 0;
    LightProbes& looping = MakeProbes(loop);
    cell = -1;
    looping.GetInterpolatedLightProbe(Vector3f(5, 5, 5), nullptr, out, cell, weights, t);
    EXPECT_EQ(-1, cell);
    for (float v : out)
        EXPECT_EQ(0.0F, v);
}

TEST_F(LightProbesTest, DamagedDataIsLoggedAndLightsNothing)
{
    struct Case
    {
        const char* name;
        void (*damage)(LightProbeData&);
    };
    const Case cases[] = {
        {"probe index past the probes", [](LightProbeData& d) { d.tetrahedra[0].indices[2] = 4; }},
        {"negative inner index", [](LightProbeData& d) { d.tetrahedra[0].indices[0] = -3; }},
        {"missing coefficients", [](LightProbeData& d) { d.coefficients.pop_back(); }},
        {"missing hull rays", [](LightProbeData& d) { d.hullRays.clear(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbeData data = OneTetrahedron();
        c.damage(data);
        LogCapture log;
        LightProbes& probes = MakeProbes(data);
        EXPECT_EQ(1, log.Count("are damaged"));
        EXPECT_EQ(0, probes.GetCellCount());
        float out[27];
        int cell = -1;
        Vector4f weights;
        float t = 0.0F;
        probes.GetInterpolatedLightProbe(Vector3f(0.1F, 0.1F, 0.1F), nullptr, out, cell, weights, t);
        EXPECT_EQ(-1, cell);
        EXPECT_EQ(0.0F, out[0]);
    }
}

TEST_F(LightProbesTest, SetCoefficientsNeedsASetPerProbe)
{
    LightProbes& probes = MakeProbes(OneTetrahedron());
    std::vector<float> values(4 * 27);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i) * 0.5F;
    probes.SetCoefficients(values.data(), int(values.size()));
    EXPECT_EQ(values[27 * 2 + 3 * 4 + 1], probes.GetData().coefficients[2].sh[3 * 4 + 1]);

    LightProbeData single;
    single.positions = {Vector3f(0, 0, 0)};
    single.coefficients.resize(1);
    LightProbes& one = MakeProbes(single);
    LogCapture log;
    one.SetCoefficients(values.data(), 26);
    EXPECT_EQ(1, log.Count("Number of coefficient sets (0) has to be equal to current light probe count (1)."));
    EXPECT_EQ(0.0F, one.GetData().coefficients[0].sh[1]);
}

TEST_F(LightProbesTest, StreamedAndTypeCheckedReadsGiveBackWhatWasWritten)
{
    LightProbes& source = MakeProbes(OneTetrahedron());
    const std::vector<uint8_t> bytes = WriteObjectBytes(source);
    // Name, then four arrays; the coefficient element is 27 floats.
    EXPECT_EQ(size_t(4 + 0 + 4 + 4 * 12 + 4 + 4 * 108 + 4 + 1 * (32 + 48) + 4 + 4 * 12), bytes.size());
    TypeTree tree;
    GenerateTypeTree(source, tree, kNoTransferInstructionFlags);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "type-checked" : "streamed");
        LightProbes* read = CreateObjectFromCode<LightProbes>();
        Track(*read);
        ASSERT_TRUE(safe ? SafeReadObjectBytes(*read, tree, bytes, false) : ReadObjectBytes(*read, bytes, false));
        EXPECT_EQ(bytes, WriteObjectBytes(*read));
    }
    EXPECT_STREQ("LightmapData", ArrayElementType(*FindTypeTreeChild(tree, "bakedCoefficients")).m_Type.c_str());
    EXPECT_EQ(1u, FindTypeTreeChild(tree, "bakedPositions")->m_MetaFlag & 1u);
    TypeTree& tet = ArrayElementType(*FindTypeTreeChild(tree, "tetrahedra"));
    std::string names;
    for (const TypeTree& child : FindTypeTreeChild(tet, "matrix")->m_Children)
        names += std::string(child.m_Name.c_str()) + " ";
    EXPECT_EQ("e00 e01 e02 e03 e10 e11 e12 e13 e20 e21 e22 e23 ", names);
}

namespace
{
// A renderer that is no component, with the probe switch and the last cell of a drawable renderer.
class ProbeLitRenderer : public BaseRenderer
{
public:
    explicit ProbeLitRenderer(RendererType type) : BaseRenderer(type) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(); }
    bool GetUseLightProbes() const override { return useProbes; }
    int GetLastLightProbeTetIndex() const override { return lastCell; }
    void SetLastLightProbeTetIndex(int cell) override { lastCell = cell; }

    bool useProbes = true;
    int lastCell = -1;
};
}

TEST_F(LightProbesTest, ForwardSelectionFoldsTheInterpolatedProbeIntoTheObjectsSH)
{
    const std::vector<std::string> lines = RunLightReference("probes 3");
    ASSERT_FALSE(lines.empty());
    size_t line = 0;
    const LightProbeData data = ReadReferenceProbes(lines, line);
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    Track(*settings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    settings->SetLightProbes(&MakeProbes(data));
    // An auto-baked main light is in the probes already: objects lit by probes skip it.
    Light& sun = MakeLight(kLightDirectional);
    sun.SetActuallyLightmapped(true);
    sun.SetLightmappingMode(kLightmappingAuto);
    ASSERT_EQ(&sun, GetLightManager().GetMainLight());

    const ColorRGBAf ambient(0.1F, 0.2F, 0.3F, 1.0F);
    const float kAmbientToSH = 3.5449078F;
    DumbMemoryBlock out, scratch;
    struct Case
    {
        const char* name;
        RendererType type;
        bool useProbes;
        bool probeLit;
    };
    const Case cases[] = {
        {"probes on", RendererType::Mesh, true, true},
        {"probes off", RendererType::Mesh, false, false},
        {"one-frame renderer", RendererType::Intermediate, true, false},
    };
    std::string word;
    int count = 0;
    std::istringstream(lines.at(line++)) >> word >> count;
    ASSERT_GT(count, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeLitRenderer renderer(c.type);
        renderer.useProbes = c.useProbes;
        for (int q = 0; q < count; ++q)
        {
            SCOPED_TRACE(testing::Message() << "query " << q);
            std::istringstream in(lines.at(line + size_t(q)));
            Vector3f p;
            int expectedCell;
            float w[4], sh[27];
            in >> p.x >> p.y >> p.z >> expectedCell >> w[0] >> w[1] >> w[2] >> w[3];
            for (float& v : sh)
                in >> v;
            VisibleNode node;
            node.renderer = &renderer;
            node.worldMatrix.SetTranslate(p);
            node.worldAABB = AABB(p, Vector3f(0.25F, 0.25F, 0.25F));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.25F, 0.25F, 0.25F));
            out.SetUsedSize(0);
            GetLightManager().FindForwardLightsForObject(node, false, false, false, 4, false, ambient, out, scratch);
            const ForwardLightsBlock& block = *out.At<ForwardLightsBlock>(0);
            EXPECT_EQ(c.probeLit ? nullptr : &sun, block.mainLight);
            EXPECT_EQ(c.probeLit ? expectedCell : -1, renderer.lastCell);
            for (int j = 0; j < 9; ++j)
                for (int ch = 0; ch < 3; ++ch)
                {
                    const float base = j == 0 ? (&ambient.r)[ch] * kAmbientToSH : 0.0F;
                    const float probe = c.probeLit ? sh[3 * j + ch] : 0.0F;
                    EXPECT_NEAR(base + probe, block.sh[j][ch], 1e-4F) << "coefficient " << j << " channel " << ch;
                }
        }
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}
