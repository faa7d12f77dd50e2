#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"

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

template<int kMode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& input,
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
        if constexpr (kMode == kParticleSystemRenderBillboard)
        {
            const float c = std::cos(ps.rotation[i]);
            const float s = std::sin(ps.rotation[i]);
            const Vector3f da(s - c, s + c, 0.0F);
            const Vector3f db(s + c, c - s, 0.0F);
            const Vector3f a = da * h;
            const Vector3f b = db * h;
            const Vector3f na = inverseView.MultiplyVector3(da) * factor;
            const Vector3f nb = inverseView.MultiplyVector3(db) * factor;
            WriteVertex(out[0], p + a, bent + na, color, uv, 0);
            WriteVertex(out[1], p + b, bent + nb, color, uv, 1);
            WriteVertex(out[2], p - a, bent - na, color, uv, 2);
            WriteVertex(out[3], p - b, bent - nb, color, uv, 3);
        }
        else if constexpr (kMode == kParticleSystemRenderStretched)
        {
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
        else
        {
            const float theta = ps.rotation[i] + 0.7853982F;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            const Vector3f a = input.xSpan * c + input.ySpan * s;
            const Vector3f b = input.ySpan * c - input.xSpan * s;
            const Vector3f na = inverseView.MultiplyVector3(a) * factor;
            const Vector3f nb = inverseView.MultiplyVector3(b) * factor;
            WriteVertex(out[0], p + a * h, bent + na, color, uv, 0);
            WriteVertex(out[1], p + b * h, bent + nb, color, uv, 1);
            WriteVertex(out[2], p - a * h, bent - na, color, uv, 2);
            WriteVertex(out[3], p - b * h, bent - nb, color, uv, 3);
        }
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
        GenerateParticleGeometry<kParticleSystemRenderBillboard>(out, input, settings, particles, temp, first, end, modelView, inverseView);
        return true;
    case kParticleSystemRenderStretched:
        GenerateParticleGeometry<kParticleSystemRenderStretched>(out, input, settings, particles, temp, first, end, modelView, inverseView);
        return true;
    case kParticleSystemRenderHorizontalBillboard:
        GenerateParticleGeometry<kParticleSystemRenderHorizontalBillboard>(out, input, settings, particles, temp, first, end, modelView,
                                                                           inverseView);
        return true;
    case kParticleSystemRenderVerticalBillboard:
        GenerateParticleGeometry<kParticleSystemRenderVerticalBillboard>(out, input, settings, particles, temp, first, end, modelView,
                                                                         inverseView);
        return true;
    default:
        return false;
    }
}
