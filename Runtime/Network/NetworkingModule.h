#pragma once
// The networking module: the network manager (149) in manager slot 14, and the stored forms of the
// network view (148) and the master server interface (155, slot 15).

struct EngineModule;
extern const EngineModule kNetworkingModule;
