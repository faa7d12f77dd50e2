#pragma once
// Any field of an object, set by its path in the object's stored layout: the type tree the class's own
// transfer generates, which is the tree a data file stores for it. The object is written to bytes in
// memory, the bytes are read into values by the tree, the field at the path takes its new value, and the
// object reads the values back through the safe reader (which finds each field by name, so a value that
// changes what else the class stores cannot misplace the rest). The field is then read again: a value
// the class does not keep is refused.
//
// A path is field names joined by "." as the tree names them ("m_Shadows.m_Strength"). An array, a
// vector, a map or a string takes an index ("m_Materials[1]", "m_Keys[0].time", a map's
// "m_Floats[0].first") or the word "size" ("m_Materials.size"); setting an element past the end grows
// the array with zero-filled elements.
//
// Values, as the field's type takes them: a number for a basic field (decimal, or 0x hexadecimal for
// whole numbers; bools 0, 1, true or false; enums as their ints); the whole value for a string; the name
// of an object for a reference, "none" for null; for a structure, one value per basic field in order
// ("m_LocalPosition 1 2 3", "m_Color 1 0 0 1", a 32-bit colour as four bytes "255 0 0 255"); for an
// array of numbers, strings or references, one value per element (replacing the array). A value in
// double quotes may hold spaces; "" is the empty string.

#include <functional>
#include <string>
#include <vector>

class Object;

// The instance ID of the object a reference value names, of a class derived from `className` (the
// class the reference stores, "PPtr<Material>" giving "Material"); false, with the reason, when there is
// none.
typedef std::function<bool(const std::string& name, const std::string& className, int& instanceID, std::string& reason)>
    StoredReferenceResolver;

// Sets the field at `path` to `value`; false, with the reason (naming the class and the path), when the
// layout has no such field, the value does not fit its type, or the object does not keep it.
bool SetStoredField(Object& object, const std::string& path, const std::string& value, const StoredReferenceResolver& resolve,
                    std::string& reason);

// The field's value in the form SetStoredField takes (references as their instance IDs); false, with the
// reason, when the layout has no such field.
bool GetStoredField(Object& object, const std::string& path, std::string& out, std::string& reason);

// One field of a stored layout: its path, its type as the layout names it, and its value in the form
// GetStoredField gives.
struct StoredFieldListing
{
    std::string path;
    std::string type;
    std::string value;
};

// Every field SetStoredField can set one value at a time, in layout order: the basic fields, strings and
// references outside arrays, and each array as its path with its elements' type and "size" value.
bool ListStoredFields(Object& object, std::vector<StoredFieldListing>& out, std::string& reason);
