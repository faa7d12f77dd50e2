#include "Runtime/Containers/ConstantStringManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
ConstantStringManager* s_Manager = nullptr;

RegisterRuntimeInitializeAndCleanup s_ConstantStringManagerCallbacks(&ConstantStringManager::StaticInitialize, &ConstantStringManager::StaticCleanup);
}

ConstantStringManager::ConstantStringManager() : m_Strings(nullptr), m_Count(0), m_Capacity(0)
{
    AddConstantString("");
    AddConstantString("TextMesh");
}

ConstantStringManager::~ConstantStringManager()
{
    for (size_t i = 0; i < m_Count; ++i)
        NERIN_FREE(kMemStaticString, const_cast<char*>(m_Strings[i]));
    NERIN_FREE(kMemDynamicArray, m_Strings);
}

const char* ConstantStringManager::GetConstantString(const char* text) const
{
    for (size_t i = 0; i < m_Count; ++i)
        if (std::strcmp(m_Strings[i], text) == 0)
            return m_Strings[i];
    return nullptr;
}

void ConstantStringManager::AddConstantString(const char* text)
{
    // The pointer array may grow; the strings themselves never move.
    if (m_Count == m_Capacity)
    {
        size_t capacity = m_Capacity ? m_Capacity * 2 : 8;
        const char** strings = static_cast<const char**>(NERIN_MALLOC(kMemDynamicArray, capacity * sizeof(const char*)));
        if (m_Count)
            std::memcpy(strings, m_Strings, m_Count * sizeof(const char*));
        NERIN_FREE(kMemDynamicArray, m_Strings);
        m_Strings = strings;
        m_Capacity = capacity;
    }
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(NERIN_MALLOC(kMemStaticString, length + 1));
    std::memcpy(copy, text, length + 1);
    m_Strings[m_Count++] = copy;
}

void ConstantStringManager::AddConstantStrings(const char* const* texts, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        AddConstantString(texts[i]);
}

void ConstantStringManager::StaticInitialize()
{
    if (s_Manager == nullptr)
        s_Manager = NERIN_NEW(ConstantStringManager, kMemString)();
}

void ConstantStringManager::StaticCleanup() { NERIN_DELETE(s_Manager, kMemString); }

ConstantStringManager& GetConstantStringManager()
{
    if (s_Manager == nullptr)
        ConstantStringManager::StaticInitialize();
    return *s_Manager;
}
