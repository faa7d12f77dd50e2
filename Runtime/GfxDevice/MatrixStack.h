#pragma once
// A fixed-depth stack of 16 matrices, used by the script-facing immediate-mode GL interface to save and
// restore the device's matrices. Overflow and underflow log an error and leave the stack unchanged.
// Main thread only.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum { kStackDepth = 16 };

    MatrixStack() { Reset(); }

    // Depth 1 with the identity on top.
    void Reset();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    const Matrix4x4f& GetMatrix4x4f(int index) const { return m_Matrices[index]; }
    int GetDepth() const { return m_Depth; }
    void SetMatrix(const float matrix[16]);
    void SetCurrentIdentity();
    // top = top * matrix.
    void MultMatrix(const float matrix[16]);
    // Copies the top into a new level.
    void Push();
    // Stores matrix in the current top level, then opens a new level without writing it: after the
    // matching Pop the top is matrix again.
    void Push(const float matrix[16]);
    void Pop();

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};
