#pragma once
// RegisterAllClasses hands every engine class's registration hooks to RegisterInitializeClassCallback;
// Object::InitializeAllClasses then registers them in class-ID order. Classes whose subsystem is not part
// of this build yet are registered from the class table alone (name, base, abstract flag): they classify
// and name correctly. Producing one yields null, except for a game manager: a class whose nearest
// implemented ancestor is GlobalGameManager or LevelGameManager produces an instance of that base carrying
// the class's own ID, so the manager exists, fills its slot and keeps its defaults. It has no fields;
// bytes stored for it in a file are skipped with a warning instead of being read.

class ClassRegistrationContext;

// Takes the classes of the installed engine modules first (EngineModule::addClasses, the modules
// registered at run time among them).
void RegisterAllClasses();

// The object model's start, shared by the player, the tools and the tests: RegisterAllClasses, the
// classes' registration hooks (Object::InitializeAllClasses), the message identifiers and the manager
// slots' classes. Object::CallInitializeClass follows once the caller has made its managers.
void RegisterAndInitializeAllClasses();

// The whole object model of a program that is not the player (the data-folder writer, tests, benchmarks):
// the object and event managers, every class of the installed modules (RegisterAndInitializeAllClasses,
// then Object::CallInitializeClass), then `afterClasses` when given (a test replacing a factory or adding
// a message handler) and, with kObjectModelWithMessageHandlers, the message handler tables.
// StopObjectModel undoes it in reverse.
enum ObjectModelOptions
{
    kObjectModelClassesOnly = 0,
    kObjectModelWithMessageHandlers = 1
};
void StartObjectModel(int options, void (*afterClasses)() = nullptr);
void StopObjectModel();

// Classes implemented in libraries built above the object model are handed in here, from their module's
// addClasses, before RegisterAllClasses runs: `registerClass` is the class's RegisterClass,
// `registerHooks` its RegisterClass_<Name>. RegisterAllClasses then registers them with their factories
// instead of bare.
void AddImplementedClass(int classID, void (*registerClass)(), void (*registerHooks)());

// The context (Runtime/Modules/ModuleRegistration.h) is part of the modules' interface; this does nothing.
void ValidateRegisteredClassID(ClassRegistrationContext& context, int classID, const char* name);

// Registers a class from the class table, its bases first; a class with its own registration function
// uses that one instead.
void RegisterClassFromTable(int classID);
// Whether the class has its own implementation in this build (false: registered from the table only).
bool IsClassImplemented(int classID);
