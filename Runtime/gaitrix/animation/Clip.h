#pragma once
// Clip data and sampling. A Clip is a constant holding float curves in one of two parts: a streamed part
// (time-ordered frames of cubic segments, read forward by a cursor) or a dense part (uniform samples),
// plus a binding constant with one float value per curve. When the streamed part has data it carries
// the curves, otherwise the dense part does; curve i is value i of the binding and of every output.
//
// The stream is a sequence of frames, 4-byte fields in native order: time (float), keyCount (int32), then
// keyCount keys of curveIndex (int32) and the cubic's four coefficients, value(t) = ((c0·d + c1)·d +
// c2)·d + c3 with d = t − frame time. The last frame is the terminal frame (time +infinity, no keys).
//
// Sampling trusts the data: a clip read from a file must pass ValidateClip once, when it is loaded.
// Sampling allocates nothing; a ClipMemory (cursor and per-curve caches) belongs to one playing instance
// and one thread at a time, the constant may be shared. Forward sampling consumes each frame once; a
// backward seek rescans from the first frame. A time equal to a frame's time is evaluated on the
// previous segment's end (the frame is consumed only by a later time).

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace gaitrix
{
namespace memory { class Allocator; }

namespace animation
{
    struct StreamedClip
    {
        uint32_t dataSize = 0;
        OffsetPtr<uint32_t> data;
        uint32_t curveCount = 0;

        static const char* GetTypeString() { return "StreamedClip"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(dataSize, "dataSize");
            OffsetPtrArrayTransfer<uint32_t> words(data, dataSize);
            transfer.Transfer(words, "data");
            transfer.Transfer(curveCount, "curveCount");
        }
    };

    struct DenseClip
    {
        int32_t m_FrameCount = 0;
        uint32_t m_CurveCount = 0;
        float m_SampleRate = 0.0F;
        float m_BeginTime = 0.0F;
        uint32_t m_SampleArraySize = 0;
        OffsetPtr<float> m_SampleArray;

        static const char* GetTypeString() { return "DenseClip"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_FrameCount, "m_FrameCount");
            transfer.Transfer(m_CurveCount, "m_CurveCount");
            transfer.Transfer(m_SampleRate, "m_SampleRate");
            transfer.Transfer(m_BeginTime, "m_BeginTime");
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_SampleArraySize, "m_SampleArraySize");
            OffsetPtrArrayTransfer<float> samples(m_SampleArray, m_SampleArraySize);
            transfer.Transfer(samples, "m_SampleArray");
        }
    };

    struct Clip
    {
        StreamedClip m_StreamedClip;
        DenseClip m_DenseClip;
        OffsetPtr<ValueArrayConstant> m_Binding;

        static const char* GetTypeString() { return "Clip"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_StreamedClip, "m_StreamedClip");
            transfer.Transfer(m_DenseClip, "m_DenseClip");
            transfer.Transfer(m_Binding, "m_Binding");
        }
    };

    struct ClipInput
    {
        float m_Time = 0.0F;
    };

    struct ClipOutput
    {
        ValueArray* m_Values = nullptr;
    };

    // One curve's active segment: its start time and the cubic's coefficients.
    struct SegmentCache
    {
        float time;
        float coeff[4];
    };

    struct StreamedClipMemory
    {
        SegmentCache* caches = nullptr;
        int32_t curveCount = 0;
        float time = 0.0F;
        int32_t readByteOffset = 0;
    };

    struct ClipMemory
    {
        // Per curve (streamed then dense): the skeleton node and the component (0..2 translation, 4..7
        // rotation, 8..10 scale) it drives, or (-1, -1).
        int32_t (*m_SkeletonBinding)[2] = nullptr;
        StreamedClipMemory m_StreamedClipMemory;
    };

    // The curve count of the part that carries the clip's curves.
    uint32_t GetClipCurveCount(const Clip& clip);

    // An empty clip whose binding has curveCount float values.
    Clip* CreateClipSimple(uint32_t curveCount, memory::Allocator& allocator);
    void DestroyClip(Clip* clip, memory::Allocator& allocator);
    void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator);
    void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator);

    ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator);
    void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);
    ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator);
    void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
    // A fresh cursor: caches for every curve (zeroed until the first seek fills them), time -infinity.
    bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
    void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);

    void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
    void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* out);
    float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time);
    void SampleClip(const DenseClip& clip, float time, float* out);
    float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time);

    // Samples every curve of the clip's data part at the input's time into the output's floats.
    void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
    float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, int32_t index);

    // What ValidateClip found wrong with a clip.
    enum class ClipFault
    {
        None,
        StreamTooLong,
        FrameOutsideData,
        NegativeKeyCount,
        TimeDecreasing,
        CurveIndexOutOfRange,
        MissingTerminalFrame,
        DataAfterTerminalFrame,
        TooManyCurves,
        DenseWithoutFrames,
        SampleCountMismatch,
        MissingBinding,
        BindingCountMismatch,
        BindingValueNotFloat,
        ValueNotFinite,
        Count
    };
    struct ClipValidation
    {
        ClipFault fault = ClipFault::None;
        // The byte offset of the frame in the stream, or the index of the binding entry, where it applies.
        uint32_t position = 0;
    };
    // A description of the fault, e.g. "a frame runs past the end of the stream".
    const char* GetClipFaultDescription(ClipFault fault);
    // Checks what sampling relies on: every frame inside the data, times never decreasing, curve indices
    // below curveCount, the terminal frame last, frames × curves dense samples, one float binding value
    // per curve of the data part.
    ClipValidation ValidateClip(const Clip& clip);
}
}
