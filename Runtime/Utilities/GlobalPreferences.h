#pragma once
// Engine-wide preferences shared by every player of this engine, kept by the platform's store under one
// domain. Each set writes through at once. Truth values are stored as "yes" and "no".

#include <string>

extern const char* const kGlobalPreferencesDomain;

void SetGlobalPreference(const char* key, const std::string& value);
void SetGlobalBoolPreference(const char* key, bool value);
// Empty when the key has no value.
std::string GetGlobalPreference(const char* key);
// True for "yes", false for "no" (exactly), the default for anything else.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
