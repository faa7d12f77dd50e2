#pragma once
// TextAsset (class 49): a block of text or raw bytes from the game's data, with the path it was made
// from. Stored as the name, then m_Script, then m_PathName (note: the text comes first in the stream).
// The text may hold any bytes, zero bytes included. It is the base of the script and shader assets.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/NerinString.h"

class TextAsset : public NamedObject
{
    NERIN_DECLARE_OBJECT(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(TextAsset)
public:
    typedef NerinStr ScriptString;

    TextAsset(MemLabelId label, ObjectCreationMode mode);
    ~TextAsset() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stores the text; text that is not valid UTF-8 and not flagged binary keeps only bytes 0x00-0x7E.
    // Always true.
    virtual bool SetScript(const ScriptString& script, bool actuallyContainsBinaryData);
    virtual bool SetScript(const ScriptString& script) { return SetScript(script, false); }
    // The empty string for a plain text asset.
    virtual const NerinStr& GetScriptClassName() const;

    void SetScriptDontDirty(const ScriptString& script) { m_Script = script; }
    const ScriptString& GetScript() const { return m_Script; }
    const NerinStr& GetPathName() const { return m_PathName; }
    void SetPathName(const NerinStr& path) { m_PathName = path; }

    // What scripts read: the text up to its first zero byte, and every byte.
    ScriptingStringPtr GetTextForScripting() const;
    ScriptingArrayPtr GetBytesForScripting() const;

protected:
    NerinStr m_PathName;
    ScriptString m_Script;
};

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
        transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
    }
}

// True when the bytes are well-formed UTF-8 (what the runtime accepts for a managed string).
bool IsValidUTF8ForScripting(const char* bytes, size_t length);

void RegisterClass_TextAsset();
