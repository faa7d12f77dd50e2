#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

int TLSAllocator::s_NextThreadAllocatorIndex = 0;

// The model is repeated here: a definition without it would turn every access into a call.
__thread BaseAllocator** TLSAllocator::s_tls_ThreadAllocatorTable __attribute__((tls_model("initial-exec"))) = nullptr;

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name)
    , m_UniqueThreadAllocatorIndex(s_NextThreadAllocatorIndex++)
{
}

void TLSAllocator::InitializeThreadTable()
{
    if (s_tls_ThreadAllocatorTable == nullptr)
        s_tls_ThreadAllocatorTable = static_cast<BaseAllocator**>(calloc_internal(kMaxThreadAllocators, sizeof(BaseAllocator*), 16, kMemThread, kAllocateOptionNone, "", 33));
}

void TLSAllocator::ThreadCleanup()
{
    BaseAllocator** table = s_tls_ThreadAllocatorTable;
    s_tls_ThreadAllocatorTable = nullptr;
    free_alloc_internal(table, kMemThread);
}

void TLSAllocator::SetCurrentAllocator(BaseAllocator* allocator)
{
    if (m_UniqueThreadAllocatorIndex >= kMaxThreadAllocators)
        return;
    InitializeThreadTable();
    if (s_tls_ThreadAllocatorTable != nullptr)
        s_tls_ThreadAllocatorTable[m_UniqueThreadAllocatorIndex] = allocator;
}

void TLSAllocator::ThreadInitialize(BaseAllocator* allocator)
{
    if (m_UniqueThreadAllocatorIndex >= kMaxThreadAllocators)
        return;
    InitializeThreadTable();
    if (s_tls_ThreadAllocatorTable != nullptr && s_tls_ThreadAllocatorTable[m_UniqueThreadAllocatorIndex] == nullptr)
        s_tls_ThreadAllocatorTable[m_UniqueThreadAllocatorIndex] = allocator;
}

bool TLSAllocator::IsAssigned() const { return GetCurrentAllocator() != nullptr; }

void* TLSAllocator::Allocate(size_t size, int align)
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->Allocate(size, align) : nullptr;
}

void* TLSAllocator::Reallocate(void* p, size_t size, int align)
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->Reallocate(p, size, align) : nullptr;
}

void TLSAllocator::Deallocate(void* p)
{
    if (BaseAllocator* a = GetCurrentAllocator())
        a->Deallocate(p);
}

bool TLSAllocator::Contains(const void* p)
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->Contains(p) : false;
}

bool TLSAllocator::CheckIntegrity()
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->CheckIntegrity() : true;
}

size_t TLSAllocator::GetAllocatedMemorySize() const
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->GetAllocatedMemorySize() : 0;
}

size_t TLSAllocator::GetAllocatorSizeTotalUsed() const
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->GetAllocatorSizeTotalUsed() : 0;
}

size_t TLSAllocator::GetReservedSizeTotal() const
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->GetReservedSizeTotal() : 0;
}

size_t TLSAllocator::GetPtrSize(const void* p) const
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->GetPtrSize(p) : 0;
}

void* TLSAllocator::GetProfilerHeader(const void* p) const
{
    BaseAllocator* a = GetCurrentAllocator();
    return a ? a->GetProfilerHeader(p) : nullptr;
}
