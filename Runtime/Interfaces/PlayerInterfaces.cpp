#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Interfaces/ILODGroupManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenResolutionRequests.h"

namespace
{
IPlayerPrefs* s_PlayerPrefs = nullptr;
ILODGroupManager* s_LODGroupManager = nullptr;
IScreenResolutionRequests* s_ScreenResolutionRequests = nullptr;
ICursorInitialization* s_CursorInitialization = nullptr;
}

IPlayerPrefs* GetIPlayerPrefs() { return s_PlayerPrefs; }
void SetIPlayerPrefs(IPlayerPrefs* prefs) { s_PlayerPrefs = prefs; }

ILODGroupManager* GetILODGroupManager() { return s_LODGroupManager; }
void SetILODGroupManager(ILODGroupManager* manager) { s_LODGroupManager = manager; }
IScreenResolutionRequests* GetIScreenResolutionRequests() { return s_ScreenResolutionRequests; }
void SetIScreenResolutionRequests(IScreenResolutionRequests* screen) { s_ScreenResolutionRequests = screen; }
ICursorInitialization* GetICursorInitialization() { return s_CursorInitialization; }
void SetICursorInitialization(ICursorInitialization* cursors) { s_CursorInitialization = cursors; }
