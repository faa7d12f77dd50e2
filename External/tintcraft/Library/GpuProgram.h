#pragma once
// The device side of one compiled program variant as the shader library sees it: a GPU program object
// that a device makes from program text (GfxDevice::CreateGpuProgram) and the parameter table that
// says which property values it reads. PrepareValues writes those values into a flat buffer, in table
// order: vector parameters (16 bytes each: the value, unused components zero), matrix parameters
// (64 bytes, column-major), texture parameters (one 80-byte TexEnvData each), buffer parameters (one
// 32-bit ComputeBufferID each). Devices read the buffer in the same order.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Tintcraft { class PropertySheet; }

// Ordinary (non-built-in) property names a pass reads, with the bytes their values take.
class PropertyNamesSet
{
public:
    enum { kFloatSize = 4, kVectorSize = 16, kMatrixSize = 64, kTexEnvSize = 80 };

    // Built-in names and -1 are ignored; a name counts its size once.
    void Add(Tintcraft::FastPropertyName name, int valueSize);
    bool Contains(Tintcraft::FastPropertyName name) const { return m_Names.count(name.index) != 0; }
    const std::set<int>& GetNames() const { return m_Names; }
    int GetValueSize() const { return m_ValueSize; }

private:
    std::set<int> m_Names;
    int m_ValueSize = 0;
};

class GpuProgramParameters
{
public:
    struct VectorParam { Tintcraft::FastPropertyName name; int index; int dim; int constantBuffer; };
    struct MatrixParam { Tintcraft::FastPropertyName name; int index; int rows; int cols; int constantBuffer; };
    struct TextureParam { Tintcraft::FastPropertyName name; int index; int samplerIndex; TextureDimension dim; };
    struct BufferParam { Tintcraft::FastPropertyName name; int index; };
    enum { kNotReady = 0, kReady = 2 };

    void AddVectorParam(int index, int dim, Tintcraft::FastPropertyName name, int constantBuffer, PropertyNamesSet* names);
    void AddMatrixParam(int index, Tintcraft::FastPropertyName name, int rows, int cols, int constantBuffer, PropertyNamesSet* names);
    void AddTextureParam(int index, int samplerIndex, Tintcraft::FastPropertyName name, TextureDimension dim, PropertyNamesSet* names);
    void AddBufferParam(int index, Tintcraft::FastPropertyName name, PropertyNamesSet* names);
    void MakeReady() { m_Readiness = kReady; }
    bool IsReady() const { return m_Readiness == kReady; }

    // Bytes PrepareValues writes.
    int GetValuesSize() const;
    // Writes the current values (looked up against the sheet) to dest; returns the end of what it wrote.
    uint8_t* PrepareValues(const Tintcraft::PropertySheet* sheet, uint8_t* dest) const;

    const std::vector<VectorParam>& GetVectorParams() const { return m_VectorParams; }
    const std::vector<MatrixParam>& GetMatrixParams() const { return m_MatrixParams; }
    const std::vector<TextureParam>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParam>& GetBufferParams() const { return m_BufferParams; }

private:
    std::vector<VectorParam> m_VectorParams;
    std::vector<MatrixParam> m_MatrixParams;
    std::vector<TextureParam> m_TextureParams;
    std::vector<BufferParam> m_BufferParams;
    int m_Readiness = kNotReady;
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // False once marked unsupported, or when the device cannot run the program's kind.
    virtual bool IsSupported() const { return !m_NotSupported; }
    void SetNotSupported(bool value) { m_NotSupported = value; }
    // Binds the program and uploads the prepared values.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;

private:
    bool m_NotSupported = false;
};

// Whether the program text's kind (by its leading marker: "!!ARBvp1.0", "!!ARBfp1.0", "!!GLSL") can run
// on the current device; every text for renderer kind 4.
bool CheckGpuProgramUsable(const char* source);
