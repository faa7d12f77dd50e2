#pragma once
// Script behaviours whose serialized fields the writer lays out itself (no script runtime runs here): a
// record type with a Transfer of the behaviour's own members, then the script's fields in declaration
// order, as the player reads them. WriteStoredScriptRecord turns it into bytes whose references are
// objects of the file (by local ID) and into the layout the file stores for them.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Mono/StoredGUIStyle.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

// Answers the writer's reference conversions while a record is written: objects of the file by their
// local IDs, anything else as null.
class FileLocalReferences : public IPersistentManager
{
public:
    explicit FileLocalReferences(SerializedFileBuilder& file) : m_File(file), m_Previous(GetIPersistentManager()) { SetIPersistentManager(this); }
    ~FileLocalReferences() override { SetIPersistentManager(m_Previous); }
    FileLocalReferences(const FileLocalReferences&) = delete;
    FileLocalReferences& operator=(const FileLocalReferences&) = delete;
    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool IsObjectAvailable(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int& out) override { out = 0; }
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override
    {
        out = LocalSerializedObjectIdentifier();
        out.localIdentifierInFile = int32_t(m_File.FindLocalID(instanceID));
    }

private:
    SerializedFileBuilder& m_File;
    IPersistentManager* m_Previous;
};

// The behaviour's own members, which every record starts with (TransferBehaviour) before the script's
// fields.
struct StoredScriptBehaviour
{
    StoredGUIReference m_GameObject;
    uint8_t m_Enabled = 1;
    StoredGUIReference m_Script;
    std::string m_Name;

    template<class TransferFunction>
    void TransferBehaviour(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>", TransferMetaFlags(0x10041));
        transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
        transfer.Align();
        transfer.TransferWithTypeString(m_Script, "m_Script", "PPtr<MonoScript>");
        transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    }
};

// The record's bytes and the layout of a script behaviour ("RiduRerereviz") holding it.
template<class Record>
void WriteStoredScriptRecord(SerializedFileBuilder& file, Record& record, std::vector<uint8_t>& bytes, TypeTree& layout)
{
    SerializationByteArray written;
    {
        FileLocalReferences references(file);
        MemoryCacheWriter cacher(written);
        StreamedBinaryWrite<false> writer;
        writer.Init(kFlagSerializedFile, BuildTargetSelection::NoTarget());
        writer.GetCachedWriter().InitWrite(cacher);
        record.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    bytes.assign(written.begin(), written.end());
    ProxyTransfer proxy(layout, kFlagFileTypeTree, &record, int(sizeof(record)));
    proxy.BeginTransfer("Base", "RiduRerereviz", reinterpret_cast<char*>(&record), kNoTransferFlags);
    record.Transfer(proxy);
    proxy.EndTransfer();
}
