#pragma once
// Hands out allocated view IDs from batches. The server numbers batches in the order it gives them out
// and remembers each batch's owner; a client remembers which batches it received. Batch k covers IDs
// k × batch size to (k + 1) × batch size - 1, and ID 0 is never handed out. No batch reaches past the
// largest ID the wire form holds (NetworkViewID::kMaxAllocatedViewID). Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

class NetworkViewIDAllocator
{
public:
    struct AvailableBatch
    {
        uint32_t first;
        int count;
    };

    NetworkViewIDAllocator();

    void Clear(int batchSize, int minimumAvailable, int serverPlayer, int ownPlayer);

    // Server: records player as the owner of the next batch and returns its number; -1 (nothing recorded)
    // when that batch would hold IDs the wire form cannot carry.
    int AllocateBatch(int player);
    void FeedAvailableBatchOnServer(uint32_t batch);
    void FeedAvailableBatchOnClient(uint32_t batch);

    // The next ID of the first available batch; the all-zero ID when none is left.
    NetworkViewID AllocateViewID();
    // How many batches to ask for now to keep the minimum in hand, counting the requests under way.
    int ShouldRequestMoreBatches() const;
    int FindOwner(const NetworkViewID& id) const;
    // Batches recorded for player on the server.
    int CountBatchesOwnedBy(int player) const;

    void AddRequestedBatches(int count) { m_OutstandingRequests += count; }
    void ReceivedBatch() { --m_OutstandingRequests; }

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumAvailable() const { return m_MinimumAvailable; }
    void SetMinimumAvailable(int minimum) { m_MinimumAvailable = minimum; }
    int GetOutstandingRequests() const { return m_OutstandingRequests; }
    int GetOwnPlayer() const { return m_OwnPlayer; }
    int GetServerPlayer() const { return m_ServerPlayer; }
    const std::vector<int>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }
    const std::vector<AvailableBatch>& GetAvailableBatches() const { return m_AvailableBatches; }
    int GetAvailableCount() const;

private:
    void Feed(uint32_t batch);

    std::vector<int> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableBatch> m_AvailableBatches;
    int m_BatchSize;
    int m_MinimumAvailable;
    int m_OutstandingRequests;
    int m_OwnPlayer;
    int m_ServerPlayer;
};
