#pragma once
// Game time for the delayed calls, moved on by the test: Step goes one frame on, 20 ms unless told; the
// time and frame can be set too.

#include "Runtime/GameCode/CallDelayed.h"

class StepClock : public IDelayedCallClock
{
public:
    explicit StepClock(double startTime = 0, int startFrame = 0) : time(startTime), frame(startFrame) {}
    double GetCurTime() override { return time; }
    int GetFrameCount() override { return frame; }
    void Step(double seconds = 0.02)
    {
        frame++;
        time += seconds;
    }

    double time;
    int frame;
};
