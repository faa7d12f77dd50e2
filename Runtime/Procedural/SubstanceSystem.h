#pragma once
// The procedural system as the materials, textures and packages call it: the queues through which input
// changes, links and generations reach the generator thread, and the notices of objects coming and
// going. The system (ThreadedSubstanceSystem) is made when the package class is initialised and destroyed
// at its clean-up; while none exists GetSubstanceSystemPtr answers null and the callers do without it:
// input changes are stored on the material at once, rebuilds do nothing, nothing is ever processing and
// textures keep the pixels they have.

#include <string>

// The awakening mode bit of an object that was read on the loading thread.
inline constexpr int kAwakeDidLoadThreadedBit = 2;

class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;
struct SubstanceValue;

class SubstanceSystem
{
public:
    virtual ~SubstanceSystem() = default;

    // A value for the named input, applied by the generator thread before the material's next generation.
    virtual void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value) = 0;
    // Generation of the material (linking it first when it has no kit handle).
    virtual void QueueSubstance(ProceduralMaterial* material) = 0;
    // Linking of the material (loading thread or main thread).
    virtual void QueueLoading(ProceduralMaterial* material) = 0;
    // Blocks until the material's queued work is done (null: all queued work); true when it was generated.
    virtual bool WaitFinished(ProceduralMaterial* material) = 0;
    virtual bool IsSubstanceProcessing(const ProceduralMaterial* material) = 0;
    virtual void ClearProcessingQueue() = 0;
    virtual void QueryClearCache(ProceduralMaterial* material) = 0;
    virtual void NotifySubstanceCreation(ProceduralMaterial* material) = 0;
    virtual void NotifySubstanceDestruction(ProceduralMaterial* material) = 0;
    virtual void NotifyTextureDestruction(ProceduralTexture* texture) = 0;
    virtual void NotifyPackageDestruction(SubstanceArchive* package) = 0;
    // ProceduralProcessorUsage: 0 and 3 every processor, 1 only the first, 2 half of them.
    virtual int GetProcessorUsage() const = 0;
    virtual void SetProcessorUsage(int usage) = 0;
    // The main-thread step of every frame and of the waits: wakes the generator, drops input values no
    // rebuild claimed, animates, uploads finished outputs; with clearProcessingQueue also drops pending work.
    virtual void Update(bool clearProcessingQueue) = 0;
    // False while work of a material made during the current level load is queued anywhere.
    virtual bool AreIntegratingQueuesEmpty() = 0;
    // Level loads counted so far; a material made during a load belongs to it.
    virtual int GetLevelLoadCount() const = 0;
};

// The system, or null while none exists.
SubstanceSystem* GetSubstanceSystemPtr();
// Installed by whoever makes the system (null takes it away).
void SetSubstanceSystemPtr(SubstanceSystem* system);

// One finished output as the procedural kit hands it over: the pixels of every mip level, the level-0
// size, the kit's pixel format and channel order, and the mip count (0: the full chain).
struct SubstanceTexture_
{
    void* buffer = nullptr;
    unsigned short level0Width = 0;
    unsigned short level0Height = 0;
    unsigned char pixelFormat = 0;
    unsigned char channelsOrder = 0;
    unsigned char mipmapCount = 0;
};
