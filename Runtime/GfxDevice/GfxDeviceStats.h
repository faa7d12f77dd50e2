#pragma once
// Per-frame rendering statistics of a device. Counters change only while m_StatsEnabled is set
// (between BeginFrameStats and the end of the frame's statistics), so a disabled record costs one test
// per draw. Times are 64-bit absolute-time ticks (GfxStatsUpTime) or float seconds where named so.

#include <cstdint>

typedef int64_t GfxTimeTicks;

// Monotonic ticks (nanoseconds) and seconds since the first call in this process.
GfxTimeTicks GfxStatsUpTime();
double GfxStatsTimeSinceStartup();

class GfxDeviceStats
{
public:
    struct StateStats
    {
        int32_t renderTargetChanges;  // bindings that changed the render target
        int32_t vboUploads;
        int32_t vboUploadBytes;
        int32_t ibUploads;
        int32_t ibUploadBytes;
        void Reset() { renderTargetChanges = vboUploads = vboUploadBytes = ibUploads = ibUploadBytes = 0; }
    };

    struct DrawStats
    {
        int32_t calls;
        int32_t tris;
        int32_t trisSent;
        int32_t verts;
        int32_t batches;
        int32_t batchedCalls;
        int32_t batchedTris;
        int32_t batchedVerts;
        GfxTimeTicks drawTime;
        GfxTimeTicks batchTime;
        int32_t unused0;
        int32_t unused1;
        void Reset()
        {
            calls = tris = trisSent = verts = batches = batchedCalls = batchedTris = batchedVerts = 0;
            drawTime = batchTime = 0;
            unused0 = unused1 = 0;
        }
    };

    struct ClientStats
    {
        int32_t counters[5];
        void Reset() { for (int32_t& c : counters) c = 0; }
    };

    GfxDeviceStats();

    // Zeroes the state, draw and client counters; times and screen parameters stay.
    void ResetFrame();
    void ResetClientStats();
    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();
    // Takes time that was not the renderer's own work (waiting for commands) off the render time.
    void SubtractRenderFrameTime(double seconds) { m_RenderFrameTime -= float(seconds); }
    void CopyAllDrawStats(const GfxDeviceStats& other);
    void CopyClientStats(const GfxDeviceStats& other);

    // Negative bytes-per-pixel or sample values keep the stored ones; fsaa of 0 or less counts as 1.
    void SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP, int depthBufferBPP, int fsaa);
    void AccumulateUsedTextureUsage() {}

    // One batch of meshCount meshes: counted only while statistics are enabled.
    void AddBatch(int primitives, int vertices, int meshCount, GfxTimeTicks elapsed);

    bool IsEnabled() const { return m_StatsEnabled; }
    StateStats& GetStateStats() { return m_StateStats; }
    DrawStats& GetDrawStats() { return m_DrawStats; }
    ClientStats& GetClientStats() { return m_ClientStats; }
    const StateStats& GetStateStats() const { return m_StateStats; }
    const DrawStats& GetDrawStats() const { return m_DrawStats; }
    const ClientStats& GetClientStats() const { return m_ClientStats; }
    int GetScreenBytes() const { return m_ScreenBytes; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    // The client device takes the time it waited for the render thread out of its own frame time.
    void SubtractClientFrameTime(float seconds) { m_ClientFrameTime -= seconds; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }

private:
    StateStats m_StateStats;
    DrawStats m_DrawStats;
    ClientStats m_ClientStats;
    int32_t m_ScreenWidth;
    int32_t m_ScreenHeight;
    int32_t m_FrontBufferBPP;
    int32_t m_BackBufferBPP;
    int32_t m_DepthBufferBPP;
    int32_t m_FSAA;
    int32_t m_ScreenBytes;
    double m_StartFrameTime;
    float m_ClientFrameTime;
    float m_RenderFrameTime;
    bool m_StatsEnabled;
};

// Primitives drawn by indexCount indices of a topology (GfxPrimitiveType); 0 for an unknown one.
int GetPrimitiveCount(int indexCount, int topology);
