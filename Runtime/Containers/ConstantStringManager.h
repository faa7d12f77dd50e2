#pragma once
// The table of common strings that ConstantString shares without allocation. Entry 0 is the empty string
// and entry 1 "TextMesh". Entries never move or disappear until StaticCleanup; lookups take no lock, so
// additions must happen before other threads use the table.

#include <cstddef>

class ConstantStringManager
{
public:
    // The entry equal to the text (exact byte comparison), searched from index 0; null when none.
    const char* GetConstantString(const char* text) const;
    const char* GetEmptyString() const { return m_Strings[0]; }
    void AddConstantString(const char* text);
    void AddConstantStrings(const char* const* texts, size_t count);
    void ProfileCommonString(const char*) {}
    void DumpCommonStrings() {}

    size_t GetCount() const { return m_Count; }
    const char* GetString(size_t index) const { return index < m_Count ? m_Strings[index] : nullptr; }

    static void StaticInitialize();
    static void StaticCleanup();

    ConstantStringManager();
    ~ConstantStringManager();

private:
    const char** m_Strings;
    size_t m_Count;
    size_t m_Capacity;
};

// The singleton; created on first use when StaticInitialize has not run yet.
ConstantStringManager& GetConstantStringManager();
