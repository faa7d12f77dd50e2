#pragma once
// The shadows library's module record: on InstallServices it installs the shadow maps service
// (IShadowMaps) that the render loops call.

struct EngineModule;
extern const EngineModule kShadowsModule;

class IShadowMaps;
// The library's implementation of the service (the object the module installs).
IShadowMaps& GetShadowMapsService();
