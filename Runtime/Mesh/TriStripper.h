#pragma once
// Conversions between triangle strips and triangle lists. A strip of n indices describes n - 2
// triangles: triangle j is (s[j], s[j+1], s[j+2]) for even j and (s[j+1], s[j], s[j+2]) for odd j, so
// every triangle keeps the winding of the first; triangles with a repeated index are degenerate joints
// and are left out of lists. Pure functions of their arguments, callable from any thread.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<uint32_t, 16, kMemGeometryTempId> StripIndices32;
typedef dynamic_array<uint16_t, 16, kMemGeometryTempId> StripIndices16;

// One strip holding exactly the triangles of the list (count / 3 of them, windings kept). False, with
// `out` empty, for fewer than three indices or a mesh with an edge shared by three or more triangles.
bool Stripify(const uint32_t* indices, int count, StripIndices32& out);

// Non-degenerate triangles of a strip (0 below three indices).
int CountTrianglesInStrip(const uint16_t* strip, int length);
int CountTrianglesInStrip(const uint32_t* strip, int length);

// Writes the strip's non-degenerate triangles, three indices each; `out` must hold three times
// CountTrianglesInStrip entries (the capacity is not consulted).
void Destripify(const uint32_t* strip, int length, uint32_t* out, int capacity);
void Destripify(const uint16_t* strip, int length, uint16_t* out, int capacity);
void Destripify(const uint16_t* strip, int length, uint32_t* out, int capacity);
// Appends the triangles; the array grows by exactly three times the triangle count.
void Destripify(const uint32_t* strip, int length, StripIndices32& out);
void Destripify(const uint16_t* strip, int length, StripIndices32& out);
void Destripify(const uint16_t* strip, int length, StripIndices16& out);
