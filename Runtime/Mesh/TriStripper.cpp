#include "Runtime/Mesh/TriStripper.h"

#include "External/Tristripper/Striper.h"

namespace
{
template<class T>
int CountTriangles(const T* strip, int length)
{
    int count = 0;
    for (int j = 0; j + 2 < length; ++j)
    {
        const T a = strip[j], b = strip[j + 1], c = strip[j + 2];
        count += (a != b && a != c && b != c) ? 1 : 0;
    }
    return count;
}

template<class S, class D>
void DestripifyInto(const S* strip, int length, D* out)
{
    for (int j = 0; j + 2 < length; ++j)
    {
        const S a = strip[j], b = strip[j + 1], c = strip[j + 2];
        if (a == b || a == c || b == c)
            continue;
        if (j & 1)
        {
            *out++ = D(b);
            *out++ = D(a);
        }
        else
        {
            *out++ = D(a);
            *out++ = D(b);
        }
        *out++ = D(c);
    }
}

template<class S, class A>
void DestripifyAppend(const S* strip, int length, A& out)
{
    const size_t old = out.size();
    out.resize_uninitialized(old + size_t(CountTriangles(strip, length)) * 3);
    DestripifyInto(strip, length, out.data() + old);
}
} // namespace

bool Stripify(const uint32_t* indices, int count, StripIndices32& out)
{
    out.clear();
    if (indices == nullptr || count < 3)
        return false;
    Striper striper;
    STRIPERCREATE create;
    create.NbFaces = uint32_t(count / 3);
    create.DFaces = indices;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result) || result.NbStrips != 1)
        return false;
    const uint32_t length = result.StripLengths[0];
    out.clear_dealloc();
    out.reserve(length);
    out.assign(result.StripRuns, result.StripRuns + length);
    return true;
}

int CountTrianglesInStrip(const uint16_t* strip, int length) { return CountTriangles(strip, length); }
int CountTrianglesInStrip(const uint32_t* strip, int length) { return CountTriangles(strip, length); }

void Destripify(const uint32_t* strip, int length, uint32_t* out, int) { DestripifyInto(strip, length, out); }
void Destripify(const uint16_t* strip, int length, uint16_t* out, int) { DestripifyInto(strip, length, out); }
void Destripify(const uint16_t* strip, int length, uint32_t* out, int) { DestripifyInto(strip, length, out); }
void Destripify(const uint32_t* strip, int length, StripIndices32& out) { DestripifyAppend(strip, length, out); }
void Destripify(const uint16_t* strip, int length, StripIndices32& out) { DestripifyAppend(strip, length, out); }
void Destripify(const uint16_t* strip, int length, StripIndices16& out) { DestripifyAppend(strip, length, out); }
