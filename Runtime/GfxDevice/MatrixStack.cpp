#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/Utilities/LogAssert.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::SetMatrix(const float matrix[16])
{
    CopyMatrix(matrix, m_Matrices[m_Depth - 1].GetPtr());
}

void MatrixStack::SetCurrentIdentity()
{
    m_Matrices[m_Depth - 1].SetIdentity();
}

void MatrixStack::MultMatrix(const float matrix[16])
{
    const Matrix4x4f other(matrix);
    const Matrix4x4f top = m_Matrices[m_Depth - 1];
    MultiplyMatrices4x4(&top, &other, &m_Matrices[m_Depth - 1]);
}

void MatrixStack::Push()
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
    ++m_Depth;
}

void MatrixStack::Push(const float matrix[16])
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    CopyMatrix(matrix, m_Matrices[m_Depth - 1].GetPtr());
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}
