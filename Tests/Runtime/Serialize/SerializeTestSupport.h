#pragma once
// Small helpers of the serialization tests: whole-value write/read over byte arrays.

#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/LogCapture.h"

inline std::vector<uint8_t> ToVector(const SerializationByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

template<bool kSwap, class T>
std::vector<uint8_t> WriteValue(T& value, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(flags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    SerializeTraits<T>::Transfer(value, writer);
    writer.GetCachedWriter().CompleteWriting();
    return ToVector(bytes);
}

// Reads `value` from bytes; returns the end position (or SIZE_MAX when the reader went out of bounds).
template<bool kSwap, class T>
size_t ReadValue(T& value, const std::vector<uint8_t>& bytes, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, bytes.size());
    SerializeTraits<T>::Transfer(value, reader);
    size_t end = cache.End();
    return cache.IsOutOfBounds() ? SIZE_MAX : end;
}

template<class T>
TypeTree BuildTypeTree(T& value, const char* typeName)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &value, int(sizeof(T)));
    proxy.BeginTransfer("Base", typeName, reinterpret_cast<char*>(&value), kNoTransferFlags);
    value.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

// Safe read of `value` from bytes laid out as `stored` describes.
template<class T>
bool SafeReadValue(T& value, const TypeTree& stored, const std::vector<uint8_t>& bytes, const char* typeName,
                   TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), flags);
    cache.InitRead(cacher, 0, bytes.size());
    SerializeDetail::TransferRootSafe(value, reader, typeName);
    cache.End();
    return !cache.IsOutOfBounds();
}
