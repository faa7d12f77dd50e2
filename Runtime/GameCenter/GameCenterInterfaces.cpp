#include <atomic>

#include "Runtime/GameCenter/IGameCenterBackend.h"
#include "Runtime/GameCenter/IGameCenterScripting.h"

// Read from the service's threads, so published atomically.
namespace
{
std::atomic<IGameCenterBackend*> s_GameCenterBackend{nullptr};
std::atomic<IGameCenterScripting*> s_GameCenterScripting{nullptr};
} // namespace

IGameCenterBackend* GetIGameCenterBackend() { return s_GameCenterBackend.load(); }
void SetIGameCenterBackend(IGameCenterBackend* backend) { s_GameCenterBackend.store(backend); }
IGameCenterScripting* GetIGameCenterScripting() { return s_GameCenterScripting.load(); }
void SetIGameCenterScripting(IGameCenterScripting* scripting) { s_GameCenterScripting.store(scripting); }
