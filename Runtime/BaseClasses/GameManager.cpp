#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
void ClearManagerFromContext(Object* manager)
{
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        if (context.m_Managers[i] == manager)
            context.m_Managers[i] = nullptr;
}
}

GameManager::~GameManager() { ClearManagerFromContext(this); }
GlobalGameManager::~GlobalGameManager() { ClearManagerFromContext(this); }
LevelGameManager::~LevelGameManager() { ClearManagerFromContext(this); }

NERIN_IMPLEMENT_ABSTRACT_CLASS(GameManager, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_ABSTRACT_CLASS(GlobalGameManager, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_ABSTRACT_CLASS(LevelGameManager, nullptr, nullptr, nullptr)

// The describing and checked-reading entries open the root node typed with the base's own name.
#define NERIN_IMPLEMENT_MANAGER_BASE_SERIALIZE(x)                                                        \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }        \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); }         \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }                 \
    void x::VirtualRedirectTransfer(ProxyTransfer& transfer) { SerializeDetail::TransferRootProxy(*this, transfer, #x); } \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { Transfer(transfer); }          \
    void x::VirtualRedirectTransfer(SafeBinaryRead& transfer) { SerializeDetail::TransferRootSafe(*this, transfer, #x); } \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

NERIN_IMPLEMENT_MANAGER_BASE_SERIALIZE(GlobalGameManager)
NERIN_IMPLEMENT_MANAGER_BASE_SERIALIZE(LevelGameManager)
