#include "Runtime/Particles/ParticleSystemGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Math/PolynomialSinCos.h"

namespace
{
int TruncateKey(float value)
{
    // Outside the int range (and for a NaN) the key is INT_MIN, which sorts first.
    if (value >= -2147483648.0F && value < 2147483648.0F)
        return int(value);
    return INT_MIN;
}

float ParticleAge(const ParticleSystemParticles& ps, size_t i)
{
    return ps.startLifetime[i] - ps.lifetime[i];
}

// Texture coordinates and tangents of the four corners of particle i.
struct QuadUV
{
    Vector2f uv[4];
    float tangent[4][4];
};

void CalculateUV(const ParticleSystemGeomConstInputData& input, const ParticleSystemParticlesTempData& temp, size_t i, QuadUV& out)
{
    if (!input.usesSheetIndex)
    {
        static const float kCorner[4][2] = {{0.0F, 1.0F}, {1.0F, 1.0F}, {1.0F, 0.0F}, {0.0F, 0.0F}};
        for (int v = 0; v < 4; ++v)
        {
            out.uv[v] = Vector2f(kCorner[v][0], kCorner[v][1]);
            out.tangent[v][0] = kCorner[v][0];
            out.tangent[v][1] = kCorner[v][1];
            out.tangent[v][2] = 0.0F;
            out.tangent[v][3] = 0.0F;
        }
        return;
    }
    const float x = temp.sheetIndex[i] * input.numTilesTotal;
    const int frame = int(x);
    const float blend = x - float(frame);
    float uL[2], uR[2], vB[2], vT[2];
    for (int k = 0; k < 2; ++k)
    {
        const int f = frame + k;
        const int column = f % input.numTilesX;
        const int row = f / input.numTilesX;
        uL[k] = float(column) * input.invNumTilesX;
        uR[k] = uL[k] + input.invNumTilesX;
        vB[k] = (1.0F - input.invNumTilesY) - float(row) * input.invNumTilesY;
        vT[k] = vB[k] + input.invNumTilesY;
    }
    const float* us[4][2] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
    for (int v = 0; v < 4; ++v)
    {
        out.uv[v] = Vector2f(us[v][0][0], us[v][1][0]);
        out.tangent[v][0] = us[v][0][1];
        out.tangent[v][1] = us[v][1][1];
        out.tangent[v][2] = blend;
        out.tangent[v][3] = 0.0F;
    }
}

inline void WriteVertex(ParticleSystemVertex& out, const Vector3f& position, const Vector3f& normal, ColorRGBA32 color,
                        const QuadUV& uv, int corner)
{
    out.vert = position;
    out.normal = normal;
    out.color = color;
    out.uv = uv.uv[corner];
    for (int k = 0; k < 4; ++k)
        out.tangent[k] = uv.tangent[corner][k];
}

// Half the drawn size of particle i at camera-space depth z, limited by the view's width there.
inline float HalfSize(const ParticleSystemGeomConstInputData& input, float z, float size)
{
    return 0.5F * std::min(z * input.maxPlaneScale + input.maxOrthoSize, size);
}

// The rotated modes work a block of particles at a time: the first pass computes every particle's centre in
// view space and its two corner offsets and corner normals into arrays (no branches, so it runs four
// particles at a time); the second writes the vertices.
const size_t kCornerBlock = 128;

struct CornerBlock
{
    float px[kCornerBlock], py[kCornerBlock], pz[kCornerBlock];
    float a[3][kCornerBlock], b[3][kCornerBlock]; // [axis][particle]
    float na[3][kCornerBlock], nb[3][kCornerBlock];
};

// Corner offsets for sine s and cosine c: a and b are the offsets of corners 0 and 1 (2 and 3 mirror them),
// na and nb their normals, linear in (s, c): n = s * sineAxis + c * cosineAxis.
struct CornerAxes
{
    Vector3f aSine, aCosine, bSine, bCosine;
    Vector3f sineAxis, cosineAxis;
};

template<int kMode>
CornerAxes MakeCornerAxes(const ParticleSystemGeomConstInputData& input, const Matrix4x4f& inverseView)
{
    const float factor = input.bentNormalFactor;
    CornerAxes axes;
    if constexpr (kMode == kParticleSystemRenderBillboard)
    {
        axes.aSine = Vector3f(1.0F, 1.0F, 0.0F);
        axes.aCosine = Vector3f(-1.0F, 1.0F, 0.0F);
    }
    else
    {
        axes.aSine = input.ySpan;
        axes.aCosine = input.xSpan;
    }
    axes.bSine = -axes.aCosine;
    axes.bCosine = axes.aSine;
    axes.sineAxis = inverseView.MultiplyVector3(axes.aSine) * factor;
    axes.cosineAxis = inverseView.MultiplyVector3(axes.aCosine) * factor;
    return axes;
}

template<int kMode>
inline void ComputeCorners(CornerBlock& block, const CornerAxes& axes, const ParticleSystemGeomConstInputData& input,
                    const ParticleSystemParticles& ps, const ParticleSystemParticlesTempData& temp, size_t first, size_t n,
                    const Matrix4x4f& modelView, float angleOffset)
{
    // Everything the loop reads is copied into locals first, so that the compiler sees no store of the
    // loop reaching them.
    const float* m = modelView.GetPtr();
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
    const float m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    const float planeScale = input.maxPlaneScale, orthoSize = input.maxOrthoSize;
    const CornerAxes e = axes;
    const float* position = &ps.position[first].x;
    const float* rotation = &ps.rotation[first];
    const float* size = &temp.size[first];
    float half[kCornerBlock];
    // Positions are stored three floats apart, which four-wide registers do not load well: the centres
    // get a loop of their own.
    for (size_t k = 0; k < n; ++k)
    {
        const float wx = position[3 * k], wy = position[3 * k + 1], wz = position[3 * k + 2];
        block.px[k] = m0 * wx + m4 * wy + m8 * wz + m12;
        block.py[k] = m1 * wx + m5 * wy + m9 * wz + m13;
        block.pz[k] = m2 * wx + m6 * wy + m10 * wz + m14;
    }
    for (size_t k = 0; k < n; ++k)
        half[k] = 0.5F * std::min(block.pz[k] * planeScale + orthoSize, size[k]);
    uint32_t allInRange = ~0U;
    for (size_t k = 0; k < n; ++k)
    {
        const float h = half[k];
        float s, c;
        uint32_t inRange;
        PolynomialSinCos(rotation[k] + angleOffset, s, c, inRange);
        allInRange &= inRange;
        if constexpr (kMode == kParticleSystemRenderBillboard)
        {
            // The view-space corners of a billboard lie in the view plane: (s - c, s + c, 0) and
            // (s + c, c - s, 0) times h, the same values the general form gives for these axes. The
            // depth offsets stay the zeros the caller put there.
            block.a[0][k] = (s - c) * h;
            block.a[1][k] = (s + c) * h;
            block.b[0][k] = (s + c) * h;
            block.b[1][k] = (c - s) * h;
        }
        else
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                block.a[axis][k] = (e.aSine[axis] * s + e.aCosine[axis] * c) * h;
                block.b[axis][k] = (e.bSine[axis] * s + e.bCosine[axis] * c) * h;
            }
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            block.na[axis][k] = e.sineAxis[axis] * s + e.cosineAxis[axis] * c;
            block.nb[axis][k] = e.sineAxis[axis] * c - e.cosineAxis[axis] * s;
        }
    }
    if (allInRange != 0U)
        return;
    for (size_t k = 0; k < n; ++k)
    {
        const float angle = rotation[k] + angleOffset;
        if (std::fabs(angle) < 8192.0F)
            continue;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        const float h = 0.5F * std::min(block.pz[k] * input.maxPlaneScale + input.maxOrthoSize, size[k]);
        const Vector3f a = (axes.aSine * s + axes.aCosine * c) * h;
        const Vector3f b = (axes.bSine * s + axes.bCosine * c) * h;
        const Vector3f na = axes.sineAxis * s + axes.cosineAxis * c;
        const Vector3f nb = axes.sineAxis * c - axes.cosineAxis * s;
        for (int axis = 0; axis < 3; ++axis)
        {
            block.a[axis][k] = a[axis];
            block.b[axis][k] = b[axis];
            block.na[axis][k] = na[axis];
            block.nb[axis][k] = nb[axis];
        }
    }
}

template<int kMode>
void GenerateRotatedGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& input,
                             const ParticleSystemParticles& ps, const ParticleSystemParticlesTempData& temp, size_t first,
                             size_t end, const Matrix4x4f& modelView, const Matrix4x4f& inverseView)
{
    const Vector3f bent = input.bentNormalVector;
    const CornerAxes axes = MakeCornerAxes<kMode>(input, inverseView);
    const float angleOffset = kMode == kParticleSystemRenderBillboard ? 0.0F : 0.7853982F;
    QuadUV uv;
    if (!input.usesSheetIndex)
        CalculateUV(input, temp, first, uv);
    CornerBlock block;
    if constexpr (kMode == kParticleSystemRenderBillboard)
    {
        std::fill(std::begin(block.a[2]), std::end(block.a[2]), 0.0F);
        std::fill(std::begin(block.b[2]), std::end(block.b[2]), 0.0F);
    }
    for (size_t start = first; start < end; start += kCornerBlock)
    {
        const size_t n = std::min(end - start, kCornerBlock);
        ComputeCorners<kMode>(block, axes, input, ps, temp, start, n, modelView, angleOffset);
        for (size_t k = 0; k < n; ++k, out += 4)
        {
            const size_t i = start + k;
            if (input.usesSheetIndex)
                CalculateUV(input, temp, i, uv);
            const ColorRGBA32 color = temp.color[i];
            const Vector3f p(block.px[k], block.py[k], block.pz[k]);
            const Vector3f a(block.a[0][k], block.a[1][k], block.a[2][k]);
            const Vector3f b(block.b[0][k], block.b[1][k], block.b[2][k]);
            const Vector3f na(block.na[0][k], block.na[1][k], block.na[2][k]);
            const Vector3f nb(block.nb[0][k], block.nb[1][k], block.nb[2][k]);
            WriteVertex(out[0], p + a, bent + na, color, uv, 0);
            WriteVertex(out[1], p + b, bent + nb, color, uv, 1);
            WriteVertex(out[2], p - a, bent - na, color, uv, 2);
            WriteVertex(out[3], p - b, bent - nb, color, uv, 3);
        }
    }
}

void GenerateStretchedGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& input,
                               const ParticleSystemRendererData& settings, const ParticleSystemParticles& ps,
                               const ParticleSystemParticlesTempData& temp, size_t first, size_t end, const Matrix4x4f& modelView,
                               const Matrix4x4f& inverseView)
{
    const Vector3f bent = input.bentNormalVector;
    const float factor = input.bentNormalFactor;
    QuadUV uv;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = modelView.MultiplyPoint3(ps.position[i]);
        const float h = HalfSize(input, p.z, temp.size[i]);
        const ColorRGBA32 color = temp.color[i];
        CalculateUV(input, temp, i, uv);
        const Vector3f v = modelView.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) -
                           input.cameraVelocity * settings.cameraVelocityScale;
        Vector3f tail = p;
        float dx = 1.0F, dy = 0.0F;
        const float sqr = SqrMagnitude(v);
        if (sqr > 1e-5F)
        {
            const float k = temp.size[i] * settings.lengthScale / std::sqrt(sqr) + settings.velocityScale;
            tail = p - v * k;
            dx = p.z * tail.y - p.y * tail.z;
            dy = p.x * tail.z - p.z * tail.x;
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length != 0.0F)
            {
                dx /= length;
                dy /= length;
            }
        }
        const Vector3f d(dx, dy, 0.0F);
        const Vector3f offset = d * h;
        const Vector3f n = inverseView.MultiplyVector3(d) * factor;
        WriteVertex(out[0], p + offset, bent + n, color, uv, 0);
        WriteVertex(out[1], tail + offset, bent + n, color, uv, 1);
        WriteVertex(out[2], tail - offset, bent - n, color, uv, 2);
        WriteVertex(out[3], p - offset, bent - n, color, uv, 3);
    }
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
}
} // namespace

size_t GenerateSortIndices(ParticleSort* out, const Vector3f& viewAxis, const ParticleSystemParticles& particles,
                           ParticleSystemSortMode mode)
{
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        float value = 0.0F;
        if (mode == kParticleSystemSortByDistance)
            value = Dot(viewAxis, particles.position[i]) * 40000.0F;
        else if (mode == kParticleSystemSortYoungestFirst)
            value = ParticleAge(particles, i) * 40000.0F;
        else if (mode == kParticleSystemSortOldestFirst)
            value = ParticleAge(particles, i) * -40000.0F;
        out[i].index = int(i);
        out[i].key = TruncateKey(value);
    }
    return count;
}

void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, ParticleSystemSortMode mode,
          ParticleSystemParticlesTempData* temp, bool swapTempData)
{
    const size_t count = particles.array_size();
    if (count == 0)
        return;
    const Vector3f viewAxis(matrix[2], matrix[6], matrix[10]);
    // Small systems keep their records on the stack.
    alignas(16) ParticleSort local[248];
    std::unique_ptr<ParticleSort[]> heap;
    ParticleSort* records = local;
    if (count * sizeof(ParticleSort) + 15 > 1999)
    {
        heap.reset(new ParticleSort[count]);
        records = heap.get();
    }
    GenerateSortIndices(records, viewAxis, particles, mode);
    std::sort(records, records + count, ParticleSort::CompareValue);
    // Each record's key becomes the position its particle moves to; then cycles are swapped into place.
    for (size_t p = 0; p < count; ++p)
        records[records[p].index].key = int(p);
    for (size_t i = 0; i < count; ++i)
    {
        while (size_t(records[i].key) != i)
        {
            const size_t j = size_t(records[i].key);
            std::swap(records[i], records[j]);
            records[j].key = int(j);
            particles.element_swap(i, j);
            if (swapTempData && temp != nullptr)
                temp->element_swap(i, j);
        }
    }
}

void BuildGeomConstInputData(ParticleSystemGeomConstInputData& input, const Matrix4x4f& viewMatrix,
                             const ParticleSystemCameraInfo& camera, const ParticleSystemRendererData& settings,
                             int numTilesX, int numTilesY, bool usesSheetIndex)
{
    const float w = camera.farPlaneWorldSpaceLength;
    if (camera.orthographic)
    {
        input.maxPlaneScale = 0.0F;
        input.maxOrthoSize = w * settings.maxParticleSize;
    }
    else
    {
        input.maxPlaneScale = (settings.maxParticleSize * -w) / camera.farClip;
        input.maxOrthoSize = 0.0F;
    }
    input.viewMatrix = viewMatrix;
    input.cameraVelocity = viewMatrix.MultiplyVector3(camera.velocity);
    input.numTilesX = numTilesX;
    input.numTilesY = numTilesY;
    input.numTilesTotal = float(numTilesX * numTilesY);
    input.invNumTilesX = 1.0F / float(numTilesX);
    input.invNumTilesY = 1.0F / float(numTilesY);

    const int mode = settings.renderMode;
    Vector3f a(-1.0F, 0.0F, 0.0F);
    Vector3f b(0.0F, 0.0F, 1.0F);
    if (mode == kParticleSystemRenderVerticalBillboard)
    {
        a = NormalizeOrZero(Cross(Vector3f(0.0F, 1.0F, 0.0F), viewMatrix.MultiplyVector3(Vector3f(0.0F, 0.0F, 1.0F))));
        b = Vector3f(0.0F, 1.0F, 0.0F);
    }
    input.xSpan = viewMatrix.MultiplyVector3(a);
    input.ySpan = viewMatrix.MultiplyVector3(b);
    input.usesSheetIndex = usesSheetIndex;

    const float phi = settings.normalDirection * 90.0F * 0.017453292F;
    Vector3f n(0.0F, 0.0F, 1.0F);
    if (mode == kParticleSystemRenderHorizontalBillboard || mode == kParticleSystemRenderVerticalBillboard)
        n = viewMatrix.MultiplyVector3(NormalizeOrZero(Cross(input.xSpan, input.ySpan)));
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(viewMatrix.GetPtr(), inverse.GetPtr());
    input.bentNormalVector = inverse.MultiplyVector3(n * std::sin(phi));
    input.bentNormalFactor = (mode == kParticleSystemRenderBillboard ? 0.70710677F : 1.0F) * std::cos(phi);
}

bool DrawParticlesInternal(const ParticleSystemGeomConstInputData& input, const ParticleSystemRendererData& settings,
                           const Matrix4x4f& modelView, const Matrix4x4f& inverseView, const ParticleSystemParticles& particles,
                           const ParticleSystemParticlesTempData& temp, ParticleSystemVertex* out, size_t first, size_t count,
                           int renderMode)
{
    const size_t end = first + count;
    switch (renderMode)
    {
    case kParticleSystemRenderBillboard:
        GenerateRotatedGeometry<kParticleSystemRenderBillboard>(out, input, particles, temp, first, end, modelView, inverseView);
        return true;
    case kParticleSystemRenderStretched:
        GenerateStretchedGeometry(out, input, settings, particles, temp, first, end, modelView, inverseView);
        return true;
    case kParticleSystemRenderHorizontalBillboard:
    case kParticleSystemRenderVerticalBillboard:
        GenerateRotatedGeometry<kParticleSystemRenderHorizontalBillboard>(out, input, particles, temp, first, end, modelView,
                                                                          inverseView);
        return true;
    default:
        return false;
    }
}
