#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

NetworkViewIDAllocator::NetworkViewIDAllocator()
{
    Clear(50, 100, 0, -1);
}

void NetworkViewIDAllocator::Clear(int batchSize, int minimumAvailable, int serverPlayer, int ownPlayer)
{
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableBatches.clear();
    m_OutstandingRequests = 0;
}

int NetworkViewIDAllocator::AllocateBatch(int player)
{
    const uint64_t batch = m_BatchOwners.size();
    if (m_BatchSize <= 0 || (batch + 1) * uint64_t(m_BatchSize) - 1 > NetworkViewID::kMaxAllocatedViewID)
        return -1;
    m_BatchOwners.push_back(player);
    return int(batch);
}

void NetworkViewIDAllocator::Feed(uint32_t batch)
{
    const uint64_t first = uint64_t(batch) * uint64_t(std::max(m_BatchSize, 0));
    // A batch whose IDs the wire form cannot carry (a server's batch size is fixed, so only a lying
    // client-init message gets here) is not taken.
    if (m_BatchSize <= 0 || first + uint64_t(m_BatchSize) - 1 > NetworkViewID::kMaxAllocatedViewID)
        return;
    if (batch == 0)
    {
        if (m_BatchSize > 1)
            m_AvailableBatches.push_back({ 1, m_BatchSize - 1 });
        return;
    }
    m_AvailableBatches.push_back({ uint32_t(first), m_BatchSize });
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(uint32_t batch)
{
    Feed(batch);
}

void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    Feed(batch);
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    NetworkViewID id;
    if (m_AvailableBatches.empty())
        return id;
    AvailableBatch& batch = m_AvailableBatches.front();
    id.SetAllocatedID(batch.first);
    ++batch.first;
    if (--batch.count <= 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    return id;
}

int NetworkViewIDAllocator::GetAvailableCount() const
{
    int total = 0;
    for (const AvailableBatch& batch : m_AvailableBatches)
        total += batch.count;
    return total;
}

int NetworkViewIDAllocator::ShouldRequestMoreBatches() const
{
    const int total = GetAvailableCount() + m_BatchSize * m_OutstandingRequests;
    if (total < m_MinimumAvailable && m_BatchSize > 0)
        return (m_MinimumAvailable - total - 1) / m_BatchSize + 1;
    return 0;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerPlayer;
    if (m_BatchSize <= 0)
        return -1;
    const uint32_t batch = id.GetIDValue() / uint32_t(m_BatchSize);
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
        ? m_OwnPlayer : m_ServerPlayer;
}

int NetworkViewIDAllocator::CountBatchesOwnedBy(int player) const
{
    return int(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}
