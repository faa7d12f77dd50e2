#include "Runtime/ExportGenerated/InternalCallCheck.h"

#include <algorithm>
#include <set>

#include "Runtime/Mono/MonoIncludes.h"

#include <mono/metadata/tokentype.h>

namespace
{
std::string ClassFullName(MonoClass* klass)
{
    MonoClass* outer = mono_class_get_nesting_type(klass);
    if (outer != nullptr)
        return ClassFullName(outer) + "/" + mono_class_get_name(klass);
    const char* nameSpace = mono_class_get_namespace(klass);
    std::string name = nameSpace != nullptr && nameSpace[0] != '\0' ? std::string(nameSpace) + "." : std::string();
    return name + mono_class_get_name(klass);
}
}

std::vector<std::string> CollectDeclaredInternalCalls(MonoImage* image)
{
    std::vector<std::string> result;
    if (image == nullptr)
        return result;
    const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    int rows = mono_table_info_get_rows(table);
    // Row 1 is the module's pseudo-type that holds no declarations of interest.
    for (int row = 1; row < rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row + 1));
        if (klass == nullptr)
            continue;
        std::string className = ClassFullName(klass);
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implFlags = 0;
            mono_method_get_flags(method, &implFlags);
            if ((implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0)
                result.push_back(className + "::" + mono_method_get_name(method));
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

InternalCallComparison CompareInternalCalls(const std::vector<std::string>& declared,
                                            const std::vector<std::string>& registered)
{
    InternalCallComparison result;
    std::set<std::string> declaredSet(declared.begin(), declared.end());
    std::set<std::string> registeredSet;
    for (const std::string& name : registered)
    {
        if (!registeredSet.insert(name).second)
            result.registeredTwice.push_back(name);
        else if (declaredSet.count(name) == 0)
            result.registeredNotDeclared.push_back(name);
    }
    for (const std::string& name : declaredSet)
        if (registeredSet.count(name) == 0)
            result.declaredNotRegistered.push_back(name);
    std::sort(result.registeredTwice.begin(), result.registeredTwice.end());
    std::sort(result.registeredNotDeclared.begin(), result.registeredNotDeclared.end());
    return result;
}
