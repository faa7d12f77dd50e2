#include "Runtime/Input/TouchPhaseEmulation.h"

namespace
{
float TouchDistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsEndPhase(int phase)
{
    return phase == Touch::kEnded || phase == Touch::kCanceled;
}
}

float TouchPhaseEmulation::GetMultiTapRadiusPixels(float dotsPerInch)
{
    static const float s_MultiTapRadiusPixels = dotsPerInch * 0.4F * 0.393701F;
    return s_MultiTapRadiusPixels;
}

TouchPhaseEmulation::TouchPhaseEmulation(float dotsPerInch, bool singlePointer)
    : m_DotsPerInch(dotsPerInch), m_SinglePointer(singlePointer)
{
    InitTouches();
}

void TouchPhaseEmulation::InitTouches()
{
    for (TouchImpl& touch : m_Touches)
        touch = TouchImpl();
    m_AllocatedFingerIDs = 0;
    m_FrameCount = 1;
    m_MultiTouchEnabled = !m_SinglePointer;
}

bool TouchPhaseEmulation::PassesMultiTapTest(const TouchImpl& touch, int64_t time, const Vector2f& position) const
{
    static const float s_MultiTapRadiusSqr = GetMultiTapRadiusPixels(m_DotsPerInch) * GetMultiTapRadiusPixels(m_DotsPerInch);
    return time - touch.timestamp < kMultiTapMilliseconds && TouchDistanceSquared(touch.pos, position) < s_MultiTapRadiusSqr;
}

int TouchPhaseEmulation::TakeLowestFreeFingerID()
{
    for (int id = 0; id < kMaxTouchCount; ++id)
        if ((m_AllocatedFingerIDs & (1u << id)) == 0)
        {
            m_AllocatedFingerIDs |= 1u << id;
            return id;
        }
    return -1;
}

int TouchPhaseEmulation::CompactFingerID(int fingerId)
{
    for (int id = 0; id < fingerId && id < kMaxTouchCount; ++id)
        if ((m_AllocatedFingerIDs & (1u << id)) == 0)
        {
            m_AllocatedFingerIDs |= 1u << id;
            if (fingerId >= 0 && fingerId < kMaxTouchCount)
                m_AllocatedFingerIDs &= ~(1u << fingerId);
            return id;
        }
    return fingerId;
}

void TouchPhaseEmulation::ExpireOld(TouchImpl& touch)
{
    if (touch.id >= 0 && touch.id < kMaxTouchCount)
        m_AllocatedFingerIDs &= ~(1u << touch.id);
    touch = TouchImpl();
}

void TouchPhaseEmulation::FreeExpiredTouches(int64_t frame, int64_t time)
{
    for (TouchImpl& touch : m_Touches)
        if (touch.frameUpdated < frame && touch.timestamp < time - kMultiTapMilliseconds && !touch.IsLive())
            ExpireOld(touch);
}

int TouchPhaseEmulation::CalculateTapCount(int64_t time, const Vector2f& position) const
{
    int count = 0;
    for (const TouchImpl& touch : m_Touches)
        if (PassesMultiTapTest(touch, time, position))
            count += touch.tapCount;
    return count;
}

bool TouchPhaseEmulation::IsExistingTouch(int pointerId) const
{
    for (const TouchImpl& touch : m_Touches)
        if (touch.pointerId == pointerId)
            return true;
    return false;
}

void TouchPhaseEmulation::AddTouchEvent(int pointerId, float x, float y, int phase, int64_t timestamp)
{
    if (IsMultiTouchEnabled() || pointerId <= 0)
        DispatchTouchEvent(pointerId, Vector2f(x, y), phase, timestamp, m_FrameCount);
}

void TouchPhaseEmulation::DispatchTouchEvent(int pointerId, const Vector2f& position, int phase, int64_t timestamp, int64_t frame)
{
    FreeExpiredTouches(m_FrameCount, timestamp);

    if (phase == Touch::kBegan)
    {
        TouchImpl* reused = nullptr;
        const TouchImpl* tapSource = nullptr;
        for (TouchImpl& touch : m_Touches)
        {
            if (touch.pointerId != pointerId || !touch.IsFinished())
                continue;
            if (touch.frameUpdated < m_FrameCount)
                reused = &touch;
            if (PassesMultiTapTest(touch, timestamp, position))
                tapSource = &touch;
        }
        // A pointer with nothing to reuse takes a free slot.
        if (reused == nullptr)
            for (TouchImpl& touch : m_Touches)
                if (touch.pointerId == -1 && !touch.IsLive() && touch.frameUpdated < m_FrameCount)
                {
                    reused = &touch;
                    break;
                }
        const int carried = tapSource != nullptr ? tapSource->tapCount : 0;
        if (reused == nullptr)
        {
            TakeLowestFreeFingerID();
            return;
        }
        if (reused->id < 0)
            reused->id = TakeLowestFreeFingerID();
        reused->pointerId = pointerId;
        reused->pos = position;
        reused->deltaPos = Vector2f(0.0F, 0.0F);
        reused->deltaTime = 0.0F;
        reused->phase = Touch::kBegan;
        reused->pendingPhase = 0;
        reused->frameBegan = frame;
        reused->timestamp = timestamp;
        reused->frameUpdated = frame;
        // A tap follows the last finished one of this pointer that lies within the multi-tap time and radius.
        reused->tapCount = tapSource != nullptr ? carried + 1 : 1;
        reused->id = CompactFingerID(reused->id);
        return;
    }

    TouchImpl* live = nullptr;
    for (TouchImpl& touch : m_Touches)
    {
        if (touch.pointerId != pointerId || touch.IsFinished())
            continue;
        if (live != nullptr)
            ExpireOld(*live);
        live = &touch;
    }
    if (live == nullptr)
        return;

    if (IsEndPhase(phase))
    {
        if (live->frameBegan == m_FrameCount)
            live->pendingPhase = phase;
        else
            live->phase = phase;
        if (phase == Touch::kCanceled)
            for (TouchImpl& other : m_Touches)
                if (&other != live && other.IsLive())
                    other.pendingPhase = Touch::kCanceled;
    }
    else if (phase == Touch::kMoved && live->phase == Touch::kStationary)
    {
        if (TouchDistanceSquared(live->pos, position) >= 0.5F * 0.5F)
            live->phase = Touch::kMoved;
    }
    if (live->pos.x != 0.0F || live->pos.y != 0.0F)
        live->deltaPos = Vector2f(position.x - live->pos.x, position.y - live->pos.y);
    live->pos = position;
    if (live->timestamp != 0)
        live->deltaTime = float(timestamp - live->timestamp) / 1000.0F;
    live->timestamp = timestamp;
    live->frameUpdated = frame;
}

void TouchPhaseEmulation::DiscardRedundantTouches()
{
    for (TouchImpl& touch : m_Touches)
    {
        const bool beganAndEndedNow = touch.frameUpdated == m_FrameCount && touch.frameBegan == m_FrameCount &&
                                      IsEndPhase(touch.pendingPhase) && touch.IsLive();
        if (!beganAndEndedNow)
            continue;
        TouchImpl* quicker = nullptr;
        for (TouchImpl& other : m_Touches)
            if (&other != &touch && other.pointerId == touch.pointerId && other.IsLive() && other.frameBegan == m_FrameCount &&
                other.frameUpdated == m_FrameCount && other.tapCount > touch.tapCount &&
                PassesMultiTapTest(other, touch.timestamp, touch.pos))
                quicker = &other;
        if (quicker != nullptr)
        {
            ExpireOld(touch);
            quicker->id = CompactFingerID(quicker->id);
        }
        else
            touch.id = CompactFingerID(touch.id);
    }
}

void TouchPhaseEmulation::PreprocessTouches()
{
    DiscardRedundantTouches();
}

void TouchPhaseEmulation::UpdateActiveTouches()
{
    for (TouchImpl& touch : m_Touches)
    {
        if (!touch.IsLive())
            continue;
        if (IsEndPhase(touch.pendingPhase))
        {
            touch.phase = touch.pendingPhase;
            touch.pendingPhase = 0;
        }
        else
            touch.phase = Touch::kStationary;
        touch.deltaPos = Vector2f(0.0F, 0.0F);
        touch.frameUpdated = m_FrameCount;
    }
}

void TouchPhaseEmulation::PostprocessTouches()
{
    ++m_FrameCount;
    UpdateActiveTouches();
}

int TouchPhaseEmulation::GetTouchCount() const
{
    int count = 0;
    for (const TouchImpl& touch : m_Touches)
        if (touch.frameUpdated == m_FrameCount)
            ++count;
    return count;
}

int TouchPhaseEmulation::GetActiveTouchCount() const
{
    int count = 0;
    for (const TouchImpl& touch : m_Touches)
        if (touch.IsLive())
            ++count;
    return count;
}

bool TouchPhaseEmulation::GetTouch(int index, Touch& touch) const
{
    int seen = 0;
    for (const TouchImpl& slot : m_Touches)
    {
        if (slot.frameUpdated != m_FrameCount)
            continue;
        if (seen == index)
        {
            touch = slot;
            return true;
        }
        ++seen;
    }
    return false;
}
