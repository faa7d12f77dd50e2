#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"

namespace
{
    LODGroupManager* gLODGroupManager = nullptr;

    float ClampFade(float fade) { return std::min(std::max(fade, 0.0F), 0.999F); }

    // The first level from `firstLevel` whose distance term exceeds `distance` (compared squared when
    // `squared`): its bit, and both levels with the fade when `distance` lies within the fade band.
    void SelectLevel(const LODGroupManager::LODSelectionData& record, int firstLevel, float distance, float distanceSqr, bool squared,
                     uint8_t& outMask, float& outFade)
    {
        outMask = 0;
        outFade = 0.0F;
        for (int i = std::max(firstLevel, 0); i < record.lodCount; ++i)
        {
            const float levelDistance = record.lodDistances[i];
            const bool inside = squared ? levelDistance * levelDistance > distanceSqr : levelDistance > distance;
            if (!inside)
                continue;
            const uint32_t bit = 1u << i;
            const float remaining = levelDistance - (squared ? std::sqrt(distanceSqr) : distance);
            if (record.fadeDistance != 0.0F && record.fadeDistance > remaining)
            {
                outMask = uint8_t(bit | (bit << 1));
                outFade = remaining / record.fadeDistance;
            }
            else
            {
                outMask = uint8_t(bit);
                outFade = 1.0F;
            }
            return;
        }
    }
}

LODGroupManager::LODGroupManager()
    : m_LODMasks(kMemDynamicArray), m_LODFades(kMemDynamicArray), m_SelectionData(kMemDynamicArray), m_LODBias(1.0F), m_MaximumLODLevel(0)
{
    m_LODMasks.push_back(uint8_t(0));
    m_LODFades.push_back(0.0F);
    m_SelectionData.push_back(LODSelectionData());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_SelectionData.size());
    m_LODMasks.push_back(uint8_t(0));
    m_LODFades.push_back(0.0F);
    m_SelectionData.push_back(LODSelectionData());
    group.SetLODGroupManagerIndexInternal(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    m_SelectionData[size_t(index)].forceLODMask = 0;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupManagerIndex();
    const int last = int(m_SelectionData.size()) - 1;
    if (index <= 0 || index > last)
    {
        group.SetLODGroupManagerIndexInternal(-1);
        return;
    }
    m_LODMasks[size_t(index)] = m_LODMasks[size_t(last)];
    m_LODFades[size_t(index)] = m_LODFades[size_t(last)];
    m_LODMasks.pop_back();
    m_LODFades.pop_back();
    LODGroup* moved = m_SelectionData[size_t(last)].group;
    m_SelectionData[size_t(index)] = m_SelectionData[size_t(last)];
    m_SelectionData.pop_back();
    if (index != last && moved != nullptr)
        moved->NotifyLODGroupManagerIndexChange(index);
    group.SetLODGroupManagerIndexInternal(-1);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index <= 0 || size_t(index) >= m_SelectionData.size())
        return;
    LODSelectionData& record = m_SelectionData[size_t(index)];
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    // The record holds kMaximumLODLevels distances; a group never has more levels than that.
    record.lodCount = std::min(group.GetLODCount(), kMaximumLODLevels);
    float largest = 0.0F;
    for (int i = 0; i < record.lodCount; ++i)
    {
        record.lodDistances[i] = CalculateLODDistance(group.GetLOD(i).screenRelativeHeight, worldSize);
        largest = std::max(largest, record.lodDistances[i]);
    }
    for (int i = record.lodCount; i < kMaximumLODLevels; ++i)
        record.lodDistances[i] = 0.0F;
    record.maxDistanceSqr = largest * largest;

    const float transition = group.GetScreenRelativeTransitionHeight();
    record.fadeDistance = 0.0F;
    if (transition > 0.00001F && record.lodCount > 0)
    {
        const float firstHeight = group.GetLOD(0).screenRelativeHeight;
        record.fadeDistance = worldSize / (firstHeight - transition) - worldSize / firstHeight;
    }
}

const uint8_t* LODGroupManager::CalculateLODMasks(const CullingParameters& parameters)
{
    const float halfHeight = parameters.isOrthographic ? parameters.orthoSize : CalculateFOVHalfAngle(parameters);
    const float scale = 2.0F * halfHeight / m_LODBias;
    for (size_t k = 1; k < m_SelectionData.size(); ++k)
    {
        const LODSelectionData& record = m_SelectionData[k];
        uint8_t mask = 0;
        float fade = 0.0F;
        if (record.forceLODMask != 0)
        {
            mask = uint8_t(record.forceLODMask & 0xFF);
            fade = 1.0F;
        }
        else if (!parameters.isOrthographic)
        {
            const float distance = scale * Magnitude(record.worldReferencePoint - parameters.lodPosition);
            const float distanceSqr = distance * distance;
            if (distanceSqr <= record.maxDistanceSqr)
                SelectLevel(record, m_MaximumLODLevel, distance, distanceSqr, true, mask, fade);
        }
        else
            SelectLevel(record, m_MaximumLODLevel, scale, 0.0F, false, mask, fade);
        m_LODMasks[k] = mask;
        m_LODFades[k] = fade;
    }
    return m_LODMasks.data();
}

float LODGroupManager::CalculateLODFade(uint32_t groupIndex, uint32_t rendererMask) const
{
    if (rendererMask == 0 || groupIndex >= m_LODMasks.size())
        return 0.999F;
    const uint32_t active = m_LODMasks[groupIndex];
    if ((active & ~rendererMask) == 0)
        return 0.999F;
    // The level being faded out of: the only bit, or the lower of two.
    const uint32_t fadingOut = active & (~active + 1u);
    const float fade = m_LODFades[groupIndex];
    return (rendererMask & fadingOut) != 0 ? ClampFade(fade) : ClampFade(1.0F - fade);
}

void LODGroupManager::ClearAllForceLODMask()
{
    for (LODSelectionData& record : m_SelectionData)
        record.forceLODMask = 0;
}

void InitializeLODGroupManager()
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = NERIN_NEW(LODGroupManager, kMemRenderer)();
    SetILODGroupManager(gLODGroupManager);
}

void CleanupLODGroupManager()
{
    if (GetILODGroupManager() == gLODGroupManager)
        SetILODGroupManager(nullptr);
    if (gLODGroupManager != nullptr)
        NERIN_DELETE(gLODGroupManager, kMemRenderer);
}

LODGroupManager& GetLODGroupManager()
{
    return *gLODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager;
}

float CalculateFOVHalfAngle(const CullingParameters& parameters)
{
    return std::tan(parameters.lodFieldOfView / 360.0F * 2.0F * 3.14159265358979F * 0.5F);
}

float DistanceToRelativeHeight(const CullingParameters& parameters, float distance, float size)
{
    if (parameters.isOrthographic)
        return size * 0.5F / parameters.orthoSize;
    return size * 0.5F / (distance * CalculateFOVHalfAngle(parameters));
}

float CalculateLODDistance(float relativeHeight, float size)
{
    return size / relativeHeight;
}

void CalculateLODFudge(const CullingParameters& parameters, float out[2])
{
    const float halfHeight = parameters.isOrthographic ? parameters.orthoSize : CalculateFOVHalfAngle(parameters);
    out[0] = 2.0F * halfHeight;
    out[1] = 2.0F * halfHeight / float(parameters.cameraPixelHeight);
}
