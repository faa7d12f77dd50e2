#pragma once
// The two flag words of serialization. TransferMetaFlags travel with one field visit and are stored in
// the field's type-tree node; TransferInstructionFlags describe one whole transfer operation and stay
// constant while it runs. Bits not listed here are carried through unchanged. They belong to the core
// because the core's own value types (colours, vectors) describe their fields with them.

#include <cstdint>

enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 1 << 0,
    kNotEditableMask = 1 << 4,
    kStrongPPtrMask = 1 << 6,
    kMetaStrongReference = 1 << 6,
    kTreatIntegerValueAsBoolean = 1 << 8,
    kDebugPropertyMask = 1 << 12,
    kMetaAlignAfter = 1 << 14,
    kMetaChildAligns = 1 << 15,
    kIgnoreWithInspectorUndoMask = 1 << 16,
};

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b) { return TransferMetaFlags(uint32_t(a) | uint32_t(b)); }
inline TransferMetaFlags operator&(TransferMetaFlags a, TransferMetaFlags b) { return TransferMetaFlags(uint32_t(a) & uint32_t(b)); }
inline TransferMetaFlags operator~(TransferMetaFlags a) { return TransferMetaFlags(~uint32_t(a)); }
inline TransferMetaFlags& operator|=(TransferMetaFlags& a, TransferMetaFlags b) { a = a | b; return a; }
inline TransferMetaFlags& operator&=(TransferMetaFlags& a, TransferMetaFlags b) { a = a & b; return a; }

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    kFlagSerializedFile = 1 << 0,
    kFlagFromOldMeshFormat = 1 << 7,
    kFlagFileOptions = 1 << 8,
    kFlagSwapBytes = 1 << 9,
    kFlagFileTypeTree = 1 << 13,
    kFlagCopySerialized = 1 << 14,
    kFlagLoadingThread = 1 << 23,
    kFlagBuiltinResources = 1 << 24,
    kFlagAllowBlobs = 1 << 26,
};

inline TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b) { return TransferInstructionFlags(uint32_t(a) | uint32_t(b)); }
inline TransferInstructionFlags operator&(TransferInstructionFlags a, TransferInstructionFlags b) { return TransferInstructionFlags(uint32_t(a) & uint32_t(b)); }
inline TransferInstructionFlags& operator|=(TransferInstructionFlags& a, TransferInstructionFlags b) { a = a | b; return a; }

// Platform numbers of build targets; -2 names the running player itself (no target).
typedef int32_t BuildTargetPlatform;
enum : int32_t { kBuildNoTargetPlatform = -2 };

struct BuildTargetSelection
{
    BuildTargetPlatform platform = kBuildNoTargetPlatform;
    int32_t subTarget = 0;

    BuildTargetSelection() = default;
    BuildTargetSelection(BuildTargetPlatform p, int32_t sub) : platform(p), subTarget(sub) {}
    static BuildTargetSelection NoTarget() { return BuildTargetSelection(kBuildNoTargetPlatform, 0); }
};
