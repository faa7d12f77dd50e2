// The script-side form of a contact record (the managed Collision and its ContactPoint array) and of
// query hits (RaycastHit arrays).

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
    // Fills the instance fields of a new managed object one after the other, in declaration order.
    class ManagedFieldWriter
    {
    public:
        explicit ManagedFieldWriter(MonoClass* klass) : m_Object(mono_object_new(mono_domain_get(), klass)), m_Class(klass) {}
        ManagedFieldWriter& Value(const void* value)
        {
            if (MonoClassField* field = Next())
                mono_field_set_value(m_Object, field, const_cast<void*>(value));
            return *this;
        }
        ManagedFieldWriter& Reference(void* object)
        {
            if (MonoClassField* field = Next())
                mono_field_set_value(m_Object, field, object);
            return *this;
        }
        MonoObject* Object() const { return m_Object; }

    private:
        MonoClassField* Next()
        {
            if (m_Object == nullptr)
                return nullptr;
            while (MonoClassField* field = mono_class_get_fields(m_Class, &m_Iterator))
                if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
                    return field;
            return nullptr;
        }
        MonoObject* m_Object;
        MonoClass* m_Class;
        void* m_Iterator = nullptr;
    };

    MonoObject* Wrapper(::Object* object) { return ObjectToScriptingObjectImpl(object); }
} // namespace

CollisionForReceiver ViewCollisionForReceiver(const Collision& collision)
{
    // Side 1 receives when the record is flipped: it sees side 0, and the points from its own side.
    const bool second = collision.flipped;
    CollisionForReceiver view;
    view.rigidbody = collision.rigidbodies[second ? 0 : 1];
    view.collider = collision.colliders[second ? 0 : 1];
    view.relativeVelocity = second ? collision.relativeVelocity : -collision.relativeVelocity;
    view.contacts.reserve(collision.contacts.size());
    for (const ::ContactPoint& recorded : collision.contacts)
    {
        ::ContactPoint point = recorded;
        if (second)
        {
            point.thisCollider = recorded.otherCollider;
            point.otherCollider = recorded.thisCollider;
            point.normal = -recorded.normal;
        }
        view.contacts.push_back(point);
    }
    return view;
}

MonoObject* Collider::ConvertContactToMono(const Collision& collision)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    const CollisionForReceiver view = ViewCollisionForReceiver(collision);
    MonoArray* contacts = mono_array_new(mono_domain_get(), common.contactPoint, view.contacts.size());
    for (size_t i = 0; i < view.contacts.size(); ++i)
    {
        const ::ContactPoint& point = view.contacts[i];
        ManagedFieldWriter element(common.contactPoint);
        element.Value(&point.point).Value(&point.normal).Reference(Wrapper(point.thisCollider)).Reference(Wrapper(point.otherCollider));
        mono_value_copy_array(contacts, int(i), mono_object_unbox(element.Object()), 1);
    }
    ManagedFieldWriter result(common.collision);
    result.Value(&view.relativeVelocity).Reference(Wrapper(view.rigidbody)).Reference(Wrapper(view.collider)).Reference(contacts);
    return result.Object();
}

MonoArray* ConvertNativeRaycastHitsToManaged(const RaycastHit* hits, size_t count)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The records may sit in a shared buffer that making a wrapper could refill: work from a copy.
    const std::vector<RaycastHit> records(hits, hits + count);
    MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
    if (array == nullptr || count == 0)
        return array;
    char* first = mono_array_addr_with_size(array, int(sizeof(RaycastHit)), 0);
    std::memcpy(first, records.data(), count * sizeof(RaycastHit));
    for (size_t i = 0; i < count; ++i)
    {
        void** field = reinterpret_cast<void**>(first + i * sizeof(RaycastHit) + offsetof(RaycastHit, collider));
        *field = nullptr;
        if (records[i].collider != nullptr)
            mono_gc_wbarrier_generic_store(field, Wrapper(records[i].collider));
    }
    return array;
}
