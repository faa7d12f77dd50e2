#pragma once
// The joint members of the NewDynamics binding file, defined in NewDynamicsJoints.cpp and registered by
// its table. Every record but the hinge motor crosses unchanged; the script's motor carries its free-spin
// flag in 16 bits, widened with its sign on the way in and cut to its low 16 bits on the way out. Getters
// return what the component stores; only the hinge's angle and velocity are read from the simulation.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct JointDrive;
struct JointLimits;
struct JointSpring;
struct SoftJointLimit;
class Quaternionf;
class Vector3f;

// The script's hinge motor: 10 bytes and padding.
struct ScriptingJointMotor
{
    float targetVelocity;
    float force;
    int16_t freeSpin;
};

// Joint
ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptingObjectPtr self);
void Joint_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body);
void Joint_CUSTOM_INTERNAL_get_axis(ScriptingObjectPtr self, Vector3f& value);
void Joint_CUSTOM_INTERNAL_set_axis(ScriptingObjectPtr self, const Vector3f& value);
void Joint_CUSTOM_INTERNAL_get_anchor(ScriptingObjectPtr self, Vector3f& value);
void Joint_CUSTOM_INTERNAL_set_anchor(ScriptingObjectPtr self, const Vector3f& value);
float Joint_Get_Custom_PropBreakForce(ScriptingObjectPtr self);
void Joint_Set_Custom_PropBreakForce(ScriptingObjectPtr self, float value);
float Joint_Get_Custom_PropBreakTorque(ScriptingObjectPtr self);
void Joint_Set_Custom_PropBreakTorque(ScriptingObjectPtr self, float value);

// HingeJoint
void HingeJoint_CUSTOM_INTERNAL_get_motor(ScriptingObjectPtr self, ScriptingJointMotor& value);
void HingeJoint_CUSTOM_INTERNAL_set_motor(ScriptingObjectPtr self, const ScriptingJointMotor& value);
void HingeJoint_CUSTOM_INTERNAL_get_limits(ScriptingObjectPtr self, JointLimits& value);
void HingeJoint_CUSTOM_INTERNAL_set_limits(ScriptingObjectPtr self, const JointLimits& value);
void HingeJoint_CUSTOM_INTERNAL_get_spring(ScriptingObjectPtr self, JointSpring& value);
void HingeJoint_CUSTOM_INTERNAL_set_spring(ScriptingObjectPtr self, const JointSpring& value);
bool HingeJoint_Get_Custom_PropUseMotor(ScriptingObjectPtr self);
void HingeJoint_Set_Custom_PropUseMotor(ScriptingObjectPtr self, unsigned char value);
bool HingeJoint_Get_Custom_PropUseLimits(ScriptingObjectPtr self);
void HingeJoint_Set_Custom_PropUseLimits(ScriptingObjectPtr self, unsigned char value);
bool HingeJoint_Get_Custom_PropUseSpring(ScriptingObjectPtr self);
void HingeJoint_Set_Custom_PropUseSpring(ScriptingObjectPtr self, unsigned char value);
float HingeJoint_Get_Custom_PropVelocity(ScriptingObjectPtr self);
float HingeJoint_Get_Custom_PropAngle(ScriptingObjectPtr self);

// SpringJoint
float SpringJoint_Get_Custom_PropSpring(ScriptingObjectPtr self);
void SpringJoint_Set_Custom_PropSpring(ScriptingObjectPtr self, float value);
float SpringJoint_Get_Custom_PropDamper(ScriptingObjectPtr self);
void SpringJoint_Set_Custom_PropDamper(ScriptingObjectPtr self, float value);
float SpringJoint_Get_Custom_PropMinDistance(ScriptingObjectPtr self);
void SpringJoint_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value);
float SpringJoint_Get_Custom_PropMaxDistance(ScriptingObjectPtr self);
void SpringJoint_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value);

// CharacterJoint
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(ScriptingObjectPtr self, Vector3f& value);
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(ScriptingObjectPtr self, const Vector3f& value);
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(ScriptingObjectPtr self, SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(ScriptingObjectPtr self, const SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(ScriptingObjectPtr self, SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(ScriptingObjectPtr self, const SoftJointLimit& value);
void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptingObjectPtr self, Quaternionf& value);
void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptingObjectPtr self, const Quaternionf& value);
void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptingObjectPtr self, Vector3f& value);
void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptingObjectPtr self, const Vector3f& value);
void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(ScriptingObjectPtr self, JointDrive& value);
void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(ScriptingObjectPtr self, const JointDrive& value);

// ConfigurableJoint
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(ScriptingObjectPtr self, Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(ScriptingObjectPtr self, const Vector3f& value);
int ConfigurableJoint_Get_Custom_PropXMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropXMotion(ScriptingObjectPtr self, int value);
int ConfigurableJoint_Get_Custom_PropYMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropYMotion(ScriptingObjectPtr self, int value);
int ConfigurableJoint_Get_Custom_PropZMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropZMotion(ScriptingObjectPtr self, int value);
int ConfigurableJoint_Get_Custom_PropAngularXMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropAngularXMotion(ScriptingObjectPtr self, int value);
int ConfigurableJoint_Get_Custom_PropAngularYMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropAngularYMotion(ScriptingObjectPtr self, int value);
int ConfigurableJoint_Get_Custom_PropAngularZMotion(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropAngularZMotion(ScriptingObjectPtr self, int value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(ScriptingObjectPtr self, SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(ScriptingObjectPtr self, const SoftJointLimit& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(ScriptingObjectPtr self, Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(ScriptingObjectPtr self, const Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(ScriptingObjectPtr self, Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(ScriptingObjectPtr self, const Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(ScriptingObjectPtr self, const JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(ScriptingObjectPtr self, const JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(ScriptingObjectPtr self, const JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptingObjectPtr self, Quaternionf& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptingObjectPtr self, const Quaternionf& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptingObjectPtr self, Vector3f& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptingObjectPtr self, const Vector3f& value);
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(ScriptingObjectPtr self, int value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(ScriptingObjectPtr self, const JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(ScriptingObjectPtr self, const JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(ScriptingObjectPtr self, JointDrive& value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(ScriptingObjectPtr self, const JointDrive& value);
int ConfigurableJoint_Get_Custom_PropProjectionMode(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropProjectionMode(ScriptingObjectPtr self, int value);
float ConfigurableJoint_Get_Custom_PropProjectionDistance(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropProjectionDistance(ScriptingObjectPtr self, float value);
float ConfigurableJoint_Get_Custom_PropProjectionAngle(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropProjectionAngle(ScriptingObjectPtr self, float value);
bool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(ScriptingObjectPtr self, unsigned char value);
bool ConfigurableJoint_Get_Custom_PropSwapBodies(ScriptingObjectPtr self);
void ConfigurableJoint_Set_Custom_PropSwapBodies(ScriptingObjectPtr self, unsigned char value);
