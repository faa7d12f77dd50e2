#include "Runtime/Procedural/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PackageData(kMemDynamicArray), m_IsPushed(false)
{
}

SubstanceArchive::~SubstanceArchive()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyPackageDestruction(this);
    for (auto& entry : m_LinkedBinaryData)
        NERIN_FREE(kMemSubstance, entry.second);
    m_LinkedBinaryData.clear();
}

bool SubstanceArchive::IsCloneDataAvailable(const NerinStr& prototypeName) const
{
    return m_LinkedBinaryData.find(prototypeName) != m_LinkedBinaryData.end();
}

const uint8_t* SubstanceArchive::GetLinkedBinaryData(const NerinStr& prototypeName) const
{
    auto it = m_LinkedBinaryData.find(prototypeName);
    return it != m_LinkedBinaryData.end() ? it->second : nullptr;
}

bool SubstanceArchive::SaveLinkedBinaryData(const NerinStr& prototypeName, const unsigned char* data, int size)
{
    if (IsCloneDataAvailable(prototypeName))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* block = size >= 0 ? malloc_internal(size > 0 ? size_t(size) : 1, 32, kMemSubstance, kAllocateOptionalMayFail, __FILE__, __LINE__) : nullptr;
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(block, data, size_t(size));
    m_LinkedBinaryData[prototypeName] = static_cast<uint8_t*>(block);
    return true;
}

void SubstanceArchive::PostInitializeClass()
{
    if (GetSubstanceSystemPtr() != nullptr)
        return;
    ThreadedSubstanceSystem* system = new ThreadedSubstanceSystem();
    SetSubstanceSystemPtr(system);
    SetIProceduralLevelLoading(system);
}

void SubstanceArchive::CleanupClass()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (GetIProceduralLevelLoading() == dynamic_cast<IProceduralLevelLoading*>(system))
        SetIProceduralLevelLoading(nullptr);
    SetSubstanceSystemPtr(nullptr);
    delete system;
}

NERIN_IMPLEMENT_CLASS(SubstanceArchive, &SubstanceArchive::InitializeClass, &SubstanceArchive::PostInitializeClass,
                      &SubstanceArchive::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
INSTANTIATE_TEMPLATE_TRANSFER(SubstanceArchive)
