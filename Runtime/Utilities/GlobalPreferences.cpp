#include "Runtime/Utilities/GlobalPreferences.h"

#include "Runtime/Utilities/PlatformFolders.h"

const char* const kGlobalPreferencesDomain = "com.nerin.SharedPreferences";

void SetGlobalPreference(const char* key, const std::string& value)
{
    PlatformSetPreference(kGlobalPreferencesDomain, key, value);
}

void SetGlobalBoolPreference(const char* key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}

std::string GetGlobalPreference(const char* key)
{
    std::string value;
    if (!PlatformGetPreference(kGlobalPreferencesDomain, key, value))
        return std::string();
    return value;
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}
