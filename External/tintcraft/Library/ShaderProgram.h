#pragma once
// One shader stage of a pass is a Program: the compiled variants (SubProgram) of one program block,
// each for one combination of shader keywords. At draw time the program picks the variant that best
// fits the globally enabled keywords; the choice is cached until the global keywords change.
// Programs are shared with work queued for the render thread and so carry an atomic reference count.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "External/tintcraft/Library/GpuProgram.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

namespace Tintcraft
{
class PropertySheet;
struct ParserProgram;
struct ParserSubProgram;
struct ParserBindChannels;

// Base of objects shared with the render thread: count 1 at creation; whoever drops it to 0 deletes.
class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject() = default;
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

private:
    std::atomic<int> m_RefCount;
};

class SubProgram
{
public:
    SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    static SubProgram* CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names);

    void SetPerFogModeParamsEnabled(bool enabled);
    // Parameter set for a fog mode; a negative or out-of-range mode gives set 0.
    GpuProgramParameters& GetParams(int fogMode);
    const GpuProgramParameters& GetParams(int fogMode) const;
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    void SetGpuProgram(GpuProgram* program) { m_GpuProgram = program; }

    void ApplySubProgram(int fogMode, const PropertySheet* sheet);
    void ApplySubProgram(int fogMode, const uint8_t* values);
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;

private:
    std::vector<GpuProgramParameters*> m_ParamSets;
    GpuProgramParameters* m_PerFogParams[kFogModeCount];
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram;
};

class Program : public ThreadSharedObject
{
public:
    explicit Program(int capacity);
    ~Program() override;

    static Program* CreateFromParsedProgram(const ParserProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names);

    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
    bool IsSupported() const { return m_HasSubPrograms && !m_HasUnsupported; }
    SubProgram* GetMatchingSubProgram();
    void ComputeSupportsShadows();
    uint32_t ComputeMeshComponentsAndShadows();
    bool GetSupportsShadows() const { return m_SupportsShadows; }
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;

    int GetSubProgramCount() const { return m_Count; }
    SubProgram* GetSubProgram(int i) const { return m_SubPrograms[i]; }
    ShaderKeywordSet GetKeywordSet(int i) const { return m_KeywordSets[i]; }

private:
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordSets;
    int m_Count;
    ShaderKeywordSet m_CachedKeywords;
    int m_CachedIndex;
    bool m_HasSubPrograms;
    bool m_HasUnsupported;
    bool m_SupportsShadows;
};

// Copies a parsed channel binding (29 components and both masks) and recomputes direct wiring.
ChannelAssigns ChannelsFromParsed(const ParserBindChannels& parsed);

// The value buffer of programs and passes: on the stack up to this size (alignment slack included).
enum { kMaxStackValueBufferBytes = 1999 };
}  // namespace Tintcraft
