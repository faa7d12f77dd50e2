#include "Runtime/Particles/ParticleSystemModules.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both bounds written first, so that a NaN becomes the lower bound.
float ClampModuleValue(float value, float lo, float hi)
{
    return std::min(std::max(lo, value), hi);
}

void SetModuleScalarAndRebuild(MinMaxCurve& curve, float scalar)
{
    curve.scalar = scalar;
    BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
}
}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(4), radius(1.0F), angle(25.0F), length(5.0F), boxX(1.0F), boxY(1.0F), boxZ(1.0F),
      placementMode(0), randomDirection(false), m_Random(0)
{
}

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, 0, 9);
    placementMode = std::clamp(placementMode, 0, 2);
    angle = ClampModuleValue(angle, 0.0F, 90.0F);
    radius = std::max(0.01F, radius);
    length = std::max(0.0F, length);
    boxX = std::max(0.0F, boxX);
    boxY = std::max(0.0F, boxY);
    boxZ = std::max(0.0F, boxZ);
}

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0F), randomRow(true)
{
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    // Truncation of a float outside the int range (or a NaN) is undefined; such cycles count as one.
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0F && whole < 2147483648.0F ? whole : 1.0F;
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    SetModuleScalarAndRebuild(frameOverTime, ClampModuleValue(frameOverTime.scalar, 0.0F, 1.0F));
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampModuleValue(dampen, 0.0F, 1.0F);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        SetModuleScalarAndRebuild(*curve, std::max(0.0F, curve->scalar));
}

void SizeBySpeedModule::CheckConsistency()
{
    range.x = std::min(range.x, range.y - 0.001F);
}

void RotationBySpeedModule::CheckConsistency()
{
    range.y = std::max(range.y, range.x + 0.001F);
}

void ColorBySpeedModule::CheckConsistency()
{
    range.x = std::min(range.x, range.y - 0.001F);
}


void CollisionModule::CheckConsistency()
{
    dampen = ClampModuleValue(dampen, 0.0F, 1.0F);
    bounce = ClampModuleValue(bounce, 0.0F, 2.0F);
    energyLossOnCollision = ClampModuleValue(energyLossOnCollision, 0.0F, 1.0F);
    particleRadius = std::max(0.01F, particleRadius);
}
