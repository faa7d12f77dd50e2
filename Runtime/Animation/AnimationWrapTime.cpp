#include "Runtime/Animation/AnimationWrapTime.h"

#include <cmath>

namespace
{
float RepeatTime(float time, float start, float length)
{
    return (time - start) - length * std::floor((time - start) / length) + start;
}

float PingPongTime(float time, float start, float length)
{
    const float u = (time - start) - 2.0F * length * std::floor((time - start) / (2.0F * length)) - length;
    return length - std::fabs(u) + start;
}
}  // namespace

float WrapTime(float time, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float stop = range.second;
    if (time >= start && time < stop)
        return time;
    const float length = stop - start;
    switch (wrapMode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever:
        return time >= stop ? stop : start;
    case kWrapModeLoop:
        // Without a length there is nothing to repeat; dividing by it would give NaN.
        return length > 0.0F ? RepeatTime(time, start, length) : start;
    case kWrapModePingPong:
        return length > 0.0F ? PingPongTime(time, start, length) : start;
    default:
        return time;
    }
}
