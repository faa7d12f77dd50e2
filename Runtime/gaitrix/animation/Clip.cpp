#include "Runtime/gaitrix/animation/Clip.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace animation
{
    namespace
    {
        constexpr uint32_t kFrameHeaderBytes = 8;
        constexpr uint32_t kKeyBytes = 20;
        // Caches and byte offsets are indexed with 32-bit signed values.
        constexpr uint32_t kMaxCurves = uint32_t(INT32_MAX) / sizeof(SegmentCache);

        template<class T>
        T Load(const uint8_t* bytes)
        {
            T value;
            std::memcpy(&value, bytes, sizeof(T));
            return value;
        }

        const uint8_t* StreamBytes(const StreamedClip& clip) { return reinterpret_cast<const uint8_t*>(clip.data.Get()); }

        float Evaluate(const SegmentCache& cache, float time)
        {
            float d = time - cache.time;
            return ((cache.coeff[0] * d + cache.coeff[1]) * d + cache.coeff[2]) * d + cache.coeff[3];
        }
    }

    uint32_t GetClipCurveCount(const Clip& clip)
    {
        return clip.m_StreamedClip.dataSize != 0 ? clip.m_StreamedClip.curveCount : clip.m_DenseClip.m_CurveCount;
    }

    Clip* CreateClipSimple(uint32_t curveCount, memory::Allocator& allocator)
    {
        Clip* clip = allocator.Construct<Clip>(8);
        if (clip == nullptr)
            return nullptr;
        ValueArrayConstant* binding = CreateValueArrayConstant(kFloatType, curveCount, allocator);
        if (binding == nullptr)
        {
            allocator.Deallocate(clip);
            return nullptr;
        }
        clip->m_Binding = binding;
        return clip;
    }

    void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator)
    {
        memory::DeallocateArray(allocator, clip.data);
        clip.dataSize = 0;
    }

    void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator)
    {
        memory::DeallocateArray(allocator, clip.m_SampleArray);
        clip.m_SampleArraySize = 0;
    }

    void DestroyClip(Clip* clip, memory::Allocator& allocator)
    {
        if (clip == nullptr)
            return;
        DestroyValueArrayConstant(clip->m_Binding.Get(), allocator);
        DestroyStreamedClip(clip->m_StreamedClip, allocator);
        DestroyDenseClip(clip->m_DenseClip, allocator);
        allocator.Deallocate(clip);
    }

    ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator)
    {
        ClipOutput* output = allocator.Construct<ClipOutput>(8);
        if (output == nullptr)
            return nullptr;
        ValueArrayConstant empty;
        output->m_Values = CreateValueArray(clip->m_Binding.IsNull() ? &empty : clip->m_Binding.Get(), allocator);
        if (output->m_Values == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        return output;
    }

    void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
    {
        if (output == nullptr)
            return;
        DestroyValueArray(output->m_Values, allocator);
        allocator.Deallocate(output);
    }

    bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
    {
        memory.caches = nullptr;
        memory.curveCount = 0;
        memory.time = -std::numeric_limits<float>::infinity();
        memory.readByteOffset = 0;
        if (clip.curveCount == 0)
            return true;
        if (clip.curveCount > kMaxCurves)
            return false;
        // Zeroed, so that a time before the first frame reads 0 rather than whatever the heap held.
        memory.caches = allocator.ConstructArray<SegmentCache>(clip.curveCount, 4);
        if (memory.caches == nullptr)
            return false;
        std::memset(static_cast<void*>(memory.caches), 0, clip.curveCount * sizeof(SegmentCache));
        memory.curveCount = int32_t(clip.curveCount);
        return true;
    }

    void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
    {
        memory::DeallocateArray(allocator, memory.caches);
        memory.curveCount = 0;
    }

    ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator)
    {
        ClipMemory* memory = allocator.Construct<ClipMemory>(8);
        if (memory == nullptr)
            return nullptr;
        uint64_t pairs = uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount;
        if (pairs != 0)
        {
            if (pairs <= kMaxCurves)
            {
                allocator.Profile(size_t(pairs) * sizeof(int32_t[2]), size_t(pairs), 4, "unknow", nullptr, 0);
                memory->m_SkeletonBinding = static_cast<int32_t(*)[2]>(allocator.Allocate(size_t(pairs) * sizeof(int32_t[2]), 4));
            }
            if (memory->m_SkeletonBinding == nullptr)
            {
                allocator.Deallocate(memory);
                return nullptr;
            }
            for (uint64_t i = 0; i < pairs; ++i)
                memory->m_SkeletonBinding[i][0] = memory->m_SkeletonBinding[i][1] = -1;
        }
        if (!CreateStreamedClipMemory(clip->m_StreamedClip, memory->m_StreamedClipMemory, allocator))
        {
            DestroyClipMemory(memory, allocator);
            return nullptr;
        }
        return memory;
    }

    void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        if (memory->m_SkeletonBinding != nullptr)
            allocator.Deallocate(memory->m_SkeletonBinding);
        DestroyStreamedClipMemory(memory->m_StreamedClipMemory, allocator);
        allocator.Deallocate(memory);
    }

    void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
    {
        if (time == memory.time || clip.dataSize == 0)
            return;
        if (memory.time > time)
        {
            memory.time = -std::numeric_limits<float>::infinity();
            memory.readByteOffset = 0;
            if (memory.caches != nullptr)
                std::memset(static_cast<void*>(memory.caches), 0, size_t(memory.curveCount) * sizeof(SegmentCache));
        }
        const uint8_t* bytes = StreamBytes(clip);
        uint32_t offset = uint32_t(memory.readByteOffset);
        for (;;)
        {
            const uint8_t* frame = bytes + offset;
            const float frameTime = Load<float>(frame);
            if (!(time > frameTime))
                break;
            const int32_t keyCount = Load<int32_t>(frame + 4);
            const uint8_t* key = frame + kFrameHeaderBytes;
            for (int32_t k = 0; k < keyCount; ++k, key += kKeyBytes)
            {
                SegmentCache& cache = memory.caches[Load<int32_t>(key)];
                cache.time = frameTime;
                std::memcpy(cache.coeff, key + 4, sizeof(cache.coeff));
            }
            offset += kFrameHeaderBytes + kKeyBytes * uint32_t(keyCount);
        }
        memory.readByteOffset = int32_t(offset);
        memory.time = time;
    }

    void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* out)
    {
        SeekClip(clip, memory, time);
        const int32_t count = memory.curveCount;
        const SegmentCache* caches = memory.caches;
        const __m128 t = _mm_set1_ps(time);
        int32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            __m128 c0 = _mm_loadu_ps(caches[i].coeff);
            __m128 c1 = _mm_loadu_ps(caches[i + 1].coeff);
            __m128 c2 = _mm_loadu_ps(caches[i + 2].coeff);
            __m128 c3 = _mm_loadu_ps(caches[i + 3].coeff);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            const __m128 d = _mm_sub_ps(t, _mm_setr_ps(caches[i].time, caches[i + 1].time, caches[i + 2].time, caches[i + 3].time));
            __m128 r = _mm_add_ps(_mm_mul_ps(c0, d), c1);
            r = _mm_add_ps(_mm_mul_ps(r, d), c2);
            r = _mm_add_ps(_mm_mul_ps(r, d), c3);
            _mm_storeu_ps(out + i, r);
        }
        for (; i < count; ++i)
            out[i] = Evaluate(caches[i], time);
    }

    float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time)
    {
        SeekClip(clip, memory, time);
        return Evaluate(memory.caches[index], time);
    }

    namespace
    {
        // The two frames around a time and the fraction between them. The position is clamped to
        // [-1, frame count] first: beyond that range the result does not change, and the integer
        // conversion stays defined for any time (also not-a-number, which reads frame 0).
        struct DenseFrames
        {
            const float* first;
            const float* second;
            float fraction;
        };
        DenseFrames FindDenseFrames(const DenseClip& clip, float time)
        {
            float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
            if (!(x >= -1.0F))
                x = -1.0F;
            if (x > float(clip.m_FrameCount))
                x = float(clip.m_FrameCount);
            const int32_t i = int32_t(x);
            const float f = x - float(i);
            const int32_t last = clip.m_FrameCount - 1;
            const int32_t i0 = i < 0 ? 0 : (i > last ? last : i);
            const int32_t i1 = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
            const float* samples = clip.m_SampleArray.Get();
            return DenseFrames{ samples + size_t(i0) * clip.m_CurveCount, samples + size_t(i1) * clip.m_CurveCount, f };
        }
    }

    void SampleClip(const DenseClip& clip, float time, float* out)
    {
        if (clip.m_FrameCount <= 0)
            return;
        const DenseFrames frames = FindDenseFrames(clip, time);
        for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
            out[c] = (frames.second[c] - frames.first[c]) * frames.fraction + frames.first[c];
    }

    float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time)
    {
        if (clip.m_FrameCount <= 0)
            return 0.0F;
        const DenseFrames frames = FindDenseFrames(clip, time);
        return (frames.second[index] - frames.first[index]) * frames.fraction + frames.first[index];
    }

    void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
    {
        float* out = output->m_Values->m_FloatValues.Get();
        if (clip->m_StreamedClip.dataSize != 0)
            SampleClip(clip->m_StreamedClip, memory->m_StreamedClipMemory, input->m_Time, out);
        else
            SampleClip(clip->m_DenseClip, input->m_Time, out);
    }

    float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, int32_t index)
    {
        if (clip->m_StreamedClip.dataSize != 0)
            return SampleClipAtIndex(clip->m_StreamedClip, memory->m_StreamedClipMemory, index, input->m_Time);
        return SampleClipAtIndex(clip->m_DenseClip, index, input->m_Time);
    }

    const char* GetClipFaultDescription(ClipFault fault)
    {
        static const char* const kDescriptions[] = {
            "no fault",
            "the stream is longer than 2 GB",
            "a frame runs past the end of the stream",
            "a frame has a negative key count",
            "a frame's time is below the previous frame's (or not a number)",
            "a key names a curve at or above the curve count",
            "the stream does not end with the terminal frame",
            "frames follow the terminal frame",
            "the curve count is too large",
            "the dense part has curves but no frames",
            "the dense sample count is not frames times curves",
            "the clip has curves but no binding",
            "the binding does not have one value per curve",
            "a binding value is not a float",
            "a key, sample, rate or time is not a finite number",
        };
        static_assert(sizeof(kDescriptions) / sizeof(kDescriptions[0]) == size_t(ClipFault::Count), "one description per fault");
        size_t i = size_t(fault);
        return i < size_t(ClipFault::Count) ? kDescriptions[i] : "unknown fault";
    }

    namespace
    {
        ClipValidation Fault(ClipFault fault, uint64_t position) { return ClipValidation{ fault, uint32_t(position) }; }

        ClipValidation ValidateStream(const StreamedClip& clip)
        {
            if (clip.curveCount > kMaxCurves)
                return Fault(ClipFault::TooManyCurves, 0);
            const uint64_t size = uint64_t(clip.dataSize) * 4;
            if (size > uint64_t(INT32_MAX))
                return Fault(ClipFault::StreamTooLong, 0);
            const uint8_t* bytes = StreamBytes(clip);
            uint64_t offset = 0;
            float previous = -std::numeric_limits<float>::infinity();
            bool terminal = false;
            while (offset < size)
            {
                if (terminal)
                    return Fault(ClipFault::DataAfterTerminalFrame, offset);
                if (offset + kFrameHeaderBytes > size)
                    return Fault(ClipFault::FrameOutsideData, offset);
                const float time = Load<float>(bytes + offset);
                const int32_t keyCount = Load<int32_t>(bytes + offset + 4);
                if (keyCount < 0)
                    return Fault(ClipFault::NegativeKeyCount, offset);
                if (offset + kFrameHeaderBytes + uint64_t(keyCount) * kKeyBytes > size)
                    return Fault(ClipFault::FrameOutsideData, offset);
                if (!(time >= previous))
                    return Fault(ClipFault::TimeDecreasing, offset);
                for (int32_t k = 0; k < keyCount; ++k)
                {
                    const uint8_t* key = bytes + offset + kFrameHeaderBytes + uint64_t(k) * kKeyBytes;
                    const int32_t curve = Load<int32_t>(key);
                    if (curve < 0 || uint32_t(curve) >= clip.curveCount)
                        return Fault(ClipFault::CurveIndexOutOfRange, offset);
                    // A coefficient that is no finite number makes every sample of the segment none.
                    for (int c = 0; c < 4; ++c)
                        if (!std::isfinite(Load<float>(key + 4 + 4 * c)))
                            return Fault(ClipFault::ValueNotFinite, offset);
                }
                terminal = keyCount == 0 && time == std::numeric_limits<float>::infinity();
                previous = time;
                offset += kFrameHeaderBytes + uint64_t(keyCount) * kKeyBytes;
            }
            if (!terminal)
                return Fault(ClipFault::MissingTerminalFrame, size);
            return ClipValidation();
        }
    }

    ClipValidation ValidateClip(const Clip& clip)
    {
        if (clip.m_StreamedClip.dataSize != 0)
        {
            ClipValidation stream = ValidateStream(clip.m_StreamedClip);
            if (stream.fault != ClipFault::None)
                return stream;
        }
        const DenseClip& dense = clip.m_DenseClip;
        if (dense.m_FrameCount < 0 || uint64_t(dense.m_FrameCount) * dense.m_CurveCount != dense.m_SampleArraySize)
            return Fault(ClipFault::SampleCountMismatch, 0);
        if (dense.m_CurveCount > kMaxCurves)
            return Fault(ClipFault::TooManyCurves, 0);
        if (dense.m_CurveCount != 0 && dense.m_FrameCount == 0 && clip.m_StreamedClip.dataSize == 0)
            return Fault(ClipFault::DenseWithoutFrames, 0);
        if (dense.m_SampleArraySize != 0)
        {
            if (!std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
                return Fault(ClipFault::ValueNotFinite, 0);
            for (uint32_t i = 0; i < dense.m_SampleArraySize; ++i)
                if (!std::isfinite(dense.m_SampleArray[i]))
                    return Fault(ClipFault::ValueNotFinite, i);
        }
        const uint32_t curves = GetClipCurveCount(clip);
        if (curves == 0)
            return ClipValidation();
        const ValueArrayConstant* binding = clip.m_Binding.Get();
        if (binding == nullptr)
            return Fault(ClipFault::MissingBinding, 0);
        if (binding->m_Count != curves)
            return Fault(ClipFault::BindingCountMismatch, binding->m_Count);
        for (uint32_t i = 0; i < binding->m_Count; ++i)
            if (binding->m_ValueArray[i].m_Type != kFloatType)
                return Fault(ClipFault::BindingValueNotFloat, i);
        return ClipValidation();
    }
}
}
