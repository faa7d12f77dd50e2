#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

NERIN_IMPLEMENT_ABSTRACT_CLASS(NamedObject, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
INSTANTIATE_TEMPLATE_TRANSFER(NamedObject)
