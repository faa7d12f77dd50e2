#include "Runtime/GfxDevice/BuiltinShaderParams.h"

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : m_VectorParams)
        v = Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    for (Matrix4x4f& m : m_MatrixParams)
        m.SetZero();
    for (Tintcraft::TexEnv*& t : m_TexEnvParams)
        t = nullptr;
    for (Vector4f& v : m_InstanceVectorParams)
        v = Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    for (int i = 0; i < 4; ++i)
        m_VectorParams[kShaderVecLightPosition0 + i].x = 1.0F;
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int gpuIndex, int rows, int cols, int)
{
    int index;
    if (!IsShaderInstanceMatrixParam(name, &index))
        return false;
    mat[index].gpuIndex = gpuIndex;
    mat[index].rows = uint16_t(rows);
    mat[index].cols = uint16_t(cols);
    return true;
}

bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int gpuIndex, int dim, int)
{
    int index;
    if (!IsShaderInstanceVectorParam(name, &index))
        return false;
    vec[index].gpuIndex = gpuIndex;
    vec[index].dim = uint16_t(dim);
    return true;
}

bool BuiltinShaderParamIndices::IsEmpty() const
{
    for (const MatrixParamData& m : mat)
        if (m.gpuIndex != -1)
            return false;
    for (const VectorParamData& v : vec)
        if (v.gpuIndex != -1)
            return false;
    return true;
}
