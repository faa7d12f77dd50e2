#pragma once
// Shared by the assets that hold a constant blob (avatar, controller): how much of the stored blob size
// to reserve before the constant is read. The stored size is only a hint: a reader reserves no more
// than the rest of the object's data can make (every stored byte yields at most a few blob bytes:
// a 4-byte empty count becomes a record of up to 24 bytes and its link), and a writer no more than a
// fixed bound.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace constantasset
{
    const size_t kBlobBytesPerStoredByte = 8;
    const size_t kReservationSlack = 256;
    const size_t kMaxWriteReservation = 16u << 20;

    template<class TransferFunction>
    size_t ReservationFor(TransferFunction& transfer, uint32_t storedSize)
    {
        if constexpr (TransferFunction::IsReading())
            return std::min<size_t>(storedSize, transfer.GetCachedReader().BytesLeftInRange() * kBlobBytesPerStoredByte + kReservationSlack);
        else
            return std::min<size_t>(storedSize, kMaxWriteReservation);
    }
}
