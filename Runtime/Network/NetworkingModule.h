#pragma once
// The networking module: the network manager (149) in manager slot 14.

struct EngineModule;
extern const EngineModule kNetworkingModule;
