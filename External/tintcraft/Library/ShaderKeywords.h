#pragma once
// Shader keywords select compiled program variants. Every keyword name is interned once into an index
// 0..63 (the 19 built-in names always hold 0..18, in a fixed order that light set-up relies on), and a
// set of keywords is one 64-bit mask over those indices. Main thread only (static initialisers may call
// keywords::Create before main).

#include <cstdint>
#include <string>

enum
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19
};

namespace keywords
{
// Index of the keyword, registered when new. With 64 keywords registered an unknown name gets 64,
// which names no keyword.
int Create(const std::string& name);
// Creates the registry holding the built-in keywords; keywords::Create calls it on first use.
void Initialize();
// Destroys the registry; a later Create starts again from the built-ins.
void Cleanup();
// Number of registered keywords (0 when the registry does not exist).
int GetKeywordCount();
}  // namespace keywords

class ShaderKeywordSet
{
public:
    ShaderKeywordSet() = default;
    explicit ShaderKeywordSet(uint64_t mask) : m_Mask(mask) {}

    // Indices outside 0..63 name no keyword: enable and disable do nothing, test is false.
    void Enable(int index) { if (IsValidIndex(index)) m_Mask |= (uint64_t(1) << index); }
    void Disable(int index) { if (IsValidIndex(index)) m_Mask &= ~(uint64_t(1) << index); }
    bool IsEnabled(int index) const { return IsValidIndex(index) && (m_Mask & (uint64_t(1) << index)) != 0; }
    void Reset() { m_Mask = 0; }
    uint64_t GetMask() const { return m_Mask; }
    void SetMask(uint64_t mask) { m_Mask = mask; }

    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return a.m_Mask == b.m_Mask; }
    friend bool operator!=(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return a.m_Mask != b.m_Mask; }

private:
    static bool IsValidIndex(int index) { return index >= 0 && index < kMaxShaderKeywords; }
    uint64_t m_Mask = 0;
};

// Strict ordering by mask as an unsigned 64-bit number; keys maps of sets.
struct CompareKeywordSets
{
    bool operator()(const ShaderKeywordSet& a, const ShaderKeywordSet& b) const { return a.GetMask() < b.GetMask(); }
};

// The keywords currently enabled for rendering.
extern ShaderKeywordSet g_ShaderKeywords;
