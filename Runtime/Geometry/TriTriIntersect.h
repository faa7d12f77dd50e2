#pragma once
// Triangle-triangle intersection with the segment where two triangles cross.

#include "Runtime/Math/Vector3.h"

// True when the triangles (a0, a1, a2) and (b0, b1, b2) meet. outCoplanar is set when the triangles lie
// in one plane; then the points are not written. Otherwise, and only when the result is true,
// outPoint0 and outPoint1 receive the ends of the shared segment. Any output may be null.
bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2,
    const Vector3f& b0, const Vector3f& b1, const Vector3f& b2,
    Vector3f* outPoint0, Vector3f* outPoint1, bool* outCoplanar);
