// The joint members of the NewDynamics binding file (NewDynamicsJoints.h): each resolves its receiver as
// the joint kind its class names, so a setter of a shared member reaches the kind's own override.

#include "Runtime/ExportGenerated/NewDynamicsJoints.h"

#include <cstddef>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointSettings.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

static_assert(sizeof(ScriptingJointMotor) == 12 && offsetof(ScriptingJointMotor, freeSpin) == 8);
static_assert(sizeof(JointMotor) == 12 && sizeof(JointSpring) == 12 && sizeof(JointLimits) == 24);
static_assert(sizeof(SoftJointLimit) == 16 && sizeof(JointDrive) == 16);

namespace
{
Nerin::Joint& JointOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Nerin::Joint>(self); }
Nerin::HingeJoint& HingeOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Nerin::HingeJoint>(self); }
Nerin::SpringJoint& SpringOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Nerin::SpringJoint>(self); }
Nerin::CharacterJoint& CharacterOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Nerin::CharacterJoint>(self); }
Nerin::ConfigurableJoint& ConfigurableOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Nerin::ConfigurableJoint>(self); }
} // namespace

// Joint

// The stored reference resolved (loading the body if needed); the setter stores the wrapper's instance ID
// without resolving it, so null clears the connection.
ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(static_cast<Rigidbody*>(JointOf(self).GetConnectedBodyPPtr()));
}
void Joint_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    JointOf(self).SetConnectedBody(PPtr<Rigidbody>(GetInstanceIDFromScriptingWrapper(body)));
}
void Joint_CUSTOM_INTERNAL_get_axis(ScriptingObjectPtr self, Vector3f& value) { value = JointOf(self).GetAxis(); }
void Joint_CUSTOM_INTERNAL_set_axis(ScriptingObjectPtr self, const Vector3f& value) { JointOf(self).SetAxis(value); }
void Joint_CUSTOM_INTERNAL_get_anchor(ScriptingObjectPtr self, Vector3f& value) { value = JointOf(self).GetAnchor(); }
void Joint_CUSTOM_INTERNAL_set_anchor(ScriptingObjectPtr self, const Vector3f& value) { JointOf(self).SetAnchor(value); }
float Joint_Get_Custom_PropBreakForce(ScriptingObjectPtr self) { return JointOf(self).GetBreakForce(); }
void Joint_Set_Custom_PropBreakForce(ScriptingObjectPtr self, float value) { JointOf(self).SetBreakForce(value); }
float Joint_Get_Custom_PropBreakTorque(ScriptingObjectPtr self) { return JointOf(self).GetBreakTorque(); }
void Joint_Set_Custom_PropBreakTorque(ScriptingObjectPtr self, float value) { JointOf(self).SetBreakTorque(value); }

// HingeJoint
void HingeJoint_CUSTOM_INTERNAL_get_motor(ScriptingObjectPtr self, ScriptingJointMotor& value)
{
    const JointMotor& motor = HingeOf(self).GetMotor();
    value.targetVelocity = motor.targetVelocity;
    value.force = motor.force;
    value.freeSpin = int16_t(uint16_t(uint32_t(motor.freeSpin) & 0xFFFFu));
}
void HingeJoint_CUSTOM_INTERNAL_set_motor(ScriptingObjectPtr self, const ScriptingJointMotor& value)
{
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    motor.freeSpin = int32_t(value.freeSpin);
    HingeOf(self).SetMotor(motor);
}
void HingeJoint_CUSTOM_INTERNAL_get_limits(ScriptingObjectPtr self, JointLimits& value) { value = HingeOf(self).GetLimits(); }
void HingeJoint_CUSTOM_INTERNAL_set_limits(ScriptingObjectPtr self, const JointLimits& value) { HingeOf(self).SetLimits(value); }
void HingeJoint_CUSTOM_INTERNAL_get_spring(ScriptingObjectPtr self, JointSpring& value) { value = HingeOf(self).GetSpring(); }
void HingeJoint_CUSTOM_INTERNAL_set_spring(ScriptingObjectPtr self, const JointSpring& value) { HingeOf(self).SetSpring(value); }
bool HingeJoint_Get_Custom_PropUseMotor(ScriptingObjectPtr self) { return HingeOf(self).GetUseMotor(); }
void HingeJoint_Set_Custom_PropUseMotor(ScriptingObjectPtr self, unsigned char value) { HingeOf(self).SetUseMotor(value != 0); }
bool HingeJoint_Get_Custom_PropUseLimits(ScriptingObjectPtr self) { return HingeOf(self).GetUseLimits(); }
void HingeJoint_Set_Custom_PropUseLimits(ScriptingObjectPtr self, unsigned char value) { HingeOf(self).SetUseLimits(value != 0); }
bool HingeJoint_Get_Custom_PropUseSpring(ScriptingObjectPtr self) { return HingeOf(self).GetUseSpring(); }
void HingeJoint_Set_Custom_PropUseSpring(ScriptingObjectPtr self, unsigned char value) { HingeOf(self).SetUseSpring(value != 0); }
float HingeJoint_Get_Custom_PropVelocity(ScriptingObjectPtr self) { return HingeOf(self).GetVelocity(); }
float HingeJoint_Get_Custom_PropAngle(ScriptingObjectPtr self) { return HingeOf(self).GetAngle(); }

// SpringJoint
float SpringJoint_Get_Custom_PropSpring(ScriptingObjectPtr self) { return SpringOf(self).GetSpring(); }
void SpringJoint_Set_Custom_PropSpring(ScriptingObjectPtr self, float value) { SpringOf(self).SetSpring(value); }
float SpringJoint_Get_Custom_PropDamper(ScriptingObjectPtr self) { return SpringOf(self).GetDamper(); }
void SpringJoint_Set_Custom_PropDamper(ScriptingObjectPtr self, float value) { SpringOf(self).SetDamper(value); }
float SpringJoint_Get_Custom_PropMinDistance(ScriptingObjectPtr self) { return SpringOf(self).GetMinDistance(); }
void SpringJoint_Set_Custom_PropMinDistance(ScriptingObjectPtr self, float value) { SpringOf(self).SetMinDistance(value); }
float SpringJoint_Get_Custom_PropMaxDistance(ScriptingObjectPtr self) { return SpringOf(self).GetMaxDistance(); }
void SpringJoint_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value) { SpringOf(self).SetMaxDistance(value); }

// CharacterJoint
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(ScriptingObjectPtr self, Vector3f& value) { value = CharacterOf(self).GetSwingAxis(); }
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(ScriptingObjectPtr self, const Vector3f& value) { CharacterOf(self).SetSwingAxis(value); }
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = CharacterOf(self).GetLowTwistLimit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    CharacterOf(self).SetLowTwistLimit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = CharacterOf(self).GetHighTwistLimit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    CharacterOf(self).SetHighTwistLimit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(ScriptingObjectPtr self, SoftJointLimit& value) { value = CharacterOf(self).GetSwing1Limit(); }
void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    CharacterOf(self).SetSwing1Limit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(ScriptingObjectPtr self, SoftJointLimit& value) { value = CharacterOf(self).GetSwing2Limit(); }
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    CharacterOf(self).SetSwing2Limit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptingObjectPtr self, Quaternionf& value)
{
    value = CharacterOf(self).GetTargetRotation();
}
void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptingObjectPtr self, const Quaternionf& value)
{
    CharacterOf(self).SetTargetRotation(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptingObjectPtr self, Vector3f& value)
{
    value = CharacterOf(self).GetTargetAngularVelocity();
}
void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptingObjectPtr self, const Vector3f& value)
{
    CharacterOf(self).SetTargetAngularVelocity(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(ScriptingObjectPtr self, JointDrive& value) { value = CharacterOf(self).GetRotationDrive(); }
void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(ScriptingObjectPtr self, const JointDrive& value)
{
    CharacterOf(self).SetRotationDrive(value);
}

// ConfigurableJoint
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(ScriptingObjectPtr self, Vector3f& value)
{
    value = ConfigurableOf(self).GetSecondaryAxis();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(ScriptingObjectPtr self, const Vector3f& value)
{
    ConfigurableOf(self).SetSecondaryAxis(value);
}
int ConfigurableJoint_Get_Custom_PropXMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetXMotion(); }
void ConfigurableJoint_Set_Custom_PropXMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetXMotion(value); }
int ConfigurableJoint_Get_Custom_PropYMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetYMotion(); }
void ConfigurableJoint_Set_Custom_PropYMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetYMotion(value); }
int ConfigurableJoint_Get_Custom_PropZMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetZMotion(); }
void ConfigurableJoint_Set_Custom_PropZMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetZMotion(value); }
int ConfigurableJoint_Get_Custom_PropAngularXMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetAngularXMotion(); }
void ConfigurableJoint_Set_Custom_PropAngularXMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetAngularXMotion(value); }
int ConfigurableJoint_Get_Custom_PropAngularYMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetAngularYMotion(); }
void ConfigurableJoint_Set_Custom_PropAngularYMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetAngularYMotion(value); }
int ConfigurableJoint_Get_Custom_PropAngularZMotion(ScriptingObjectPtr self) { return ConfigurableOf(self).GetAngularZMotion(); }
void ConfigurableJoint_Set_Custom_PropAngularZMotion(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetAngularZMotion(value); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = ConfigurableOf(self).GetLinearLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    ConfigurableOf(self).SetLinearLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = ConfigurableOf(self).GetLowAngularXLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    ConfigurableOf(self).SetLowAngularXLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = ConfigurableOf(self).GetHighAngularXLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    ConfigurableOf(self).SetHighAngularXLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = ConfigurableOf(self).GetAngularYLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    ConfigurableOf(self).SetAngularYLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(ScriptingObjectPtr self, SoftJointLimit& value)
{
    value = ConfigurableOf(self).GetAngularZLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(ScriptingObjectPtr self, const SoftJointLimit& value)
{
    ConfigurableOf(self).SetAngularZLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(ScriptingObjectPtr self, Vector3f& value)
{
    value = ConfigurableOf(self).GetTargetPosition();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(ScriptingObjectPtr self, const Vector3f& value)
{
    ConfigurableOf(self).SetTargetPosition(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(ScriptingObjectPtr self, Vector3f& value)
{
    value = ConfigurableOf(self).GetTargetVelocity();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(ScriptingObjectPtr self, const Vector3f& value)
{
    ConfigurableOf(self).SetTargetVelocity(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(ScriptingObjectPtr self, JointDrive& value) { value = ConfigurableOf(self).GetXDrive(); }
void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(ScriptingObjectPtr self, const JointDrive& value) { ConfigurableOf(self).SetXDrive(value); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(ScriptingObjectPtr self, JointDrive& value) { value = ConfigurableOf(self).GetYDrive(); }
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(ScriptingObjectPtr self, const JointDrive& value) { ConfigurableOf(self).SetYDrive(value); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(ScriptingObjectPtr self, JointDrive& value) { value = ConfigurableOf(self).GetZDrive(); }
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(ScriptingObjectPtr self, const JointDrive& value) { ConfigurableOf(self).SetZDrive(value); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptingObjectPtr self, Quaternionf& value)
{
    value = ConfigurableOf(self).GetTargetRotation();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptingObjectPtr self, const Quaternionf& value)
{
    ConfigurableOf(self).SetTargetRotation(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptingObjectPtr self, Vector3f& value)
{
    value = ConfigurableOf(self).GetTargetAngularVelocity();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptingObjectPtr self, const Vector3f& value)
{
    ConfigurableOf(self).SetTargetAngularVelocity(value);
}
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(ScriptingObjectPtr self) { return ConfigurableOf(self).GetRotationDriveMode(); }
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetRotationDriveMode(value); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(ScriptingObjectPtr self, JointDrive& value)
{
    value = ConfigurableOf(self).GetAngularXDrive();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(ScriptingObjectPtr self, const JointDrive& value)
{
    ConfigurableOf(self).SetAngularXDrive(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(ScriptingObjectPtr self, JointDrive& value)
{
    value = ConfigurableOf(self).GetAngularYZDrive();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(ScriptingObjectPtr self, const JointDrive& value)
{
    ConfigurableOf(self).SetAngularYZDrive(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(ScriptingObjectPtr self, JointDrive& value) { value = ConfigurableOf(self).GetSlerpDrive(); }
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(ScriptingObjectPtr self, const JointDrive& value)
{
    ConfigurableOf(self).SetSlerpDrive(value);
}
int ConfigurableJoint_Get_Custom_PropProjectionMode(ScriptingObjectPtr self) { return ConfigurableOf(self).GetProjectionMode(); }
void ConfigurableJoint_Set_Custom_PropProjectionMode(ScriptingObjectPtr self, int value) { ConfigurableOf(self).SetProjectionMode(value); }
float ConfigurableJoint_Get_Custom_PropProjectionDistance(ScriptingObjectPtr self) { return ConfigurableOf(self).GetProjectionDistance(); }
void ConfigurableJoint_Set_Custom_PropProjectionDistance(ScriptingObjectPtr self, float value) { ConfigurableOf(self).SetProjectionDistance(value); }
float ConfigurableJoint_Get_Custom_PropProjectionAngle(ScriptingObjectPtr self) { return ConfigurableOf(self).GetProjectionAngle(); }
void ConfigurableJoint_Set_Custom_PropProjectionAngle(ScriptingObjectPtr self, float value) { ConfigurableOf(self).SetProjectionAngle(value); }
bool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(ScriptingObjectPtr self) { return ConfigurableOf(self).GetConfiguredInWorldSpace(); }
void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(ScriptingObjectPtr self, unsigned char value)
{
    ConfigurableOf(self).SetConfiguredInWorldSpace(value != 0);
}
bool ConfigurableJoint_Get_Custom_PropSwapBodies(ScriptingObjectPtr self) { return ConfigurableOf(self).GetSwapBodies(); }
void ConfigurableJoint_Set_Custom_PropSwapBodies(ScriptingObjectPtr self, unsigned char value) { ConfigurableOf(self).SetSwapBodies(value != 0); }
