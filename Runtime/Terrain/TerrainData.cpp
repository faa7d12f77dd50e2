#include "Runtime/Terrain/TerrainData.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
INSTANTIATE_TEMPLATE_TRANSFER(TerrainData)

namespace
{
    int UserID(const Nerin::GameObject* user) { return user != nullptr ? user->GetInstanceID() : 0; }

    // The loading thread's AwakeFromLoadThreaded has run.
    const int kDidLoadThreaded = 2;
}

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(*this), m_TreeDatabase(*this), m_DetailDatabase(*this, m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    UpdateUsers(kChangedWillBeDestroyed);
    m_Users.clear();
}

void TerrainData::InitializeClass()
{
    TerrainManager::InitializeClass();
}

void TerrainData::CleanupClass()
{
    TerrainManager::CleanupClass();
}

void TerrainData::CheckStoredHeightmap()
{
    if (!m_Heightmap.IsConsistent())
    {
        ErrorStringObject(std::string("Terrain data \"") + GetName() +
                              "\": the stored heightmap's sizes do not agree (width " + std::to_string(m_Heightmap.GetWidth()) +
                              ", height " + std::to_string(m_Heightmap.GetHeight()) + ", levels " +
                              std::to_string(m_Heightmap.GetMipLevels()) + ", " + std::to_string(m_Heightmap.GetRawHeights().size()) +
                              " samples, " + std::to_string(m_Heightmap.GetPrecomputedErrors().size()) + " errors, " +
                              std::to_string(m_Heightmap.GetMinMaxPatchHeights().size()) + " bounds); it is loaded empty",
                          this);
        m_Heightmap.ResetToSmallestEmpty();
    }
    // A size of 0, not a number or negative along an axis would give normals and heights that are not
    // numbers, or a mirrored collider.
    const Vector3f stored = m_Heightmap.GetSize();
    if (m_Heightmap.RepairStoredScale())
    {
        const Vector3f size = m_Heightmap.GetSize();
        ErrorStringObject(std::string("Terrain data \"") + GetName() + "\": the stored size " + Format("(%g, %g, %g)", stored.x, stored.y, stored.z)
                              + " is not a positive size along every axis; it is loaded as " + Format("(%g, %g, %g)", size.x, size.y, size.z),
                          this);
    }
}

void TerrainData::AddUser(Nerin::GameObject* user)
{
    m_Users.insert(UserID(user));
}

void TerrainData::RemoveUser(Nerin::GameObject* user)
{
    m_Users.erase(UserID(user));
}

bool TerrainData::HasUser(Nerin::GameObject* user) const
{
    return m_Users.count(UserID(user)) != 0;
}

void TerrainData::UpdateUsers(ChangedFlags flags)
{
    if (m_Users.empty())
        return;
    // Receivers may change the set: walk a copy and skip the users they removed.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    for (int id : users)
    {
        if (id == 0 || m_Users.count(id) == 0)
            continue;
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(GameObject)))
            continue;
        MessageData data;
        data.SetInt(int(flags));
        static_cast<Nerin::GameObject*>(object)->SendMessageAny(kTerrainChanged, data);
    }
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SplatDatabase.AwakeFromLoad(int(mode));
    m_DetailDatabase.SetDetailPrototypesDirty();
    if ((int(mode) & kDidLoadThreaded) != 0)
    {
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
        m_TreeDatabase.RefreshPrototypes();
        m_Heightmap.AwakeFromLoad();
        // Alphamaps made just now make the loading thread's base map stale.
        if (!m_SplatDatabase.RecalculateBasemapIfDirty())
            m_SplatDatabase.UploadBasemap();
    }
    else
    {
        m_TreeDatabase.RefreshPrototypes();
        m_Heightmap.AwakeFromLoad();
        m_SplatDatabase.RecalculateBasemapIfDirty();
    }
}

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.GenerateTextureAtlasThreaded();
}
