#pragma once
// The device's current values of the built-in shader parameters, and where one GPU program wants the
// per-draw ones. Per-draw matrices are not stored: the device computes them when it applies a program.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace Tintcraft { class TexEnv; }

class BuiltinShaderParamValues
{
public:
    // All zero, except x = 1 for "nerin_LightPosition0" to "nerin_LightPosition3".
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_VectorParams[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_VectorParams[index]; }
    void SetVectorParam(int index, const Vector4f& v) { m_VectorParams[index] = v; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_MatrixParams[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_MatrixParams[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& m) { m_MatrixParams[index] = m; }
    // Texture environments are owned by the shader system; null until it sets one.
    Tintcraft::TexEnv* GetTexEnvParam(int index) const { return m_TexEnvParams[index]; }
    void SetTexEnvParam(int index, Tintcraft::TexEnv* texEnv) { m_TexEnvParams[index] = texEnv; }
    const Vector4f& GetInstanceVectorParam(int index) const { return m_InstanceVectorParams[index]; }
    void SetInstanceVectorParam(int index, const Vector4f& v) { m_InstanceVectorParams[index] = v; }

private:
    Vector4f m_VectorParams[kShaderVecBuiltinCount];
    Matrix4x4f m_MatrixParams[kShaderMatBuiltinCount];
    Tintcraft::TexEnv* m_TexEnvParams[kShaderTexEnvBuiltinCount];
    Vector4f m_InstanceVectorParams[kShaderInstanceVecCount];
};

struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int32_t gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
    };
    struct VectorParamData
    {
        int32_t gpuIndex = -1;
        uint16_t dim = 0;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    // Records a per-draw matrix (true) or leaves everything as it is (false); the buffer is not stored.
    bool CheckMatrixParam(const char* name, int gpuIndex, int rows, int cols, int constantBuffer);
    bool CheckVectorParam(const char* name, int gpuIndex, int dim, int constantBuffer);
    bool IsEmpty() const;
};
