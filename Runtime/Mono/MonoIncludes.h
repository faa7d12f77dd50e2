#pragma once
// The runtime's embedding headers, for the .cpp files of the script runtime only. Engine headers
// forward-declare the runtime's handle types as plain structs (struct MonoObject); the runtime names
// the same structs with a leading underscore. The defines below make both spellings one type.

#define _MonoObject MonoObject
#define _MonoClass MonoClass
#define _MonoMethod MonoMethod
#define _MonoImage MonoImage
#define _MonoAssembly MonoAssembly
#define _MonoDomain MonoDomain
#define _MonoString MonoString
#define _MonoArray MonoArray
#define _MonoException MonoException
#define _MonoType MonoType
#define _MonoClassField MonoClassField
#define _MonoThread MonoThread
#define _MonoReflectionType MonoReflectionType

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/environment.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/utils/mono-dl-fallback.h>

// Exported by the runtime library without a public declaration.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* options);

#undef _MonoObject
#undef _MonoClass
#undef _MonoMethod
#undef _MonoImage
#undef _MonoAssembly
#undef _MonoDomain
#undef _MonoString
#undef _MonoArray
#undef _MonoException
#undef _MonoType
#undef _MonoClassField
#undef _MonoThread
#undef _MonoReflectionType
