#pragma once
// dtObstacleAvoidanceQuery: sampled velocity-obstacle avoidance in the x-z plane. The crowd fills one
// shared query per agent with its neighbours as moving circles and its nearby walls as segments; the
// query scores candidate velocities (distance to the desired and current velocity, a side preference,
// time to the first impact within the horizon) on a grid or on refined rings around the desired
// velocity and returns the cheapest. Storage is fixed at init; a full query ignores further obstacles.

struct dtObstacleCircle
{
    float p[3];
    float vel[3];
    float rad;
    float weight;
    float dvel[3];
    float dp[3];
    float np[3];
};

struct dtObstacleSegment
{
    float p[3], q[3];
    bool touch;
};

struct dtObstacleAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float weightTarget;
    float horizTime;
    unsigned char gridSize;
    unsigned char adaptiveDivs;
    unsigned char adaptiveRings;
    unsigned char adaptiveDepth;
};

// Records scored samples for inspection; nothing in the player makes one.
class dtObstacleAvoidanceDebugData
{
public:
    dtObstacleAvoidanceDebugData();
    ~dtObstacleAvoidanceDebugData();
    dtObstacleAvoidanceDebugData(const dtObstacleAvoidanceDebugData&) = delete;
    dtObstacleAvoidanceDebugData& operator=(const dtObstacleAvoidanceDebugData&) = delete;

    bool init(int maxSamples);
    void reset() { m_nsamples = 0; }
    void addSample(const float* vel, float ssize, float pen, float vpen, float vcpen, float spen, float tpen);
    int getSampleCount() const { return m_nsamples; }
    const float* getSampleVelocity(int i) const { return &m_vel[i * 3]; }
    float getSamplePenalty(int i) const { return m_pen[i]; }
    float getSampleTimeToImpactPenalty(int i) const { return m_tpen[i]; }

private:
    int m_nsamples;
    int m_maxSamples;
    float* m_vel;
    float* m_ssize;
    float* m_pen;
    float* m_vpen;
    float* m_vcpen;
    float* m_spen;
    float* m_tpen;
};

dtObstacleAvoidanceDebugData* dtAllocObstacleAvoidanceDebugData();
void dtFreeObstacleAvoidanceDebugData(dtObstacleAvoidanceDebugData* ptr);

class dtObstacleAvoidanceQuery
{
public:
    dtObstacleAvoidanceQuery();
    ~dtObstacleAvoidanceQuery();
    dtObstacleAvoidanceQuery(const dtObstacleAvoidanceQuery&) = delete;
    dtObstacleAvoidanceQuery& operator=(const dtObstacleAvoidanceQuery&) = delete;

    bool init(int maxCircles, int maxSegments);
    void reset();
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);

    // Both return the number of candidates scored and write the chosen velocity to nvel.
    int sampleVelocityGrid(const float* pos, float rad, float vmax, const float* vel, const float* dvel, const float* target, float* nvel,
                           const dtObstacleAvoidanceParams* params, dtObstacleAvoidanceDebugData* debug = nullptr);
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel, const float* target,
                               float* nvel, const dtObstacleAvoidanceParams* params, dtObstacleAvoidanceDebugData* debug = nullptr);

    int getObstacleCircleCount() const { return m_ncircles; }
    const dtObstacleCircle* getObstacleCircle(int i) const { return &m_circles[i]; }
    int getObstacleSegmentCount() const { return m_nsegments; }
    const dtObstacleSegment* getObstacleSegment(int i) const { return &m_segments[i]; }

    // The penalty of one candidate after a sampling call's preparation (exposed for tests), and the time
    // to impact the last scored candidate found (the horizon when nothing is hit).
    float processSample(const float* vcand, float cs, const float* pos, float rad, const float* vel, const float* dvel, const float* target,
                        dtObstacleAvoidanceDebugData* debug);
    float getLastTimeToImpact() const { return m_lastToi; }
    void prepare(const float* pos, const float* dvel);
    void setParamsForTest(const dtObstacleAvoidanceParams& params, float vmax);

private:
    dtObstacleAvoidanceParams m_params;
    float m_invHorizTime;
    float m_vmax;
    float m_invVmax;
    float m_lastToi;

    int m_maxCircles;
    dtObstacleCircle* m_circles;
    int m_ncircles;

    int m_maxSegments;
    dtObstacleSegment* m_segments;
    int m_nsegments;
};

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* ptr);
