#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <chrono>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
std::chrono::steady_clock::time_point GetStartTime()
{
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return s_Start;
}
} // namespace

GfxTimeTicks GfxStatsUpTime()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - GetStartTime()).count();
}

double GfxStatsTimeSinceStartup()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - GetStartTime()).count();
}

GfxDeviceStats::GfxDeviceStats()
    : m_ScreenWidth(64), m_ScreenHeight(64), m_FrontBufferBPP(4), m_BackBufferBPP(4), m_DepthBufferBPP(4), m_FSAA(0),
      m_ScreenBytes(64 * 64 * 12), m_StartFrameTime(0.0), m_ClientFrameTime(0.0f), m_RenderFrameTime(0.0f), m_StatsEnabled(false)
{
    ResetFrame();
}

void GfxDeviceStats::ResetFrame()
{
    m_StateStats.Reset();
    m_DrawStats.Reset();
    m_ClientStats.Reset();
}

void GfxDeviceStats::ResetClientStats()
{
    m_ClientStats.Reset();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_StatsEnabled = true;
    m_StartFrameTime = GfxStatsTimeSinceStartup();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_StatsEnabled = false;
    m_ClientFrameTime += float(GfxStatsTimeSinceStartup() - m_StartFrameTime);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_StatsEnabled = false;
    m_RenderFrameTime += float(GfxStatsTimeSinceStartup() - m_StartFrameTime);
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    m_StateStats = other.m_StateStats;
    m_DrawStats = other.m_DrawStats;
    m_RenderFrameTime = other.m_RenderFrameTime;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_ClientStats = other.m_ClientStats;
    m_ClientFrameTime = other.m_ClientFrameTime;
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP, int depthBufferBPP, int fsaa)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (backBufferBPP >= 0)
        m_BackBufferBPP = backBufferBPP;
    if (frontBufferBPP >= 0)
        m_FrontBufferBPP = frontBufferBPP;
    if (depthBufferBPP >= 0)
        m_DepthBufferBPP = depthBufferBPP;
    if (fsaa >= 0)
        m_FSAA = fsaa;
    const int64_t samples = m_FSAA > 0 ? m_FSAA : 1;
    const int64_t bytes = int64_t(width) * height * (samples * (m_DepthBufferBPP + m_BackBufferBPP) + m_FrontBufferBPP);
    m_ScreenBytes = int32_t(bytes);
}

void GfxDeviceStats::AddBatch(int primitives, int vertices, int meshCount, GfxTimeTicks elapsed)
{
    if (!m_StatsEnabled)
        return;
    m_DrawStats.batches++;
    m_DrawStats.batchedCalls += meshCount;
    m_DrawStats.batchTime += elapsed;
    m_DrawStats.batchedTris += primitives;
    m_DrawStats.batchedVerts += vertices;
}

int GetPrimitiveCount(int indexCount, int topology)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return indexCount / 3;
        case kPrimitiveTriangleStripDeprecated: return indexCount > 2 ? indexCount - 2 : 0;
        case kPrimitiveQuads: return indexCount / 4 * 2;
        case kPrimitiveLines: return indexCount / 2;
        case kPrimitiveLineStrip: return indexCount > 1 ? indexCount - 1 : 0;
        case kPrimitivePoints: return indexCount;
        default: return 0;
    }
}
