#pragma once
// The runtime form of a shader: a list of alternative sub-shaders in order of preference, each a list
// of passes with tags and a level of detail. At load the library drops the sub-shaders this device
// cannot run, appends the fallback shader's, and PostLoad picks the active one (the first within the
// LOD limit), which also gives the shader its render queue.
//
// Other shaders are found by name through a ShaderLookup the caller supplies (the shader asset wraps
// its dependency list and the name registry in one); without a lookup no other shader is found.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "External/tintcraft/Library/ShaderPass.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class ShaderErrors;

namespace Tintcraft
{
class IntShader;
class PropertySheet;
struct ParserShader;
struct ParserSubShader;

class ShaderLookup
{
public:
    virtual ~ShaderLookup() = default;
    // Called before a shader is built from scratch: forget previously recorded dependencies.
    virtual void BeginBuild() {}
    // The runtime shader of the shader with that name, or null.
    virtual IntShader* FindShader(const std::string& name) = 0;
    // The name of the shader being parsed, for messages.
    virtual std::string GetParsedShaderName() const;
};

enum
{
    kRenderPathVertexLit = 1,
    kRenderPathVertexLitLightmapped = 2,
    kRenderPathForward = 4,
    kRenderPathDeferred = 8,
    kRenderPathCount = 4
};

class SubShader
{
public:
    SubShader();
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    static SubShader* CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderLookup* lookup, ShaderErrors& errors);
    // A copy sharing the passes; derived state is recomputed by PostLoad.
    static SubShader* CreateFromSubShader(const SubShader& other);

    void PostLoad();
    bool IsSubShaderSupported(const PropertySheet* sheet);
    void CollectChannels(const PropertySheet* sheet);
    void InsertDefaultPass(Pass* pass);
    void FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const;
    const ChannelAssigns* ApplyShadowCasterPass(const PropertySheet* sheet);
    const ChannelAssigns* ApplyShadowCollectorPass(const PropertySheet* sheet);
    void MainThreadCleanup();

    // Appends a pass and counts it.
    void AddPass(Pass* pass);

    int GetValidPassCount() const { return m_PassCount; }
    int GetTotalPassCount() const { return int(m_Passes.size()); }
    Pass* GetPass(int i) const { return m_Passes[size_t(i)]; }
    const std::map<int, int>& GetTags() const { return m_Tags; }
    void SetTags(const std::map<int, int>& tags) { m_Tags = tags; }
    // Value ID of the tag, or -1.
    int GetTag(int tagID) const;
    uint32_t GetUsedChannels() const { return m_UsedChannels; }
    dynamic_array<int>& GetUsedPropertyNames() { return m_UsedPropertyNames; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    uint32_t GetRenderPaths() const { return m_RenderPaths; }
    bool GetHasForwardAdd() const { return m_HasForwardAdd; }
    bool GetSupportsFullForwardShadows() const { return m_FullForwardShadows; }
    bool GetOnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft; }
    bool GetCastsShadows() const { return m_CastsShadows; }
    Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    std::vector<Pass*> m_Passes;
    int m_PassCount;
    std::map<int, int> m_Tags;
    uint32_t m_UsedChannels;
    dynamic_array<int> m_UsedPropertyNames;
    int m_LOD;
    uint32_t m_RenderPaths;
    bool m_HasForwardAdd;
    bool m_FullForwardShadows;
    bool m_OnlyShadowPassesLeft;
    bool m_CastsShadows;
    Pass* m_ShadowCasterPass;
    Pass* m_ShadowCollectorPass;
    int m_RenderQueue;
};

class IntShader
{
public:
    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    static IntShader* CreateFromParsedShader(const ParserShader& parsed, ShaderLookup* lookup, ShaderErrors& errors);

    void PostLoad();
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const { return m_MaximumShaderLOD; }
    int GetTag(int tagID, bool activeOnly) const;
    int GetRenderQueue(int subShaderIndex) const;
    int GetRenderQueue() const { return m_RenderQueue; }
    const std::string* GetDependency(const std::string& name) const;
    // A new sheet holding the declared defaults; the caller owns it.
    PropertySheet* MakeProperties() const;
    void LinkShader(ShaderLookup* lookup, ShaderErrors& errors);
    void ResolveFallback(ShaderLookup* lookup);
    void MainThreadCleanup();

    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[size_t(i)]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    int GetRenderPathSubShader(int pathBitIndex) const { return m_RenderPathSubShaders[pathBitIndex]; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    const PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }
    const std::vector<std::pair<std::string, std::string>>& GetDependencies() const { return m_Dependencies; }
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }

private:
    std::vector<SubShader*> m_SubShaders;
    int m_RenderPathSubShaders[kRenderPathCount];
    int m_ActiveSubShader;
    int m_RenderQueue;
    int m_MaximumShaderLOD;
    bool m_IgnoreProjector;
    PropertySheet* m_DefaultProperties;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    std::string m_ParsedName;
};

// Named render queues with an optional signed offset: "Transparent+1" is 3001. False when no name
// matches; the queue is then unchanged.
bool ParseQueueAndOffset(const std::string& text, int& outQueue);

// The first counted pass of the sub-shader whose light-mode tag names that light mode (letter case
// ignored); null when none.
Pass* FindLightModePass(const SubShader& subShader, ShaderPassType lightMode);
// The same over every sub-shader of the shader, in order.
Pass* FindLightModePass(const IntShader& shader, ShaderPassType lightMode);

// Parses and builds one shader text. The parse tree (or null) is handed back in outTree and belongs
// to the caller. Null when the text does not parse, has errors or no sub-shader can run here.
IntShader* ParseShader(const char* text, size_t length, ShaderLookup* lookup, ParserShader** outTree, ShaderErrors& errors,
                       GfxDeviceRenderer renderer);
}  // namespace Tintcraft
