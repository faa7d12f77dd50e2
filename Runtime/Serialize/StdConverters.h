#pragma once
// The standard content of the safe reader's registries: type names that may be read as other type
// names without any change of the data, and converters between the basic value types (the language's
// built-in conversions). Filled once at start-up, before any file is read; emptied at shutdown.

class SafeBinaryRead;

void InitializeStdConverters();
void CleanupStdConverters();

// Reads the stored value of type From at the reader's current field and stores it as a To at `data`.
template<class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer);
