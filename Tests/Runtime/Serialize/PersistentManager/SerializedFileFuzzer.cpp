// libFuzzer entry over the serialized-file reader: the input is opened as a file in memory and every
// object it lists is produced and read. Built only with clang; seed the corpus with the
// SerializedFileFuzzerCorpus target.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/PersistentManager/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    bool Initialize()
    {
        BaseObjectManager::StaticInitialize();
        EventManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Nerin::InitializeMessageIdentifiers();
        ManagerContextInitializeClasses();
        Object::CallInitializeClass();
        InitializeStdConverters();
        RegisterLogCallback(&Quiet, true);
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
        if (object != nullptr)
            DestroySingleObject(object);
    }
    return 0;
}
