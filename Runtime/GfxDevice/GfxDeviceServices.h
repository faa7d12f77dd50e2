#pragma once
// Services the device layer asks of the subsystems above it, one interface each with its accessors.
// The provider installs it when it starts (see Runtime/Modules/EngineModule.h); while none is installed
// the device does what "nothing there" means, as each interface says. Installed on the main thread
// before rendering starts; the device may call them on the rendering thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/ServiceSlot.h"

class GfxThreadableDevice;
struct SkinMeshInfo;
namespace Tintcraft
{
class SubProgram;
class PropertySheet;
}

// The GPU program values of a pass. None installed: programs bind without values.
class IGpuProgramValues
{
public:
    virtual ~IGpuProgramValues() {}
    // Readies the parameters of one fog variant (through the device's CreateShaderParameters when
    // needed) and returns the size of their value buffer, 0 for none.
    virtual int GetValuesBufferSize(Tintcraft::SubProgram* program, FogMode fogMode, GfxThreadableDevice& device) = 0;
    // Fills a value buffer of that size from the property sheet.
    virtual void PrepareValues(Tintcraft::SubProgram* program, FogMode fogMode, const Tintcraft::PropertySheet* props, uint8_t* buffer) = 0;
};
NERIN_SERVICE_ACCESSORS(IGpuProgramValues);

// The built-in screen-clear shader. None installed: no clear by quad.
class IScreenClearShader
{
public:
    virtual ~IScreenClearShader() {}
    // Applies pass passIndex (0..3) of the shader's active sub-shader; false when there is no such
    // shader or it does not have exactly four passes.
    virtual bool ApplyPass(int passIndex) = 0;
};
NERIN_SERVICE_ACCESSORS(IScreenClearShader);

// CPU skinning of the mesh subsystem: the device copies each skin record into storage it owns, of
// GetSkinInfoSize bytes, and deforms it on the job scheduler. None installed: nothing is skinned.
class ISkinning
{
public:
    virtual ~ISkinning() {}
    virtual size_t GetSkinInfoSize() const = 0;
    // Placement copy of the record into dest.
    virtual void CopySkinInfo(void* dest, const SkinMeshInfo& source) = 0;
    virtual void DestroySkinInfo(SkinMeshInfo* info) = 0;
    virtual void SetSkinOutput(SkinMeshInfo* info, void* output) = 0;
    virtual void ReleaseSkinPose(SkinMeshInfo* info) = 0;
    // Runs on a job-scheduler worker.
    virtual void DeformSkinnedMesh(SkinMeshInfo* info) = 0;
};
NERIN_SERVICE_ACCESSORS(ISkinning);
