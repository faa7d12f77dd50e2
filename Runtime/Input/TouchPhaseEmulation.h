#pragma once
// TouchPhaseEmulation turns a stream of pointer events (pointer ID, position, phase, time stamp in
// milliseconds) into the per-frame touch list of touch devices: finger IDs 0 to 31, phases, position and
// time deltas and tap counts. A touch that begins and ends within one frame shows its began phase in that
// frame and its end in the next. Taps count up while they follow each other within 150 ms and the
// multi-tap radius (0.4 cm at the screen's dots per inch, fixed for the process on first use). No code
// of this player creates one: the platform answers the scripts' touch queries with no touches. Main
// thread.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct Touch
{
    enum Phase
    {
        kBegan = 0,
        kMoved = 1,
        kStationary = 2,
        kEnded = 3,
        kCanceled = 4
    };
    int id = -1;
    Vector2f pos;
    Vector2f deltaPos;
    float deltaTime = 0.0F;
    int tapCount = 0;
    int phase = kCanceled;
};

struct TouchImpl : Touch
{
    int64_t timestamp = 0;
    int pointerId = -1;
    int64_t frameUpdated = 0;
    int64_t frameBegan = 0;
    int pendingPhase = 0;

    bool IsLive() const { return phase != kEnded && phase != kCanceled; }
    bool IsFinished() const
    {
        return !IsLive() || pendingPhase == kEnded || pendingPhase == kCanceled;
    }
};

class TouchPhaseEmulation
{
public:
    enum { kMaxTouchCount = 32, kMultiTapMilliseconds = 150 };

    TouchPhaseEmulation(float dotsPerInch, bool singlePointer);
    void InitTouches();

    // Passed on when multi-touch is on or the pointer ID is 0 or below.
    void AddTouchEvent(int pointerId, float x, float y, int phase, int64_t timestamp);
    // Before the frame's touches are read: drops touches made redundant by a quicker multi-tap.
    void PreprocessTouches();
    // After the frame: next frame, then every live touch turns stationary (or takes its kept-back end).
    void PostprocessTouches();
    void UpdateActiveTouches();

    // Touches updated in the current frame, and touches not yet ended or canceled.
    int GetTouchCount() const;
    int GetActiveTouchCount() const;
    // The index-th touch, in slot order, among those updated in the current frame.
    bool GetTouch(int index, Touch& touch) const;

    bool IsMultiTouchEnabled() const { return !m_SinglePointer && m_MultiTouchEnabled; }
    void SetMultiTouchEnabled(bool enabled)
    {
        if (!m_SinglePointer)
            m_MultiTouchEnabled = enabled;
    }

    bool IsExistingTouch(int pointerId) const;
    // Takes over the lowest free finger ID when it is lower; returns the ID the touch now has.
    int CompactFingerID(int fingerId);
    void ExpireOld(TouchImpl& touch);
    // Frees ended or canceled touches last updated before `frame` whose time stamp is more than 150 ms
    // before `time`.
    void FreeExpiredTouches(int64_t frame, int64_t time);
    // The sum of the tap counts of all touches that pass the multi-tap test against the time and position.
    int CalculateTapCount(int64_t time, const Vector2f& position) const;

    int64_t GetFrame() const { return m_FrameCount; }
    uint32_t GetAllocatedFingerIDs() const { return m_AllocatedFingerIDs; }
    static float GetMultiTapRadiusPixels(float dotsPerInch);

private:
    void DispatchTouchEvent(int pointerId, const Vector2f& position, int phase, int64_t timestamp, int64_t frame);
    void DiscardRedundantTouches();
    bool PassesMultiTapTest(const TouchImpl& touch, int64_t time, const Vector2f& position) const;
    int TakeLowestFreeFingerID();

    TouchImpl m_Touches[kMaxTouchCount];
    uint32_t m_AllocatedFingerIDs = 0;
    int64_t m_FrameCount = 1;
    float m_DotsPerInch;
    bool m_MultiTouchEnabled = true;
    bool m_SinglePointer;
};
