#pragma once
// The per-class registration pattern. In the class body:
//     NERIN_DECLARE_OBJECT(TagManager, GlobalGameManager)
// declares Super, the static RegisterClass, the factory PRODUCE, the static class ID and name and the
// GetClassIDVirtualInternal override. In the class's .cpp:
//     NERIN_IMPLEMENT_CLASS(TagManager, nullptr, nullptr, nullptr)
// defines them together with the free function RegisterClass_TagManager, which hands the class ID, the
// registration function and the initialise, post-initialise and clean-up hooks (null where there are
// none) to RegisterInitializeClassCallback. Abstract classes use NERIN_IMPLEMENT_ABSTRACT_CLASS: their
// factory returns null without allocating. Classes inside a namespace use the _IN_NAMESPACE forms, which
// put RegisterClass_<Name> in the global namespace.
// The constructor of every class takes (MemLabelId, ObjectCreationMode) and passes both to its base.

#define NERIN_DECLARE_OBJECT(ClassName, BaseName)                                                   \
public:                                                                                               \
    typedef BaseName Super;                                                                           \
    static void RegisterClass();                                                                      \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);                                \
    static int GetClassIDStatic() { return ClassID(ClassName); }                                      \
    static const char* GetClassStringStatic() { return #ClassName; }                                  \
    static bool IsAbstractStatic();                                                                   \
    int GetClassIDVirtualInternal() const override { return ClassID(ClassName); }                     \
                                                                                                      \
private:

#define NERIN_IMPLEMENT_CLASS_COMMON_(QualifiedName, ShortName, isAbstract, initHook, postInitHook, cleanupHook) \
    bool QualifiedName::IsAbstractStatic() { return isAbstract; }                                     \
    void QualifiedName::RegisterClass()                                                               \
    {                                                                                                 \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                              \
            Super::RegisterClass();                                                                   \
        Object::RegisterClass(ClassID(ShortName), Super::GetClassIDStatic(), #ShortName,              \
                              (int)sizeof(QualifiedName), &QualifiedName::PRODUCE, isAbstract);       \
    }                                                                                                 \
    void RegisterClass_##ShortName()                                                                  \
    {                                                                                                 \
        RegisterInitializeClassCallback(ClassID(ShortName), &QualifiedName::RegisterClass, initHook,  \
                                        postInitHook, cleanupHook);                                   \
    }

#define NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Namespace, ShortName, initHook, postInitHook, cleanupHook)  \
    Object* Namespace::ShortName::PRODUCE(MemLabelId label, ObjectCreationMode mode)                   \
    {                                                                                                 \
        return NERIN_NEW(Namespace::ShortName, label)(label, mode);                                   \
    }                                                                                                 \
    NERIN_IMPLEMENT_CLASS_COMMON_(Namespace::ShortName, ShortName, false, initHook, postInitHook, cleanupHook)

#define NERIN_IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Namespace, ShortName, initHook, postInitHook, cleanupHook) \
    Object* Namespace::ShortName::PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }          \
    NERIN_IMPLEMENT_CLASS_COMMON_(Namespace::ShortName, ShortName, true, initHook, postInitHook, cleanupHook)

#define NERIN_IMPLEMENT_CLASS(ClassName, initHook, postInitHook, cleanupHook)                          \
    Object* ClassName::PRODUCE(MemLabelId label, ObjectCreationMode mode)                             \
    {                                                                                                 \
        return NERIN_NEW(ClassName, label)(label, mode);                                              \
    }                                                                                                 \
    NERIN_IMPLEMENT_CLASS_COMMON_(ClassName, ClassName, false, initHook, postInitHook, cleanupHook)

#define NERIN_IMPLEMENT_ABSTRACT_CLASS(ClassName, initHook, postInitHook, cleanupHook)                 \
    Object* ClassName::PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }                    \
    NERIN_IMPLEMENT_CLASS_COMMON_(ClassName, ClassName, true, initHook, postInitHook, cleanupHook)
