#pragma once
// SerializeTraits<T> tells the transfer visitors how a type serializes: its type name in type trees,
// whether it is a basic value moved as raw bytes, whether it might hold object references (the
// reference visitor skips types that cannot), whether arrays of it may be read in one bulk copy, and how
// its fields are visited. A structure declares itself with DECLARE_SERIALIZE (SerializeUtility.h) or
// with a static GetTypeString plus a Transfer member template; containers and basic types are covered
// here. Math value types without a type-name member are named below.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class Vector2f;
class Vector3f;
class Vector4f;
class Quaternionf;
class Matrix3x3f;
class Matrix4x4f;
class Rectf;
class ColorRGBAf;
class ColorRGBA32;
class AABB;

namespace SerializeDetail
{
    template<class T> concept HasStaticTypeString = requires { { T::GetTypeString() } -> std::convertible_to<const char*>; };
    template<class T> concept HasMightContainPPtr = requires { { T::MightContainPPtr() } -> std::convertible_to<bool>; };
    template<class T> concept HasAllowTransferOptimization = requires { { T::AllowTransferOptimization() } -> std::convertible_to<bool>; };
}

// Structures with their own Transfer member template.
template<class T>
struct SerializeTraits
{
    typedef T value_type;
    static const char* GetTypeString(const void* = nullptr)
    {
        if constexpr (SerializeDetail::HasStaticTypeString<T>)
            return T::GetTypeString();
        else
        {
            static_assert(SerializeDetail::HasStaticTypeString<T>, "type needs DECLARE_SERIALIZE or a SerializeTraits specialisation");
            return "";
        }
    }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr()
    {
        if constexpr (SerializeDetail::HasMightContainPPtr<T>)
            return T::MightContainPPtr();
        else
            return true;
    }
    // Whether an array of T may be moved as one block of bytes (fixed size, no references, no padding).
    static bool AllowTransferOptimization()
    {
        if constexpr (SerializeDetail::HasAllowTransferOptimization<T>)
            return T::AllowTransferOptimization();
        else
            return false;
    }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Basic values: raw bytes, byte-swapped by the swapping visitors.
template<class T, const char* (*kName)()>
struct SerializeTraitsBasic
{
    typedef T value_type;
    static const char* GetTypeString(const void* = nullptr) { return kName(); }
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
};

namespace SerializeDetail
{
    inline const char* NameSInt8() { return "SInt8"; }
    inline const char* NameUInt8() { return "UInt8"; }
    inline const char* NameChar() { return "char"; }
    inline const char* NameBool() { return "bool"; }
    inline const char* NameSInt16() { return "SInt16"; }
    inline const char* NameUInt16() { return "UInt16"; }
    inline const char* NameSInt32() { return "SInt32"; }
    inline const char* NameUInt32() { return "UInt32"; }
    inline const char* NameSInt64() { return "SInt64"; }
    inline const char* NameUInt64() { return "UInt64"; }
    inline const char* NameFloat() { return "float"; }
    inline const char* NameDouble() { return "double"; }
}

template<> struct SerializeTraits<signed char> : SerializeTraitsBasic<signed char, SerializeDetail::NameSInt8> {};
template<> struct SerializeTraits<unsigned char> : SerializeTraitsBasic<unsigned char, SerializeDetail::NameUInt8> {};
template<> struct SerializeTraits<char> : SerializeTraitsBasic<char, SerializeDetail::NameChar> {};
template<> struct SerializeTraits<bool> : SerializeTraitsBasic<bool, SerializeDetail::NameBool> {};
template<> struct SerializeTraits<int16_t> : SerializeTraitsBasic<int16_t, SerializeDetail::NameSInt16> {};
template<> struct SerializeTraits<uint16_t> : SerializeTraitsBasic<uint16_t, SerializeDetail::NameUInt16> {};
template<> struct SerializeTraits<int32_t> : SerializeTraitsBasic<int32_t, SerializeDetail::NameSInt32> {};
template<> struct SerializeTraits<uint32_t> : SerializeTraitsBasic<uint32_t, SerializeDetail::NameUInt32> {};
template<> struct SerializeTraits<int64_t> : SerializeTraitsBasic<int64_t, SerializeDetail::NameSInt64> {};
template<> struct SerializeTraits<uint64_t> : SerializeTraitsBasic<uint64_t, SerializeDetail::NameUInt64> {};
template<> struct SerializeTraits<float> : SerializeTraitsBasic<float, SerializeDetail::NameFloat> {};
template<> struct SerializeTraits<double> : SerializeTraitsBasic<double, SerializeDetail::NameDouble> {};

// Plain value structures: fixed size, no references, no padding, so arrays of them move in one block.
template<class T, const char* (*kName)()>
struct SerializeTraitsPlainStruct
{
    typedef T value_type;
    static const char* GetTypeString(const void* = nullptr) { return kName(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

namespace SerializeDetail
{
    inline const char* NameVector2f() { return "Vector2f"; }
    inline const char* NameVector3f() { return "Vector3f"; }
    inline const char* NameVector4f() { return "Vector4f"; }
    inline const char* NameQuaternionf() { return "Quaternionf"; }
    inline const char* NameMatrix3x3f() { return "Matrix3x3f"; }
    inline const char* NameMatrix4x4f() { return "Matrix4x4f"; }
    inline const char* NameRectf() { return "Rectf"; }
    inline const char* NameColorRGBAf() { return "ColorRGBA"; }
    inline const char* NameColorRGBA32() { return "ColorRGBA"; }
    inline const char* NameAABB() { return "AABB"; }
}

template<> struct SerializeTraits<Vector2f> : SerializeTraitsPlainStruct<Vector2f, SerializeDetail::NameVector2f> {};
template<> struct SerializeTraits<Vector3f> : SerializeTraitsPlainStruct<Vector3f, SerializeDetail::NameVector3f> {};
template<> struct SerializeTraits<Vector4f> : SerializeTraitsPlainStruct<Vector4f, SerializeDetail::NameVector4f> {};
template<> struct SerializeTraits<Quaternionf> : SerializeTraitsPlainStruct<Quaternionf, SerializeDetail::NameQuaternionf> {};
template<> struct SerializeTraits<ColorRGBAf> : SerializeTraitsPlainStruct<ColorRGBAf, SerializeDetail::NameColorRGBAf> {};
template<> struct SerializeTraits<ColorRGBA32> : SerializeTraitsPlainStruct<ColorRGBA32, SerializeDetail::NameColorRGBA32> {};
template<> struct SerializeTraits<AABB> : SerializeTraitsPlainStruct<AABB, SerializeDetail::NameAABB> {};
template<> struct SerializeTraits<Rectf> : SerializeTraitsPlainStruct<Rectf, SerializeDetail::NameRectf> {};
// Matrices are stored row by row while held column-major, so no bulk copy.
template<> struct SerializeTraits<Matrix3x3f> : SerializeTraitsPlainStruct<Matrix3x3f, SerializeDetail::NameMatrix3x3f>
{
    static bool AllowTransferOptimization() { return false; }
};
template<> struct SerializeTraits<Matrix4x4f> : SerializeTraitsPlainStruct<Matrix4x4f, SerializeDetail::NameMatrix4x4f>
{
    static bool AllowTransferOptimization() { return false; }
};

// Sequences: a 32-bit count then the elements, inside a node of the container's type name.
template<class C, const char* (*kName)()>
struct SerializeTraitsSequence
{
    typedef C value_type;
    typedef typename C::value_type element_type;
    static const char* GetTypeString(const void* = nullptr) { return kName(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return SerializeTraits<element_type>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(C& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data, kNoTransferFlags); }
};

namespace SerializeDetail
{
    inline const char* NameVector() { return "vector"; }
    inline const char* NameString() { return "string"; }
    inline const char* NameMap() { return "map"; }
    inline const char* NameSet() { return "set"; }
    inline const char* NamePair() { return "pair"; }
    inline const char* NameStaticVector() { return "staticvector"; }
}

template<class T, class A>
struct SerializeTraits<std::vector<T, A>> : SerializeTraitsSequence<std::vector<T, A>, SerializeDetail::NameVector> {};

template<class T, size_t Align, MemLabelIdentifier Label>
struct SerializeTraits<dynamic_array<T, Align, Label>> : SerializeTraitsSequence<dynamic_array<T, Align, Label>, SerializeDetail::NameVector> {};

// Strings: an array of chars (meta 0x1 on the inner array) followed by padding to 4.
template<class Ch, class Tr, class A>
struct SerializeTraits<std::basic_string<Ch, Tr, A>>
{
    typedef std::basic_string<Ch, Tr, A> value_type;
    typedef Ch element_type;
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template<class K, class V, class Cmp, class A>
struct SerializeTraits<std::map<K, V, Cmp, A>>
{
    typedef std::map<K, V, Cmp, A> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return SerializeTraits<K>::MightContainPPtr() || SerializeTraits<V>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data, kNoTransferFlags); }
};

template<class K, class V, class Cmp, class A>
struct SerializeTraits<std::multimap<K, V, Cmp, A>>
{
    typedef std::multimap<K, V, Cmp, A> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return SerializeTraits<K>::MightContainPPtr() || SerializeTraits<V>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data, kNoTransferFlags); }
};

// Sets read like arrays: each element is inserted (a duplicate keeps the first).
template<class T, class Cmp, class A>
struct SerializeTraits<std::set<T, Cmp, A>>
{
    typedef std::set<T, Cmp, A> value_type;
    typedef T element_type;
    static const char* GetTypeString(const void* = nullptr) { return "set"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleSet(data, kNoTransferFlags); }
};

template<class A, class B>
struct SerializeTraits<std::pair<A, B>>
{
    typedef std::pair<A, B> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return SerializeTraits<A>::MightContainPPtr() || SerializeTraits<B>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Fixed-size member arrays seen as a container: count then elements, the count must match on reading.
template<class T, size_t N>
struct SerializeTraits<T[N]>
{
    typedef T value_type[N];
    typedef T element_type;
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferStaticArray(data, N, kNoTransferFlags); }
};
