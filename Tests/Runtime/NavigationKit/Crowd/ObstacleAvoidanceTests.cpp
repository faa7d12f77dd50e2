// Obstacle avoidance: the early outs, side normals, touched walls, times to impact of random circles and
// walls against avoidance_oracle.py's closed-form sweeps, the full query, and chosen velocities in
// random head-on scenes checked for clearance by numpy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "Runtime/NavigationKit/Crowd/ObstacleAvoidance.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
dtObstacleAvoidanceParams DefaultParams()
{
    dtObstacleAvoidanceParams p;
    p.velBias = 0.7f;
    p.weightDesVel = 0.2f;
    p.weightCurVel = 0.1f;
    p.weightSide = 0.8f;
    p.weightToi = 1.0f;
    p.weightTarget = 0.0f;
    p.horizTime = 2.0f;
    p.gridSize = 0;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 3;
    p.adaptiveDepth = 3;
    return p;
}

std::vector<std::string> RunAvoidanceOracle(const std::string& input)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_NAV_TEST_SCRIPTS) + "/Crowd/avoidance_oracle.py", "", std::vector<uint8_t>(input.begin(), input.end())));
    std::vector<std::string> lines;
    std::istringstream in(run.OutputText());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(NavObstacleAvoidance, EarlyOutsAndCapacity)
{
    dtObstacleAvoidanceQuery* q = dtAllocObstacleAvoidanceQuery();
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(q->init(8, 8));
    const dtObstacleAvoidanceParams params = DefaultParams();
    const float pos[3] = {0, 0, 0}, vel[3] = {0.5f, 0, 0}, dvel[3] = {1, 0, 0.5f};
    float nvel[3];
    // Nothing around: the desired velocity, nothing scored.
    EXPECT_EQ(q->sampleVelocityAdaptive(pos, 0.5f, 2, vel, dvel, pos, nvel, &params), 0);
    EXPECT_EQ(nvel[0], 1.0f);
    EXPECT_EQ(nvel[2], 0.5f);
    const float other[3] = {3, 0, 0}, zero[3] = {0, 0, 0};
    q->addCircle(other, 0.5f, 0.5f, zero, zero);
    // A maximum speed of 0 brakes.
    EXPECT_EQ(q->sampleVelocityAdaptive(pos, 0.5f, 0, vel, dvel, pos, nvel, &params), 0);
    EXPECT_EQ(nvel[0], 0.0f);
    EXPECT_EQ(nvel[2], 0.0f);
    // The crowd's defaults: 3 passes of up to 22 candidates.
    const int scored = q->sampleVelocityAdaptive(pos, 0.5f, 2, vel, dvel, pos, nvel, &params);
    EXPECT_GT(scored, 22);
    EXPECT_LE(scored, 66);
    // A ninth circle is ignored.
    for (int i = 1; i < 12; ++i)
        q->addCircle(other, 0.5f, 0.5f, zero, zero);
    EXPECT_EQ(q->getObstacleCircleCount(), 8);
    q->reset();
    EXPECT_EQ(q->getObstacleCircleCount(), 0);
    dtFreeObstacleAvoidanceQuery(q);
    dtFreeObstacleAvoidanceQuery(nullptr);
    dtFreeObstacleAvoidanceDebugData(nullptr);
}

TEST(NavObstacleAvoidance, GridSampling)
{
    dtObstacleAvoidanceQuery q;
    ASSERT_TRUE(q.init(8, 8));
    const float pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0}, dvel[3] = {1, 0, 0}, other[3] = {3, 0, 0}, zero[3] = {0, 0, 0};
    q.addCircle(other, 0.5f, 0.5f, zero, zero);
    dtObstacleAvoidanceParams params = DefaultParams();
    float nvel[3];
    params.gridSize = 0;
    EXPECT_EQ(q.sampleVelocityGrid(pos, 0.5f, 2, vel, dvel, pos, nvel, &params), 0);
    EXPECT_EQ(nvel[0], 0.0f);
    params.gridSize = 33;
    const int n = q.sampleVelocityGrid(pos, 0.5f, 2, vel, dvel, pos, nvel, &params);
    EXPECT_GT(n, 33 * 33 / 2);
    EXPECT_LE(n, 33 * 33);
    // One sample per side samples as two: no division by zero.
    params.gridSize = 1;
    EXPECT_EQ(q.sampleVelocityGrid(pos, 0.5f, 2, vel, dvel, pos, nvel, &params), 4);
    EXPECT_TRUE(std::isfinite(nvel[0]) && std::isfinite(nvel[2]));
}

TEST(NavObstacleAvoidance, OppositeSideNormals)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int i = 0; i < 200; ++i)
    {
        const float a[3] = {u(rng), 0, u(rng)}, b[3] = {u(rng), 0, u(rng)};
        const float va[3] = {u(rng), 0, u(rng)}, vb[3] = {u(rng), 0, u(rng)};
        dtObstacleAvoidanceQuery qa, qb;
        ASSERT_TRUE(qa.init(1, 1) && qb.init(1, 1));
        qa.addCircle(b, 0.5f, 0.5f, vb, vb);
        qb.addCircle(a, 0.5f, 0.5f, va, va);
        qa.prepare(a, va);
        qb.prepare(b, vb);
        const dtObstacleCircle* ca = qa.getObstacleCircle(0);
        const dtObstacleCircle* cb = qb.getObstacleCircle(0);
        EXPECT_NEAR(ca->np[0], -cb->np[0], 1e-5);
        EXPECT_NEAR(ca->np[2], -cb->np[2], 1e-5);
        EXPECT_EQ(ca->np[1], 0.0f);
        EXPECT_NEAR(ca->dp[0] * ca->np[0] + ca->dp[2] * ca->np[2], 0.0f, 1e-5);
    }
}

TEST(NavObstacleAvoidance, TouchedWalls)
{
    dtObstacleAvoidanceQuery q;
    ASSERT_TRUE(q.init(1, 2));
    const float a[3] = {-5, 0, 0}, b[3] = {5, 0, 0};
    q.addSegment(a, b);
    const float pos[3] = {0, 0, 0.005f}, zero[3] = {0, 0, 0};
    q.prepare(pos, zero);
    EXPECT_TRUE(q.getObstacleSegment(0)->touch);
    dtObstacleAvoidanceParams params = DefaultParams();
    q.setParamsForTest(params, 2);
    const float away[3] = {0, 0, -1}, into[3] = {0, 0, 1};
    q.processSample(away, 0.1f, pos, 0.5f, zero, zero, pos, nullptr);
    EXPECT_EQ(q.getLastTimeToImpact(), 2.0f);
    q.processSample(into, 0.1f, pos, 0.5f, zero, zero, pos, nullptr);
    EXPECT_EQ(q.getLastTimeToImpact(), 0.0f);
}

TEST(NavObstacleAvoidance, TimesToImpactMatchTheClosedForm)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-3, 3), r(0.1f, 1.0f), w(0, 1);
    std::ostringstream in;
    std::vector<float> ours;
    const float zero[3] = {0, 0, 0};
    dtObstacleAvoidanceParams params = DefaultParams();
    for (int i = 0; i < 600; ++i)
    {
        dtObstacleAvoidanceQuery q;
        ASSERT_TRUE(q.init(1, 1));
        const float p[3] = {u(rng), 0, u(rng)}, v[3] = {u(rng), 0, u(rng)}, vc[3] = {u(rng), 0, u(rng)};
        const float radius = r(rng);
        in.precision(9);
        if (i % 2 == 0)
        {
            const float c[3] = {u(rng), 0, u(rng)}, cv[3] = {u(rng), 0, u(rng)};
            const float cr = r(rng), weight = w(rng);
            q.addCircle(c, cr, weight, cv, zero);
            in << "circle 2 " << p[0] << " " << p[2] << " " << radius << " " << v[0] << " " << v[2] << " " << vc[0] << " " << vc[2] << " " << c[0]
               << " " << c[2] << " " << cr << " " << cv[0] << " " << cv[2] << " " << weight << "\n";
        }
        else
        {
            float sa[3] = {u(rng), 0, u(rng)}, sb[3] = {u(rng), 0, u(rng)};
            if (i % 10 == 1)
            {
                // A wall through the agent's position.
                sb[0] = 2 * p[0] - sa[0];
                sb[2] = 2 * p[2] - sa[2];
            }
            q.addSegment(sa, sb);
            in << "segment 2 " << p[0] << " " << p[2] << " " << v[0] << " " << v[2] << " " << sa[0] << " " << sa[2] << " " << sb[0] << " "
               << sb[2] << "\n";
        }
        q.prepare(p, zero);
        q.setParamsForTest(params, 3);
        q.processSample(v, 0.1f, p, radius, vc, zero, p, nullptr);
        ours.push_back(q.getLastTimeToImpact());
    }
    const std::vector<std::string> expected = RunAvoidanceOracle(in.str());
    ASSERT_EQ(expected.size(), ours.size());
    int impacts = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const float e = std::stof(expected[i]);
        EXPECT_NEAR(ours[i], e, 2e-4f * (1 + e)) << i;
        impacts += e < 2.0f;
    }
    EXPECT_GT(impacts, 100);
}

// Head-on scenes: a static or slow neighbour in the way of the desired velocity, with room to pass. The
// chosen velocity keeps clear of the circle for at least nine tenths of the horizon: time to impact is a
// penalty, not a constraint, and a contact in the horizon's last instants costs hardly more than none.
TEST(NavObstacleAvoidance, ChosenVelocitiesKeepClear)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> u(-1, 1), dist(2.0f, 4.0f), speed(1.0f, 3.0f);
    const dtObstacleAvoidanceParams params = DefaultParams();
    std::ostringstream in;
    in.precision(9);
    const int scenes = 10000;
    for (int i = 0; i < scenes; ++i)
    {
        dtObstacleAvoidanceQuery q;
        ASSERT_TRUE(q.init(8, 8));
        const float pos[3] = {0, 0, 0};
        const float heading = u(rng) * 3.14159f, vmax = speed(rng);
        const float dvel[3] = {std::cos(heading) * vmax, 0, std::sin(heading) * vmax};
        const float d = dist(rng);
        const float c[3] = {std::cos(heading + 0.2f * u(rng)) * d, 0, std::sin(heading + 0.2f * u(rng)) * d};
        const float cv[3] = {0.2f * u(rng), 0, 0.2f * u(rng)};
        q.addCircle(c, 0.5f, 1.0f, cv, cv);
        float nvel[3];
        q.sampleVelocityAdaptive(pos, 0.5f, vmax, dvel, dvel, pos, nvel, &params);
        in << "scene 2 0 0 0.5 " << nvel[0] << " " << nvel[2] << " 1 " << c[0] << " " << c[2] << " 0.5 " << cv[0] << " " << cv[2] << "\n";
    }
    const std::vector<std::string> gaps = RunAvoidanceOracle(in.str());
    ASSERT_EQ((int)gaps.size(), scenes);
    int collisions = 0;
    float earliest = 2.0f;
    for (const std::string& g : gaps)
    {
        std::istringstream words(g);
        float gap = 0, first = 0;
        words >> gap >> first;
        if (gap < -1e-3f)
        {
            ++collisions;
            earliest = std::min(earliest, first);
        }
    }
    EXPECT_GE(earliest, 0.9f * params.horizTime) << collisions << " scenes touch";
}
} // namespace
