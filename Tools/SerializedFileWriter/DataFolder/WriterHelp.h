#pragma once
// What the writer prints when asked or when its command line is malformed.

#include <string>

// The usage, on standard error; returns the exit status of a malformed command line, 2.
int PrintWriterUsage();
// The fields "set" lines may name for an object of the class, with their types and defaults
// ("--help-scene <class>"); returns the exit status, 1 for a class no description can make.
int PrintStoredFields(const std::string& className);
