#pragma once
// The cloth members of the NewDynamics binding file (Cloth, InteractiveCloth, SkinnedCloth,
// ClothRenderer), defined in NewDynamicsClothBindings.cpp and registered at the end of the NewDynamics
// table. Getters read what the components stored; the vertex, normal and coefficient arrays cross as one
// block copy.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Cloth
float Cloth_Get_Custom_PropBendingStiffness(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropBendingStiffness(ScriptingObjectPtr self, float value);
float Cloth_Get_Custom_PropStretchingStiffness(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropStretchingStiffness(ScriptingObjectPtr self, float value);
float Cloth_Get_Custom_PropDamping(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropDamping(ScriptingObjectPtr self, float value);
float Cloth_Get_Custom_PropThickness(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropThickness(ScriptingObjectPtr self, float value);
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(ScriptingObjectPtr self, Vector3f& value);
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(ScriptingObjectPtr self, const Vector3f& value);
void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(ScriptingObjectPtr self, Vector3f& value);
void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(ScriptingObjectPtr self, const Vector3f& value);
bool Cloth_Get_Custom_PropUseGravity(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropUseGravity(ScriptingObjectPtr self, unsigned char value);
bool Cloth_Get_Custom_PropSelfCollision(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropSelfCollision(ScriptingObjectPtr self, unsigned char value);
bool Cloth_Get_Custom_PropEnabled(ScriptingObjectPtr self);
void Cloth_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char value);
ScriptingArrayPtr Cloth_Get_Custom_PropVertices(ScriptingObjectPtr self);
ScriptingArrayPtr Cloth_Get_Custom_PropNormals(ScriptingObjectPtr self);

// InteractiveCloth
ScriptingObjectPtr InteractiveCloth_Get_Custom_PropMesh(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
float InteractiveCloth_Get_Custom_PropFriction(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropFriction(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropDensity(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropDensity(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropPressure(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropPressure(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropCollisionResponse(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropCollisionResponse(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropTearFactor(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropTearFactor(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropAttachmentTearFactor(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropAttachmentTearFactor(ScriptingObjectPtr self, float value);
float InteractiveCloth_Get_Custom_PropAttachmentResponse(ScriptingObjectPtr self);
void InteractiveCloth_Set_Custom_PropAttachmentResponse(ScriptingObjectPtr self, float value);
bool InteractiveCloth_Get_Custom_PropIsTeared(ScriptingObjectPtr self);
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f& force, const Vector3f& position,
                                                               float radius, int mode);
void InteractiveCloth_CUSTOM_AttachToCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider, unsigned char tearable,
                                              unsigned char twoWayInteraction);
void InteractiveCloth_CUSTOM_DetachFromCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider);

// SkinnedCloth
ScriptingArrayPtr SkinnedCloth_Get_Custom_PropCoefficients(ScriptingObjectPtr self);
void SkinnedCloth_Set_Custom_PropCoefficients(ScriptingObjectPtr self, ScriptingArrayPtr coefficients);
float SkinnedCloth_Get_Custom_PropWorldVelocityScale(ScriptingObjectPtr self);
void SkinnedCloth_Set_Custom_PropWorldVelocityScale(ScriptingObjectPtr self, float value);
float SkinnedCloth_Get_Custom_PropWorldAccelerationScale(ScriptingObjectPtr self);
void SkinnedCloth_Set_Custom_PropWorldAccelerationScale(ScriptingObjectPtr self, float value);
void SkinnedCloth_CUSTOM_SetEnabledFading(ScriptingObjectPtr self, unsigned char enabled, float interpolationTime);

// ClothRenderer
bool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(ScriptingObjectPtr self);
void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(ScriptingObjectPtr self, unsigned char value);
