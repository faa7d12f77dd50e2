#pragma once
// GraphicsSettings (class 30): the global manager of the graphics settings stored with the game; in the
// player one list, the shaders always included in a build. Its class hooks own the render manager: class
// initialisation creates it, class clean-up destroys it. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Allocator/STLAllocator.h"

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(GraphicsSettings)
public:
    typedef std::vector<PPtr<Shader>, stl_allocator<PPtr<Shader>, kMemRendererId>> ShaderArray;

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    // Keeps the list.
    void Reset() override {}
    void SetDefaultAlwaysIncludedShaders() {}
    bool IsAlwaysIncludedShader(PPtr<Shader> shader) const;
    ShaderArray& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

    static void InitializeClass();
    static void CleanupClass();

private:
    ShaderArray m_AlwaysIncludedShaders;
};

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

GraphicsSettings* GetGraphicsSettingsPtr();
void RegisterClass_GraphicsSettings();
