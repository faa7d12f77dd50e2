#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() {}

void TextAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

bool IsValidUTF8ForScripting(const char* bytes, size_t length)
{
    const unsigned char* s = (const unsigned char*)bytes;
    size_t i = 0;
    while (i < length)
    {
        unsigned char c = s[i];
        int extra;
        uint32_t minimum;
        uint32_t codePoint;
        if (c < 0x80) { i++; continue; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; minimum = 0x80; codePoint = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; minimum = 0x800; codePoint = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; minimum = 0x10000; codePoint = c & 0x07; }
        else
            return false;
        if (i + extra >= length)
            return false;
        for (int k = 1; k <= extra; k++)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool TextAsset::SetScript(const ScriptString& script, bool actuallyContainsBinaryData)
{
    m_Script = script;
    if (actuallyContainsBinaryData || IsValidUTF8ForScripting(script.data(), script.size()))
        return true;
    ScriptString filtered;
    filtered.reserve(script.size());
    for (char c : script)
        if ((unsigned char)c < 0x7F)
            filtered.push_back(c);
    m_Script = filtered;
    return true;
}

const NerinStr& TextAsset::GetScriptClassName() const
{
    static const NerinStr* s_Empty = new NerinStr();
    return *s_Empty;
}

ScriptingStringPtr TextAsset::GetTextForScripting() const
{
    return MonoStringNew(m_Script.c_str());
}

ScriptingArrayPtr TextAsset::GetBytesForScripting() const
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* byteClass = manager && manager->GetCommonClasses().byteClass ? manager->GetCommonClasses().byteClass
                                                                            : mono_get_byte_class();
    MonoArray* array = mono_array_new(mono_domain_get(), byteClass, m_Script.size());
    if (array != nullptr && !m_Script.empty())
        std::memcpy(mono_array_addr_with_size(array, 1, 0), m_Script.data(), m_Script.size());
    return array;
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
NERIN_IMPLEMENT_CLASS(TextAsset, nullptr, nullptr, nullptr)
