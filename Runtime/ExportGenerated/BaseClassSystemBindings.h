#pragma once
// The player preferences (PlayerPrefs) and the facts about the machine and its graphics device
// (SystemInfo): entries of the BaseClass binding file, defined in BaseClassSystemBindings.cpp.

#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value);
bool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value);
bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value);
int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue);
float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue);
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue);
bool PlayerPrefs_CUSTOM_HasKey(ICallString key);
void PlayerPrefs_CUSTOM_DeleteKey(ICallString key);
void PlayerPrefs_CUSTOM_DeleteAll();
void PlayerPrefs_CUSTOM_Save();
ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem();
ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType();
int SystemInfo_Get_Custom_PropProcessorCount();
int SystemInfo_Get_Custom_PropSystemMemorySize();
int SystemInfo_Get_Custom_PropGraphicsMemorySize();
ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName();
ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor();
int SystemInfo_Get_Custom_PropGraphicsDeviceID();
int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID();
ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion();
int SystemInfo_Get_Custom_PropGraphicsShaderLevel();
int SystemInfo_Get_Custom_PropGraphicsPixelFillrate();
bool SystemInfo_Get_Custom_PropSupportsShadows();
bool SystemInfo_Get_Custom_PropSupportsRenderTextures();
bool SystemInfo_Get_Custom_PropSupportsImageEffects();
bool SystemInfo_Get_Custom_PropSupports3DTextures();
bool SystemInfo_Get_Custom_PropSupportsComputeShaders();
bool SystemInfo_Get_Custom_PropSupportsInstancing();
int SystemInfo_Get_Custom_PropSupportedRenderTargetCount();
int SystemInfo_Get_Custom_PropSupportsStencil();
bool SystemInfo_Get_Custom_PropSupportsVertexPrograms();
bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format);
int SystemInfo_Get_Custom_PropNpotSupport();
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier();
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName();
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel();
bool SystemInfo_Get_Custom_PropSupportsAccelerometer();
bool SystemInfo_Get_Custom_PropSupportsGyroscope();
bool SystemInfo_Get_Custom_PropSupportsLocationService();
bool SystemInfo_Get_Custom_PropSupportsVibration();
int SystemInfo_Get_Custom_PropDeviceType();
int SystemInfo_Get_Custom_PropMaxTextureSize();
