#include "Tools/SerializedFileWriter/DataFolder/WriterHelp.h"

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Tools/SerializedFileWriter/Objects/StoredFields.h"

int PrintWriterUsage()
{
    std::fprintf(stderr, "usage: SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids] "
                         "[--player-names <company> <product>] [--levels <scene path>[,...]] [--scene <file>=<scene description>] "
                         "[--meshes <file>=<mesh description>] "
                         "[--builtin-resources <file>] [--resolution-dialog <0|1|2>] [--physics-gravity <x,y,z>] "
                         "[--bundle <file>=<scene description>] [--level-bundle <file>=<scene description>] [--compress-bundles] "
                         "[--managed <folder>] <file>=[<classID>[@<localID>]|standard][,...] ...\n"
                         "       SerializedFileWriter --help-scene [<class>]\n");
    return 2;
}

int PrintStoredFields(const std::string& className)
{
    const int classID = Object::StringToClassID(className);
    const Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->isAbstract || rtti->factory == nullptr)
    {
        std::fprintf(stderr, "%s is not a class whose objects a scene description can make\n", className.c_str());
        return 1;
    }
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    object->Reset();
    std::vector<StoredFieldListing> fields;
    std::string reason;
    const bool listed = ListStoredFields(*object, fields, reason);
    DestroySingleObject(object);
    if (!listed)
    {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    const bool component = Object::IsDerivedFromClassID(classID, ClassID(Component));
    std::printf("%s (%s), its fields with their defaults:\n", className.c_str(),
                component ? "a component: \"object <class>\" in a game object's block" : "\"object <class> [<name>]\" at the top level");
    if (fields.empty())
        std::printf("  (none: the class stores no fields)\n");
    for (const StoredFieldListing& field : fields)
        std::printf("  %s  %s  %s\n", field.path.find(' ') == std::string::npos ? field.path.c_str() : ("\"" + field.path + "\"").c_str(),
                    field.type.c_str(), field.value.c_str());
    return 0;
}
