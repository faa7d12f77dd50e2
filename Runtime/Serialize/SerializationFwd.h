#pragma once
// Forward declarations of the transfer visitors, for headers that declare the per-visitor entry points
// of a serializable class (Object's VirtualRedirectTransfer slots) without pulling the visitors in.

template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;
class BlobWrite;
class BlobSize;
class TypeTree;
class CachedReader;
class CachedWriter;
