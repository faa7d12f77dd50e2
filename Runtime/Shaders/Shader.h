#pragma once
// Shader (class 48): the asset that holds shader-language source text and, at run time, the parsed
// runtime shader built from it. Loading parses the text; a shader that cannot be built draws with the
// built-in magenta error shader, whose parsed form is shared by every such asset and by the default
// shader object. Shaders name other shaders (fallback, dependencies, used passes); those names are
// resolved against the saved dependency list when it is baked, else through the shader name registry,
// and parsed on demand when the found shader has not been parsed yet. Main thread only, except
// AwakeFromLoadThreaded and construction from the loading thread.

#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/NerinString.h"

class ChannelAssigns;
namespace Nerin { class Material; }
namespace Tintcraft
{
class IntShader;
class Pass;
class PropertySheet;
}

class Shader : public TextAsset
{
    NERIN_DECLARE_OBJECT(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE(Shader)
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    // A shader is known by the name its text declares.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    using TextAsset::SetScript;
    // Stores and parses the text; true when the result is supported.
    bool SetScript(const NerinStr& script) override;
    const NerinStr& GetScriptClassName() const override { return m_ShaderName; }

    void Parse(const char* text, size_t length);
    void PostLoad();

    bool IsSupported() const;
    int GetActiveSubShaderIndex() const;
    int GetMaximumShaderLOD() const;
    void SetMaximumShaderLOD(int lod);
    static int GetGlobalMaximumShaderLOD();
    static void SetGLobalMaximumShaderLOD(int lod);
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    bool IsGrabPass(int subShader, int pass) const;
    bool HasShadowCasterPass(int subShader) const;
    Tintcraft::PropertySheet* MakeProperties() const;
    Shader* GetDependency(const NerinStr& name);
    bool IsDependentOn(PPtr<Shader> other) const;
    static Shader* GetScreenClearShader() { return nullptr; }

    // Applies one pass; indices that name no pass (or a shader with nothing parsed) apply nothing.
    const ChannelAssigns* SetPass(int subShader, int pass, const Tintcraft::PropertySheet* props);
    const ChannelAssigns* SetShadowCasterPass(int subShader, const Tintcraft::PropertySheet* props);
    const ChannelAssigns* SetShadowCollectorPass(int subShader, const Tintcraft::PropertySheet* props);

    void AddMaterialUser(ListNode<Nerin::Material>& node);
    List<Nerin::Material>& GetUsers() { return m_Users; }

    Tintcraft::IntShader* GetParsedShader() const { return m_ParsedShader; }
    const NerinStr& GetShaderName() const { return m_ShaderName; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetNeedsParsing() const { return m_NeedsParsing; }
    Tintcraft::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Tintcraft::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }

    static void LoadDefaultTintcraftShader();
    static void UnloadDefaultTintcraftShader();
    static Shader* GetDefault();
    static Shader* LoadDefaultShaders() { return GetDefault(); }
    static void DeleteAllShaders(std::vector<int>& ids);
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();
    // After DeleteAllShaders and UnloadDefaultTintcraftShader: the listed shaders forget their parsed
    // forms (only the freed error shader can be left) so that none points at freed memory.
    static void ForgetParsedShaders(const std::vector<int>& ids);

private:
    void ParseOnDemand();
    void RefreshUserRenderQueues();
    friend Shader* FindTintcraftShader(const NerinStr& name, std::vector<PPtr<Shader>>& dependencies, bool isBaked);

    Tintcraft::IntShader* m_ParsedShader;
    Tintcraft::Pass* m_ShadowCasterPass;
    Tintcraft::Pass* m_ShadowCollectorPass;
    List<Nerin::Material> m_Users;
    NerinStr m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
};

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
    }
}

// The parsed default error shader; null before the first Shader and after unloading it.
extern Tintcraft::IntShader* gDefaultTintcraftShader;
// The source of the default error shader (150 bytes).
extern const char kDefaultShaderSource[];

// Finds the shader named name for a shader being parsed or linked: against the dependency list when it
// is baked, else through the name registry (recording what it finds in the list). Parses on demand.
Shader* FindTintcraftShader(const NerinStr& name, std::vector<PPtr<Shader>>& dependencies, bool isBaked);

// Engine shutdown: the default error shader, the device's built-in texture environments and the
// shader-language library.
void CleanupShaders();

// Connects texture environments to texture objects, the default textures and the materials that own
// their sheets; the shaders' module does this when it installs its services.
void InstallShaderTextureServices();

// CGProgram (class 109): program text kept as an asset; serialized exactly like TextAsset.
class CGProgram : public TextAsset
{
    NERIN_DECLARE_OBJECT(CGProgram, TextAsset)
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    ~CGProgram() override {}
    void SetCGProgram(const NerinStr& text);
    const NerinStr& GetScriptClassName() const override { return m_CGProgramName; }

private:
    NerinStr m_CGProgram;
    NerinStr m_CGProgramName;
};

void RegisterClass_Shader();
void RegisterClass_CGProgram();

// Hands the classes of this library (Shader, CGProgram, ScriptMapper, ComputeShader, Material) to the
// class registry; call before RegisterAllClasses.
void AddShaderClassesToRegistry();
