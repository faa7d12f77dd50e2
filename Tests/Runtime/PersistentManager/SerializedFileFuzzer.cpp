// libFuzzer entry over the serialized-file reader: the input is opened as a file in memory and every
// object it lists is produced and read. Built only with clang; seed the corpus with the
// SerializedFileFuzzerCorpus target, whose files hold every class this program can produce. At exit the
// number of objects read is printed per class, so a run shows that it reached the object readers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Objects produced and read, per class ID.
    std::atomic<uint64_t> s_ReadByClass[1 << 12];

    void Quiet(const char*, const char*, LogType) {}

    void PrintCounts()
    {
        uint64_t total = 0;
        for (const auto& count : s_ReadByClass)
            total += count.load();
        std::fprintf(stderr, "objects read: %llu", (unsigned long long)total);
        for (int classID = 0; classID < int(sizeof(s_ReadByClass) / sizeof(s_ReadByClass[0])); ++classID)
            if (uint64_t n = s_ReadByClass[classID].load())
                std::fprintf(stderr, ", %s %llu", Object::ClassIDToString(classID).c_str(), (unsigned long long)n);
        std::fprintf(stderr, "\n");
    }

    bool Initialize()
    {
        StartObjectModel(kObjectModelClassesOnly);
        InitializeStdConverters();
        RegisterLogCallback(&Quiet, true);
        std::atexit(&PrintCounts);
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Initialized = Initialize();
    (void)s_Initialized;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t*> pointers;
    for (size_t at = 0; at == 0 || at < size; at += kSerializedFileMemoryBlockSize)
    {
        size_t n = std::min<size_t>(kSerializedFileMemoryBlockSize, size - std::min(at, size));
        blocks.emplace_back(data + std::min(at, size), data + std::min(at, size) + n);
        blocks.back().resize(std::max<size_t>(n, 1));
        pointers.push_back(blocks.back().data());
    }
    SerializedFile file;
    if (!file.InitializeMemoryBlocks("fuzz", pointers.data(), size, 0, kNoTransferInstructionFlags))
        return 0;
    std::vector<LocalIdentifierInFileType> ids;
    file.GetAllFileIDs(ids);
    for (LocalIdentifierInFileType id : ids)
    {
        Object* object = nullptr;
        const TypeTree* oldType = nullptr;
        bool changed = false;
        file.ReadObject(id, 0, kObjectCreateDefault, false, &oldType, &changed, &object);
        if (object == nullptr)
            continue;
        s_ReadByClass[object->GetClassID() & 0xFFF].fetch_add(1, std::memory_order_relaxed);
        DestroySingleObject(object);
    }
    return 0;
}
