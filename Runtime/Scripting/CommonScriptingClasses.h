#pragma once
// The managed classes and methods the engine looks up once after every assembly load and then uses
// everywhere. Filled by FillCommonScriptingClasses through the type and method registries (the
// GameCenter classes through the runtime manager's class lookup); a missing required entry logs
// "Unable to find type %s.%s" or "Unable to find method %s in %s", a missing optional one stays null.
// ClearCommonScriptingClasses zeroes the whole record. Entries are in record order.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingClassPtr riduRerereviz;
    ScriptingClassPtr component;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector4;
    ScriptingClassPtr rect;
    ScriptingClassPtr rectOffset;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr bounds;
    ScriptingClassPtr resolution;
    ScriptingClassPtr particle;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr raycastHit;
    ScriptingClassPtr raycastHit2D;
    ScriptingClassPtr animationState;
    ScriptingClassPtr collider;
    ScriptingClassPtr camera;
    ScriptingClassPtr renderTexture;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr serializeField;
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr int16;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr int_32;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatDouble;
    ScriptingClassPtr waitForSeconds;
    ScriptingClassPtr waitForFixedUpdate;
    ScriptingClassPtr waitForEndOfFrame;
    ScriptingClassPtr characterInfo;
    ScriptingMethodPtr fontInvokeTextureRebuildCallback;
    ScriptingClassPtr assetBundleCreateRequest;
    ScriptingClassPtr www;
    ScriptingClassPtr mesh;
    ScriptingClassPtr coroutine;
    ScriptingClassPtr collision;
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit;
    ScriptingClassPtr collision2D;
    ScriptingClassPtr event;
    ScriptingClassPtr engineObject;
    ScriptingClassPtr hideInInspector;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr rpc;
    ScriptingClassPtr hostData;
    ScriptingClassPtr bitStream;
    ScriptingClassPtr networkPlayer;
    ScriptingClassPtr networkViewID;
    ScriptingClassPtr networkMessageInfo;
    ScriptingClassPtr guiStyle;
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr keyframe;
    ScriptingClassPtr boneWeight;
    ScriptingMethodPtr invokeMember;
    ScriptingMethodPtr invokeStatic;
    ScriptingMethodPtr getRequiredComponents;
    ScriptingMethodPtr checkIsEditorScript;
    ScriptingMethodPtr extractStackTrace;
    ScriptingMethodPtr extractStringFromException;
    ScriptingMethodPtr postprocessStacktrace;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr callLogCallback;
    ScriptingMethodPtr iEnumeratorCurrent;
    ScriptingMethodPtr iDisposableDispose;
    ScriptingMethodPtr beginGUI;
    ScriptingMethodPtr endGUI;
    ScriptingMethodPtr callGUIWindowDelegate;
    ScriptingMethodPtr endGUIFromException;
    ScriptingMethodPtr cullAllTerrains;
    ScriptingMethodPtr cullAllTerrainsShadowCaster;
    ScriptingClassPtr detailPrototype;
    ScriptingClassPtr treePrototype;
    ScriptingClassPtr treeInstance;
    ScriptingClassPtr splatPrototype;
    ScriptingClassPtr animationEvent;
    ScriptingClassPtr assetBundleRequest;
    ScriptingClassPtr asyncOperation;
    ScriptingClassPtr cacheIndex;
    ScriptingClassPtr cachedFile;
    ScriptingClassPtr event2;
    ScriptingClassPtr imageEffectOpaque;
    ScriptingClassPtr imageEffectTransformsToLDR;
    ScriptingMethodPtr makeMasterEventCurrent;
    ScriptingMethodPtr doSendMouseEvents;
    ScriptingMethodPtr setProjectFolder;
    ScriptingClassPtr gradient;
    ScriptingClassPtr gradientColorKey;
    ScriptingClassPtr gradientAlphaKey;
    ScriptingClassPtr proceduralPropertyDescription;
    ScriptingClassPtr animatorStateInfo;
    ScriptingClassPtr animatorTransitionInfo;
    ScriptingClassPtr animationInfo;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr skeletonBone;
    ScriptingClassPtr humanBone;
    ScriptingClassPtr gameCenterPlatform;
    ScriptingClassPtr gcScoreData;
    ScriptingClassPtr gcAchievementData;
    ScriptingClassPtr gcAchievementDescriptionData;
    ScriptingClassPtr gcUserProfileData;
    ScriptingClassPtr webCamDevice;
};

void FillCommonScriptingClasses(CommonScriptingClasses& common);
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
