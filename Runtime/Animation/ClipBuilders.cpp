#include "Runtime/Animation/ClipBuilders.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace
{
const float kLowestTime = -std::numeric_limits<float>::max();

void AddKey(StreamedClipBuilder& builder, float time, int32_t curveIndex, float c0, float c1, float c2, float c3)
{
    if (builder.keys.size() == builder.keys.capacity())
        builder.keys.reserve(std::max<size_t>(1, builder.keys.capacity() * 2));
    BuildCurveKey key = {time, curveIndex, {c0, c1, c2, c3}};
    builder.keys.push_back(key);
}

template<class T>
void AddCurveKeys(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurveTpl<T>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    const int components = TToArray<T>::CoordinateCount;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    if (first.time != kLowestTime)
    {
        for (int c = 0; c < components; ++c)
            AddKey(builder, kLowestTime, firstCurve + c, 0.0F, 0.0F, 0.0F, TToArray<T>::Index(first.value, c));
    }
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 1; i < n; ++i)
    {
        curve.CalculateCacheData(cache, i - 1, i, 0.0F);
        for (int c = 0; c < components; ++c)
        {
            AddKey(builder, curve.GetKey(i - 1).time, firstCurve + c, TToArray<T>::Index(cache.coefficients[0], c), TToArray<T>::Index(cache.coefficients[1], c),
                   TToArray<T>::Index(cache.coefficients[2], c), TToArray<T>::Index(cache.coefficients[3], c));
        }
    }
    const KeyframeTpl<T>& last = curve.GetKey(n - 1);
    for (int c = 0; c < components; ++c)
        AddKey(builder, last.time, firstCurve + c, 0.0F, 0.0F, 0.0F, TToArray<T>::Index(last.value, c));
}

template<class T>
void SampleDense(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurveTpl<T>& source)
{
    if (source.GetKeyCount() == 0 || clip.m_SampleArray.IsNull())
        return;
    AnimationCurveTpl<T> curve = source;
    float* samples = clip.m_SampleArray.Get();
    for (int32_t i = 0; i < clip.m_FrameCount; ++i)
    {
        const float t = float(i) / clip.m_SampleRate + clip.m_BeginTime;
        const T value = curve.EvaluateClamp(t);
        for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
            samples[size_t(i) * clip.m_CurveCount + size_t(firstCurve + c)] = TToArray<T>::Index(value, c);
    }
}

void PutWord(dynamic_array<uint32_t, 4>& words, uint32_t v)
{
    words.push_back(v);
}
void PutFloat(dynamic_array<uint32_t, 4>& words, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    words.push_back(v);
}
}

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t expectedKeyCount)
{
    StreamedClipBuilder* builder = NERIN_NEW(StreamedClipBuilder, kMemAnimation);
    builder->curveCount = curveCount;
    if (expectedKeyCount != 0)
        builder->keys.reserve(expectedKeyCount);
    return builder;
}

void DestroyStreamedClipBuilder(StreamedClipBuilder* builder)
{
    NERIN_DELETE(builder, kMemAnimation);
}

void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurve& curve)
{
    AddCurveKeys(builder, firstCurve, curve);
}
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurveVec3& curve)
{
    AddCurveKeys(builder, firstCurve, curve);
}
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstCurve, const AnimationCurveQuat& curve)
{
    AddCurveKeys(builder, firstCurve, curve);
}

void ConvertCacheToBuildKeys(const AnimationCurve::Cache& cache, int32_t curveIndex, StreamedClipBuilder& builder)
{
    AddKey(builder, cache.startTime, curveIndex, cache.coefficients[0], cache.coefficients[1], cache.coefficients[2], cache.coefficients[3]);
}

bool CreateStreamClipConstant(StreamedClipBuilder& builder, gaitrix::animation::StreamedClip& clip, gaitrix::memory::Allocator& allocator)
{
    std::sort(builder.keys.begin(), builder.keys.end());
    dynamic_array<uint32_t, 4> words{MemLabelId(kMemAnimationId)};
    words.reserve(7 * (builder.keys.size() + 1));
    for (size_t i = 0; i < builder.keys.size();)
    {
        size_t end = i;
        while (end < builder.keys.size() && builder.keys[end].time == builder.keys[i].time)
            ++end;
        PutFloat(words, builder.keys[i].time);
        PutWord(words, uint32_t(end - i));
        for (; i < end; ++i)
        {
            const BuildCurveKey& key = builder.keys[i];
            PutWord(words, uint32_t(key.curveIndex));
            for (float c : key.coeff)
                PutFloat(words, c);
        }
    }
    PutFloat(words, std::numeric_limits<float>::infinity());
    PutWord(words, 0);

    uint32_t* data = allocator.ConstructArray<uint32_t>(words.size(), 4);
    clip.curveCount = builder.curveCount;
    if (data == nullptr)
    {
        clip.dataSize = 0;
        clip.data = nullptr;
        return false;
    }
    std::memcpy(data, words.data(), words.size() * 4);
    clip.dataSize = uint32_t(words.size());
    clip.data = data;
    return true;
}

bool CreateDenseClip(gaitrix::animation::DenseClip& clip, uint32_t curveCount, float beginTime, float stopTime, float sampleRate, gaitrix::memory::Allocator& allocator)
{
    float e = (stopTime - beginTime) * sampleRate;
    if (e >= 0.0F)
        e += 0.99999994F;
    // Also keeps a NaN or huge product to one frame.
    int32_t frames = e >= 1.0F && e < 16777216.0F ? int32_t(e) : 1;
    clip.m_FrameCount = frames;
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    const uint64_t count = uint64_t(frames) * curveCount;
    clip.m_SampleArraySize = 0;
    clip.m_SampleArray = nullptr;
    if (count == 0)
        return true;
    float* samples = count <= UINT32_MAX ? allocator.ConstructArray<float>(size_t(count), 4) : nullptr;
    if (samples == nullptr)
        return false;
    clip.m_SampleArraySize = uint32_t(count);
    clip.m_SampleArray = samples;
    return true;
}

void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurve& curve)
{
    SampleDense(clip, firstCurve, curve);
}
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurveVec3& curve)
{
    SampleDense(clip, firstCurve, curve);
}
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int32_t firstCurve, const AnimationCurveQuat& curve)
{
    SampleDense(clip, firstCurve, curve);
}
