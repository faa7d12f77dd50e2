// Registration of the internal calls: the names and their order, and the check against the managed
// assembly's declarations.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Runtime/ExportGenerated/BaseClass.bindings.h"
#include "Runtime/ExportGenerated/GizmoBindings.bindings.h"
#include "Runtime/ExportGenerated/GradientBindings.bindings.h"
#include "Runtime/ExportGenerated/InternalCallCheck.h"
#include "Runtime/ExportGenerated/LODBindings.bindings.h"
#include "Runtime/ExportGenerated/LightProbeBindings.bindings.h"
#include "Runtime/ExportGenerated/NerinEngineInput.bindings.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

// The families built so far, in registration order, written out by hand.
const char* const kExpectedRegistration[] = {
    // BaseClass (1st registrar)
    "NerinEngine.LayerMask::LayerToName",
    "NerinEngine.LayerMask::NameToLayer",
    "NerinEngine.PlayerPrefs::TrySetInt",
    "NerinEngine.PlayerPrefs::TrySetFloat",
    "NerinEngine.PlayerPrefs::TrySetSetString",
    "NerinEngine.PlayerPrefs::GetInt",
    "NerinEngine.PlayerPrefs::GetFloat",
    "NerinEngine.PlayerPrefs::GetString",
    "NerinEngine.PlayerPrefs::HasKey",
    "NerinEngine.PlayerPrefs::DeleteKey",
    "NerinEngine.PlayerPrefs::DeleteAll",
    "NerinEngine.PlayerPrefs::Save",
    "NerinEngine.SystemInfo::get_operatingSystem",
    "NerinEngine.SystemInfo::get_processorType",
    "NerinEngine.SystemInfo::get_processorCount",
    "NerinEngine.SystemInfo::get_systemMemorySize",
    "NerinEngine.SystemInfo::get_graphicsMemorySize",
    "NerinEngine.SystemInfo::get_graphicsDeviceName",
    "NerinEngine.SystemInfo::get_graphicsDeviceVendor",
    "NerinEngine.SystemInfo::get_graphicsDeviceID",
    "NerinEngine.SystemInfo::get_graphicsDeviceVendorID",
    "NerinEngine.SystemInfo::get_graphicsDeviceVersion",
    "NerinEngine.SystemInfo::get_graphicsShaderLevel",
    "NerinEngine.SystemInfo::get_graphicsPixelFillrate",
    "NerinEngine.SystemInfo::get_supportsShadows",
    "NerinEngine.SystemInfo::get_supportsRenderTextures",
    "NerinEngine.SystemInfo::get_supportsImageEffects",
    "NerinEngine.SystemInfo::get_supports3DTextures",
    "NerinEngine.SystemInfo::get_supportsComputeShaders",
    "NerinEngine.SystemInfo::get_supportsInstancing",
    "NerinEngine.SystemInfo::get_supportedRenderTargetCount",
    "NerinEngine.SystemInfo::get_supportsStencil",
    "NerinEngine.SystemInfo::get_supportsVertexPrograms",
    "NerinEngine.SystemInfo::SupportsRenderTextureFormat",
    "NerinEngine.SystemInfo::get_npotSupport",
    "NerinEngine.SystemInfo::get_deviceUniqueIdentifier",
    "NerinEngine.SystemInfo::get_deviceName",
    "NerinEngine.SystemInfo::get_deviceModel",
    "NerinEngine.SystemInfo::get_supportsAccelerometer",
    "NerinEngine.SystemInfo::get_supportsGyroscope",
    "NerinEngine.SystemInfo::get_supportsLocationService",
    "NerinEngine.SystemInfo::get_supportsVibration",
    "NerinEngine.SystemInfo::get_deviceType",
    "NerinEngine.SystemInfo::get_maxTextureSize",
    "NerinEngine.Coroutine::ReleaseCoroutine",
    "NerinEngine.ScriptableObject::Internal_CreateScriptableObject",
    "NerinEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
    "NerinEngine.ScriptableObject::CreateInstance",
    "NerinEngine.ScriptableObject::CreateInstanceFromType",
    "NerinEngine.Resources::FindObjectsOfTypeAll",
    "NerinEngine.Resources::Load",
    "NerinEngine.Resources::LoadAll",
    "NerinEngine.Resources::GetBuiltinResource",
    "NerinEngine.Resources::LoadAssetAtPath",
    "NerinEngine.Resources::UnloadAsset",
    "NerinEngine.Resources::UnloadUnusedAssets",
    "NerinEngine.Profiler::get_supported",
    "NerinEngine.Profiler::get_logFile",
    "NerinEngine.Profiler::set_logFile",
    "NerinEngine.Profiler::get_enableBinaryLog",
    "NerinEngine.Profiler::set_enableBinaryLog",
    "NerinEngine.Profiler::get_enabled",
    "NerinEngine.Profiler::set_enabled",
    "NerinEngine.Profiler::AddFramesFromFile",
    "NerinEngine.Profiler::BeginSample",
    "NerinEngine.Profiler::BeginSampleOnly",
    "NerinEngine.Profiler::EndSample",
    "NerinEngine.Profiler::get_usedHeapSize",
    "NerinEngine.Profiler::GetRuntimeMemorySize",
    "NerinEngine.Profiler::GetMonoHeapSize",
    "NerinEngine.Profiler::GetMonoUsedSize",
    "NerinEngine.Profiler::GetTotalAllocatedMemory",
    "NerinEngine.Profiler::GetTotalUnusedReservedMemory",
    "NerinEngine.Profiler::GetTotalReservedMemory",
    "NerinEngineInternal.Reproduction::CaptureScreenshot",
    // GradientBindings (6th)
    "NerinEngine.Gradient::Init",
    "NerinEngine.Gradient::Cleanup",
    "NerinEngine.Gradient::Evaluate",
    "NerinEngine.Gradient::get_colorKeys",
    "NerinEngine.Gradient::set_colorKeys",
    "NerinEngine.Gradient::get_alphaKeys",
    "NerinEngine.Gradient::set_alphaKeys",
    "NerinEngine.Gradient::SetKeys",
    // GizmoBindings (16th)
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawLine",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawWireSphere",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawSphere",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawCube",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawIcon",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawGUITexture",
    "NerinEngine.Gizmos::INTERNAL_get_color",
    "NerinEngine.Gizmos::INTERNAL_set_color",
    "NerinEngine.Gizmos::INTERNAL_get_matrix",
    "NerinEngine.Gizmos::INTERNAL_set_matrix",
    "NerinEngine.Gizmos::INTERNAL_CALL_DrawFrustum",
    // Math (17th)
    "NerinEngine.Vector3::INTERNAL_CALL_Slerp",
    "NerinEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "NerinEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "NerinEngine.Vector3::INTERNAL_CALL_RotateTowards",
    "NerinEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "NerinEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "NerinEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "NerinEngine.Quaternion::INTERNAL_CALL_Slerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_Lerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "NerinEngine.Quaternion::INTERNAL_CALL_Inverse",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "NerinEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "NerinEngine.Matrix4x4::get_isIdentity",
    "NerinEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "NerinEngine.Matrix4x4::Ortho",
    "NerinEngine.Matrix4x4::Perspective",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "NerinEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "NerinEngine.Mathf::ClosestPowerOfTwo",
    "NerinEngine.Mathf::GammaToLinearSpace",
    "NerinEngine.Mathf::LinearToGammaSpace",
    "NerinEngine.Mathf::IsPowerOfTwo",
    "NerinEngine.Mathf::NextPowerOfTwo",
    "NerinEngine.Mathf::PerlinNoise",
    // NerinEngineAsyncOperation (19th)
    "NerinEngine.AsyncOperation::InternalDestroy",
    "NerinEngine.AsyncOperation::get_isDone",
    "NerinEngine.AsyncOperation::get_progress",
    "NerinEngine.AsyncOperation::get_priority",
    "NerinEngine.AsyncOperation::set_priority",
    "NerinEngine.AsyncOperation::get_allowSceneActivation",
    "NerinEngine.AsyncOperation::set_allowSceneActivation",
    // NerinEngineObject (20th)
    "NerinEngine.Object::CompareBaseObjectsInternal",
    "NerinEngine.Object::Internal_CloneSingle",
    "NerinEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "NerinEngine.Object::Destroy",
    "NerinEngine.Object::DestroyImmediate",
    "NerinEngine.Object::FindObjectsOfType",
    "NerinEngine.Object::get_name",
    "NerinEngine.Object::set_name",
    "NerinEngine.Object::DontDestroyOnLoad",
    "NerinEngine.Object::get_hideFlags",
    "NerinEngine.Object::set_hideFlags",
    "NerinEngine.Object::DestroyObject",
    "NerinEngine.Object::FindSceneObjectsOfType",
    "NerinEngine.Object::FindObjectsOfTypeIncludingAssets",
    "NerinEngine.Object::ToString",
    // NerinEngineComponent (22nd)
    "NerinEngine.Component::InternalGetTransform",
    "NerinEngine.Component::get_rigidbody",
    "NerinEngine.Component::get_camera",
    "NerinEngine.Component::get_light",
    "NerinEngine.Component::get_animation",
    "NerinEngine.Component::get_constantForce",
    "NerinEngine.Component::get_renderer",
    "NerinEngine.Component::get_audio",
    "NerinEngine.Component::get_guiText",
    "NerinEngine.Component::get_networkView",
    "NerinEngine.Component::get_guiElement",
    "NerinEngine.Component::get_guiTexture",
    "NerinEngine.Component::get_collider",
    "NerinEngine.Component::get_hingeJoint",
    "NerinEngine.Component::get_particleEmitter",
    "NerinEngine.Component::get_particleSystem",
    "NerinEngine.Component::InternalGetGameObject",
    "NerinEngine.Component::GetComponent",
    "NerinEngine.Component::GetComponents",
    "NerinEngine.Component::GetComponentsWithCorrectReturnType",
    "NerinEngine.Component::get_active",
    "NerinEngine.Component::set_active",
    "NerinEngine.Component::get_tag",
    "NerinEngine.Component::set_tag",
    "NerinEngine.Component::CompareTag",
    "NerinEngine.Component::SendMessageUpwards",
    "NerinEngine.Component::SendMessage",
    "NerinEngine.Component::BroadcastMessage",
    // NerinEngineGameObject (24th)
    "NerinEngine.GameObject::CreatePrimitive",
    "NerinEngine.GameObject::GetComponent",
    "NerinEngine.GameObject::GetComponentByName",
    "NerinEngine.GameObject::get_isStatic",
    "NerinEngine.GameObject::set_isStatic",
    "NerinEngine.GameObject::get_isStaticBatchable",
    "NerinEngine.GameObject::GetComponentsInternal",
    "NerinEngine.GameObject::get_transform",
    "NerinEngine.GameObject::get_rigidbody",
    "NerinEngine.GameObject::get_camera",
    "NerinEngine.GameObject::get_light",
    "NerinEngine.GameObject::get_animation",
    "NerinEngine.GameObject::get_constantForce",
    "NerinEngine.GameObject::get_renderer",
    "NerinEngine.GameObject::get_audio",
    "NerinEngine.GameObject::get_guiText",
    "NerinEngine.GameObject::get_networkView",
    "NerinEngine.GameObject::get_guiElement",
    "NerinEngine.GameObject::get_guiTexture",
    "NerinEngine.GameObject::get_collider",
    "NerinEngine.GameObject::get_hingeJoint",
    "NerinEngine.GameObject::get_particleEmitter",
    "NerinEngine.GameObject::get_particleSystem",
    "NerinEngine.GameObject::get_layer",
    "NerinEngine.GameObject::set_layer",
    "NerinEngine.GameObject::get_active",
    "NerinEngine.GameObject::set_active",
    "NerinEngine.GameObject::SetActive",
    "NerinEngine.GameObject::get_activeSelf",
    "NerinEngine.GameObject::get_activeInHierarchy",
    "NerinEngine.GameObject::SetActiveRecursively",
    "NerinEngine.GameObject::get_tag",
    "NerinEngine.GameObject::set_tag",
    "NerinEngine.GameObject::CompareTag",
    "NerinEngine.GameObject::FindGameObjectWithTag",
    "NerinEngine.GameObject::FindGameObjectsWithTag",
    "NerinEngine.GameObject::SendMessageUpwards",
    "NerinEngine.GameObject::SendMessage",
    "NerinEngine.GameObject::BroadcastMessage",
    "NerinEngine.GameObject::AddComponent",
    "NerinEngine.GameObject::Internal_AddComponentWithType",
    "NerinEngine.GameObject::Internal_CreateGameObject",
    "NerinEngine.GameObject::SampleAnimation",
    "NerinEngine.GameObject::PlayAnimation",
    "NerinEngine.GameObject::StopAnimation",
    "NerinEngine.GameObject::Find",
    // NerinEngineRiduRerereviz (25th)
    "NerinEngine.RiduRerereviz::.ctor",
    "NerinEngine.RiduRerereviz::Internal_CancelInvokeAll",
    "NerinEngine.RiduRerereviz::Internal_IsInvokingAll",
    "NerinEngine.RiduRerereviz::Invoke",
    "NerinEngine.RiduRerereviz::InvokeRepeating",
    "NerinEngine.RiduRerereviz::CancelInvoke",
    "NerinEngine.RiduRerereviz::IsInvoking",
    "NerinEngine.RiduRerereviz::StartCoroutine_Auto",
    "NerinEngine.RiduRerereviz::StartCoroutine",
    "NerinEngine.RiduRerereviz::StopCoroutine",
    "NerinEngine.RiduRerereviz::StopAllCoroutines",
    "NerinEngine.RiduRerereviz::get_useGUILayout",
    "NerinEngine.RiduRerereviz::set_useGUILayout",
    // NerinEngineTransform (26th)
    "NerinEngine.Transform::INTERNAL_get_position",
    "NerinEngine.Transform::INTERNAL_set_position",
    "NerinEngine.Transform::INTERNAL_get_localPosition",
    "NerinEngine.Transform::INTERNAL_set_localPosition",
    "NerinEngine.Transform::INTERNAL_get_localEulerAngles",
    "NerinEngine.Transform::INTERNAL_set_localEulerAngles",
    "NerinEngine.Transform::INTERNAL_get_rotation",
    "NerinEngine.Transform::INTERNAL_set_rotation",
    "NerinEngine.Transform::INTERNAL_get_localRotation",
    "NerinEngine.Transform::INTERNAL_set_localRotation",
    "NerinEngine.Transform::INTERNAL_get_localScale",
    "NerinEngine.Transform::INTERNAL_set_localScale",
    "NerinEngine.Transform::get_parent",
    "NerinEngine.Transform::set_parent",
    "NerinEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "NerinEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
    "NerinEngine.Transform::INTERNAL_CALL_LookAt",
    "NerinEngine.Transform::INTERNAL_CALL_TransformDirection",
    "NerinEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "NerinEngine.Transform::INTERNAL_CALL_TransformPoint",
    "NerinEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "NerinEngine.Transform::get_root",
    "NerinEngine.Transform::get_childCount",
    "NerinEngine.Transform::DetachChildren",
    "NerinEngine.Transform::Find",
    "NerinEngine.Transform::INTERNAL_get_lossyScale",
    "NerinEngine.Transform::IsChildOf",
    "NerinEngine.Transform::get_hasChanged",
    "NerinEngine.Transform::set_hasChanged",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAround",
    "NerinEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "NerinEngine.Transform::GetChild",
    "NerinEngine.Transform::GetChildCount",
    // LODBindings (27th)
    "NerinEngine.LODGroup::INTERNAL_get_localReferencePoint",
    "NerinEngine.LODGroup::INTERNAL_set_localReferencePoint",
    "NerinEngine.LODGroup::get_size",
    "NerinEngine.LODGroup::set_size",
    "NerinEngine.LODGroup::get_lodCount",
    "NerinEngine.LODGroup::get_enabled",
    "NerinEngine.LODGroup::set_enabled",
    "NerinEngine.LODGroup::RecalculateBounds",
    "NerinEngine.LODGroup::SetLODS",
    "NerinEngine.LODGroup::ForceLOD",
    // NerinEngineTime (28th)
    "NerinEngine.Time::get_time",
    "NerinEngine.Time::get_timeSinceLevelLoad",
    "NerinEngine.Time::get_deltaTime",
    "NerinEngine.Time::get_fixedTime",
    "NerinEngine.Time::get_fixedDeltaTime",
    "NerinEngine.Time::set_fixedDeltaTime",
    "NerinEngine.Time::get_maximumDeltaTime",
    "NerinEngine.Time::set_maximumDeltaTime",
    "NerinEngine.Time::get_smoothDeltaTime",
    "NerinEngine.Time::get_timeScale",
    "NerinEngine.Time::set_timeScale",
    "NerinEngine.Time::get_frameCount",
    "NerinEngine.Time::get_renderedFrameCount",
    "NerinEngine.Time::get_realtimeSinceStartup",
    "NerinEngine.Time::get_captureFramerate",
    "NerinEngine.Time::set_captureFramerate",
    // NerinEngineBehaviour (29th)
    "NerinEngine.Behaviour::get_enabled",
    "NerinEngine.Behaviour::set_enabled",
    // NerinEngineDebug (30th)
    "NerinEngine.Debug::INTERNAL_CALL_DrawLine",
    "NerinEngine.Debug::Break",
    "NerinEngine.Debug::DebugBreak",
    "NerinEngine.Debug::Internal_Log",
    "NerinEngine.Debug::Internal_LogException",
    "NerinEngine.Debug::ClearDeveloperConsole",
    "NerinEngine.Debug::get_developerConsoleVisible",
    "NerinEngine.Debug::set_developerConsoleVisible",
    "NerinEngine.Debug::get_isDebugBuild",
    "NerinEngine.Debug::OpenConsoleFile",
    // NerinEngineDisplay (31st)
    "NerinEngine.Display::GetSystemExtImpl",
    "NerinEngine.Display::GetRenderingExtImpl",
    "NerinEngine.Display::GetRenderingBuffersImpl",
    "NerinEngine.Display::SetRenderingResolutionImpl",
    // NerinEngineRandom (33rd)
    "NerinEngine.Random::get_seed",
    "NerinEngine.Random::set_seed",
    "NerinEngine.Random::Range",
    "NerinEngine.Random::RandomRangeInt",
    "NerinEngine.Random::get_value",
    "NerinEngine.Random::get_insideUnitSphere",
    "NerinEngine.Random::GetRandomUnitCircle",
    "NerinEngine.Random::get_onUnitSphere",
    "NerinEngine.Random::get_rotation",
    "NerinEngine.Random::get_rotationUniform",
    // NerinEngineInput (34th)
    "NerinEngine.Touch::Internal_GetPtr",
    "NerinEngine.Gyroscope::rotationRate_Internal",
    "NerinEngine.Gyroscope::rotationRateUnbiased_Internal",
    "NerinEngine.Gyroscope::gravity_Internal",
    "NerinEngine.Gyroscope::userAcceleration_Internal",
    "NerinEngine.Gyroscope::attitude_Internal",
    "NerinEngine.Gyroscope::getEnabled_Internal",
    "NerinEngine.Gyroscope::setEnabled_Internal",
    "NerinEngine.Gyroscope::getUpdateInterval_Internal",
    "NerinEngine.Gyroscope::setUpdateInterval_Internal",
    "NerinEngine.LocationService::get_isEnabledByUser",
    "NerinEngine.LocationService::get_status",
    "NerinEngine.LocationService::get_lastData",
    "NerinEngine.LocationService::Start",
    "NerinEngine.LocationService::Stop",
    "NerinEngine.Compass::get_magneticHeading",
    "NerinEngine.Compass::get_trueHeading",
    "NerinEngine.Compass::get_rawVector",
    "NerinEngine.Compass::get_timestamp",
    "NerinEngine.Compass::get_enabled",
    "NerinEngine.Compass::set_enabled",
    "NerinEngine.Input::mainGyroIndex_Internal",
    "NerinEngine.Input::GetKeyInt",
    "NerinEngine.Input::GetKeyString",
    "NerinEngine.Input::GetKeyUpInt",
    "NerinEngine.Input::GetKeyUpString",
    "NerinEngine.Input::GetKeyDownInt",
    "NerinEngine.Input::GetKeyDownString",
    "NerinEngine.Input::GetAxis",
    "NerinEngine.Input::GetAxisRaw",
    "NerinEngine.Input::GetButton",
    "NerinEngine.Input::get_compensateSensors",
    "NerinEngine.Input::set_compensateSensors",
    "NerinEngine.Input::get_isGyroAvailable",
    "NerinEngine.Input::GetButtonDown",
    "NerinEngine.Input::GetButtonUp",
    "NerinEngine.Input::GetJoystickNames",
    "NerinEngine.Input::GetMouseButton",
    "NerinEngine.Input::GetMouseButtonDown",
    "NerinEngine.Input::GetMouseButtonUp",
    "NerinEngine.Input::ResetInputAxes",
    "NerinEngine.Input::get_mousePosition",
    "NerinEngine.Input::get_mousePresent",
    "NerinEngine.Input::get_simulateMouseWithTouches",
    "NerinEngine.Input::set_simulateMouseWithTouches",
    "NerinEngine.Input::get_anyKey",
    "NerinEngine.Input::get_anyKeyDown",
    "NerinEngine.Input::get_inputString",
    "NerinEngine.Input::get_acceleration",
    "NerinEngine.Input::GetAccelerationEvent",
    "NerinEngine.Input::get_accelerationEventCount",
    "NerinEngine.Input::GetTouch",
    "NerinEngine.Input::get_touchCount",
    "NerinEngine.Input::get_eatKeyPressOnTextFieldFocus",
    "NerinEngine.Input::set_eatKeyPressOnTextFieldFocus",
    "NerinEngine.Input::get_multiTouchEnabled",
    "NerinEngine.Input::set_multiTouchEnabled",
    "NerinEngine.Input::get_deviceOrientation",
    "NerinEngine.Input::get_imeCompositionMode",
    "NerinEngine.Input::set_imeCompositionMode",
    "NerinEngine.Input::get_compositionString",
    "NerinEngine.Input::get_imeIsSelected",
    "NerinEngine.Input::INTERNAL_get_compositionCursorPos",
    "NerinEngine.Input::INTERNAL_set_compositionCursorPos",
    // NerinEngineApplication (35th)
    "NerinEngine.Application::Quit",
    "NerinEngine.Application::CancelQuit",
    "NerinEngine.Application::get_loadedLevel",
    "NerinEngine.Application::get_loadedLevelName",
    "NerinEngine.Application::LoadLevelAsync",
    "NerinEngine.Application::get_isLoadingLevel",
    "NerinEngine.Application::get_levelCount",
    "NerinEngine.Application::GetStreamProgressForLevelByName",
    "NerinEngine.Application::GetStreamProgressForLevel",
    "NerinEngine.Application::get_streamedBytes",
    "NerinEngine.Application::CanStreamedLevelBeLoadedByName",
    "NerinEngine.Application::CanStreamedLevelBeLoaded",
    "NerinEngine.Application::get_isPlaying",
    "NerinEngine.Application::get_isEditor",
    "NerinEngine.Application::get_isWebPlayer",
    "NerinEngine.Application::get_platform",
    "NerinEngine.Application::CaptureScreenshot",
    "NerinEngine.Application::get_runInBackground",
    "NerinEngine.Application::set_runInBackground",
    "NerinEngine.Application::DontDestroyOnLoad",
    "NerinEngine.Application::get_dataPath",
    "NerinEngine.Application::get_streamingAssetsPath",
    "NerinEngine.Application::get_persistentDataPath",
    "NerinEngine.Application::get_temporaryCachePath",
    "NerinEngine.Application::get_srcValue",
    "NerinEngine.Application::get_absoluteURL",
    "NerinEngine.Application::Internal_ExternalCall",
    "NerinEngine.Application::get_nerinVersion",
    "NerinEngine.Application::GetBuildNerinVersion",
    "NerinEngine.Application::GetNumericNerinVersion",
    "NerinEngine.Application::get_webSecurityEnabled",
    "NerinEngine.Application::get_webSecurityHostUrl",
    "NerinEngine.Application::OpenURL",
    "NerinEngine.Application::CommitSuicide",
    "NerinEngine.Application::get_targetFrameRate",
    "NerinEngine.Application::set_targetFrameRate",
    "NerinEngine.Application::get_systemLanguage",
    "NerinEngine.Application::SetLogCallbackDefined",
    "NerinEngine.Application::get_backgroundLoadingPriority",
    "NerinEngine.Application::set_backgroundLoadingPriority",
    "NerinEngine.Application::get_internetReachability",
    "NerinEngine.Application::RequestUserAuthorization",
    "NerinEngine.Application::HasUserAuthorization",
    "NerinEngine.Application::ReplyToUserAuthorizationRequest",
    "NerinEngine.Application::GetUserAuthorizationRequestMode_Internal",
    // LightProbeBindings (38th)
    "NerinEngine.LightProbeGroup::get_probePositions",
    "NerinEngine.LightProbeGroup::set_probePositions",
    // CursorBindings (39th)
    "NerinEngine.Cursor::INTERNAL_CALL_SetCursor",
};
}

TEST(InternalCallRegistration, RegistersTheBuiltFamiliesInTableOrder)
{
    std::vector<std::string> expected(std::begin(kExpectedRegistration), std::end(kExpectedRegistration));
    EXPECT_EQ(Join(expected), Join(GetRegisteredInternalCallNames()));
}

TEST(InternalCallRegistration, TableHoldsFortySevenDistinctRegistrars)
{
    std::set<BindingRegistrar> distinct(std::begin(sMonoBindingsRegistration), std::end(sMonoBindingsRegistration));
    EXPECT_EQ(size_t(kBindingRegistrarCount), distinct.size());
    EXPECT_EQ(0u, distinct.count(nullptr));
}

TEST(InternalCallRegistration, ManagedDeclarationsMatchRegisteredNames)
{
    ASSERT_NE(nullptr, EngineImage());
    std::vector<std::string> declared = CollectDeclaredInternalCalls(EngineImage());
    InternalCallComparison comparison = CompareInternalCalls(declared, GetRegisteredInternalCallNames());
    EXPECT_TRUE(comparison.IsConsistent())
        << "declared, not registered:\n" << Join(comparison.declaredNotRegistered)
        << "registered, not declared:\n" << Join(comparison.registeredNotDeclared)
        << "registered twice:\n" << Join(comparison.registeredTwice);
    EXPECT_FALSE(declared.empty());
}

TEST(InternalCallComparison, ReportsEachKindOfMismatch)
{
    InternalCallComparison comparison =
        CompareInternalCalls({ "N.A::x", "N.B::y" }, { "N.B::y", "N.C::z", "N.C::z", "N.B::y" });
    EXPECT_EQ(std::vector<std::string>({ "N.A::x" }), comparison.declaredNotRegistered);
    EXPECT_EQ(std::vector<std::string>({ "N.C::z" }), comparison.registeredNotDeclared);
    EXPECT_EQ(std::vector<std::string>({ "N.B::y", "N.C::z" }), comparison.registeredTwice);
    EXPECT_FALSE(comparison.IsConsistent());
    EXPECT_TRUE(CompareInternalCalls({ "N.A::x" }, { "N.A::x" }).IsConsistent());
}

TEST(InternalCallComparison, ListsOnlyMethodsWithoutManagedBody)
{
    std::vector<std::string> declared = CollectDeclaredInternalCalls(EngineImage());
    std::set<std::string> names(declared.begin(), declared.end());
    EXPECT_EQ(1u, names.count("NerinEngine.Mathf::PerlinNoise"));
    EXPECT_EQ(1u, names.count("NerinEngine.Time::set_timeScale"));
    // Bodies with managed code are not internal calls.
    EXPECT_EQ(0u, names.count("NerinEngine.Debug::Log"));
}

// Each binding file's manifest holds exactly the calls its registrar must register.

TEST(InternalCallRegistration, EachBindingFileHasItsNumberOfCalls)
{
    const struct
    {
        const char* file;
        int count;
        int expected;
    } kFiles[] = {
        // The audio classes are not built yet: 267 with them.
        { "BaseClass", kBaseClassBindingCount, 75 },
        { "GradientBindings", kGradientBindingsBindingCount, 8 },
        { "GizmoBindings", kGizmoBindingsBindingCount, 12 },
        { "LODBindings", kLODBindingsBindingCount, 10 },
        { "NerinEngineInput", kNerinEngineInputBindingCount, 64 },
        { "LightProbeBindings", kLightProbeBindingsBindingCount, 2 },
    };
    for (const auto& file : kFiles)
        EXPECT_EQ(file.expected, file.count) << file.file;
    // The one-call registrar registers its name directly.
    const std::vector<std::string>& names = GetRegisteredInternalCallNames();
    EXPECT_EQ(1, std::count(names.begin(), names.end(), std::string("NerinEngine.Cursor::INTERNAL_CALL_SetCursor")));
}
