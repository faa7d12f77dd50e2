#pragma once
// What cameras and lights ask of the camera effects (Runtime/Camera/Effects, which sits above them): the
// lens flares of the camera being rendered, and the halo and flare entries a light keeps. The halo and
// flare strengths are the level's render settings' (0.5 and 1 without any). While none is installed
// there are no halos or flares: lights get no handles (AddHalo 0, AddFlare -1) and cameras draw no flares.
// Main thread only.

#include <cstdint>

#include "Runtime/Utilities/ServiceSlot.h"

class Object;
class Vector3f;
class ColorRGBAf;

class ICameraEffects
{
public:
    virtual ~ICameraEffects() {}

    // Fades and draws the lens flares for the render manager's current camera.
    virtual void RenderFlares() = 0;

    virtual float GetHaloStrength() const = 0;
    virtual float GetFlareStrength() const = 0;

    // A new halo entry's handle; 0 for none.
    virtual int AddHalo() = 0;
    // colour: red in the lowest byte of the packed word.
    virtual void UpdateHalo(int handle, const Vector3f& position, uint32_t color, float size, uint32_t layers) = 0;
    virtual void DeleteHalo(int handle) = 0;

    // A new flare entry's handle; -1 for none.
    virtual int AddFlare() = 0;
    virtual void UpdateFlare(int handle, Object* flare, const Vector3f& positionOrDirection, bool directional, float brightness,
                             const ColorRGBAf& color, uint32_t layers, uint32_t ignoredLayers) = 0;
    virtual void DeleteFlare(int handle) = 0;
};

NERIN_SERVICE_ACCESSORS(ICameraEffects);
