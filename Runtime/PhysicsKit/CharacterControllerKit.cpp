#include "Runtime/PhysicsKit/CharacterControllerKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace physkit
{
namespace
{
    // Slide iterations of the side pass.
    constexpr int kSideIterations = 4;
    // Sweeps keep this many hits, so that the controller's own capsule never hides another shape.
    constexpr int kSweepHits = 16;
    constexpr float kTinyMotion = 1e-6F;
    // Sweeps use the capsule grown by the skin width and stop this far (along the surface normal) short
    // of what they meet; a surface within it counts as touched.
    constexpr float kContactOffset = 0.001F;

    bool Finite(double v) { return std::isfinite(v); }
    bool PositiveFinite(float v) { return v > 0.0F && std::isfinite(v); }
} // namespace

struct ControllerManager::Controller
{
    uint32_t generation = 1;
    bool alive = false;
    CapsuleControllerDesc desc;
    SceneHandle scene;
    ActorHandle actor;
    ShapeHandle shape;
    ExtendedVec3 position;
};

struct ControllerManager::Impl
{
    explicit Impl(PhysicsKit& k) : kit(k) {}
    PhysicsKit& kit;
    std::vector<Controller> slots;

    Controller* Get(ControllerHandle handle)
    {
        const uint32_t index = handle.value & 0xFFFFu;
        const uint32_t generation = handle.value >> 16;
        if (index == 0 || index > slots.size())
            return nullptr;
        Controller& c = slots[index - 1];
        return c.alive && c.generation == generation ? &c : nullptr;
    }

    struct Hit
    {
        bool found = false;
        float distance = 0.0F;
        SweepHit sweep;
    };

    // The nearest shape (not the controller's own) the capsule at `center` meets moving `length` along
    // the unit `dir`, facing against the motion.
    Hit Sweep(const Controller& c, const Vector3f& center, const Vector3f& dir, float length, uint32_t groups) const
    {
        Hit result;
        const Vector3f half(0.0F, c.desc.height * 0.5F, 0.0F);
        const std::vector<SweepHit> hits =
            kit.SweepCapsule(c.scene, center - half, center + half, c.desc.radius + c.desc.skinWidth, dir * length, groups, kSweepHits);
        for (const SweepHit& hit : hits)
        {
            if (hit.shape == c.shape || Dot(hit.normal, dir) >= 0.0F)
                continue;
            result.found = true;
            result.distance = hit.fraction * length;
            result.sweep = hit;
            break;
        }
        return result;
    }

    // How far a sweep may go before the hit: the contact offset short of it along the normal.
    static float Travel(const Hit& hit, const Vector3f& dir, float length)
    {
        const float facing = std::max(-Dot(hit.sweep.normal, dir), 0.05F);
        return std::clamp(hit.distance - kContactOffset / facing, 0.0F, length);
    }

    struct Attempt
    {
        Vector3f center;
        uint32_t flags = 0;
        std::vector<ControllerShapeHit> hits;
        bool landedSteep = false;
        float landingHeight = -3.4028235e38F;
        float lift = 0.0F;
    };

    void Record(Attempt& attempt, ControllerHandle handle, const Hit& hit, const Vector3f& dir, float length) const
    {
        for (const ControllerShapeHit& listed : attempt.hits)
            if (listed.shape == hit.sweep.shape)
                return;
        ControllerShapeHit record;
        record.controller = handle;
        record.shape = hit.sweep.shape;
        record.worldPosition = ExtendedVec3{hit.sweep.point.x, hit.sweep.point.y, hit.sweep.point.z};
        record.worldNormal = hit.sweep.normal;
        record.direction = dir;
        record.length = length;
        attempt.hits.push_back(record);
    }

    bool Walkable(const Controller& c, const Vector3f& normal) const
    {
        return c.desc.slopeLimit > 0.0F ? normal.y >= c.desc.slopeLimit : normal.y > 0.0F;
    }

    // Whether the capsule landed on a steep face rather than on the edge of a walkable one: the face
    // just inside the contact, towards the capsule's axis, decides.
    bool LandedOnSteepFace(const Controller& c, const Hit& hit, const Vector3f& center) const
    {
        if (Walkable(c, hit.sweep.normal))
            return false;
        Vector3f toward(center.x - hit.sweep.point.x, 0.0F, center.z - hit.sweep.point.z);
        const float length = Magnitude(toward);
        toward = length > kTinyMotion ? toward / length : Vector3f(0.0F, 0.0F, 0.0F);
        RayHit face;
        const Vector3f origin = hit.sweep.point + toward * 0.01F + Vector3f(0.0F, 0.05F, 0.0F);
        return kit.RaycastShape(hit.sweep.shape, origin, Vector3f(0.0F, -1.0F, 0.0F), 0.1F, face) && !Walkable(c, face.normal);
    }

    // One try of the three passes from `start`, with the step lift `stepLift`.
    Attempt Passes(const Controller& c, ControllerHandle handle, const Vector3f& start, const Vector3f& motion, float stepLift,
                   uint32_t groups, float minDistance) const
    {
        Attempt attempt;
        Vector3f center = start;
        const float skin = kContactOffset;
        const Vector3f up(0.0F, 1.0F, 0.0F);

        // Up: the motion's upward part first, then the lift.
        const float rise = std::max(motion.y, 0.0F);
        const float upLength = rise + stepLift;
        float climbed = upLength;
        if (upLength > kTinyMotion)
        {
            const Hit hit = Sweep(c, center, up, upLength + skin, groups);
            if (hit.found)
            {
                climbed = Travel(hit, up, upLength);
                // Only a blocked upward motion touches the ceiling; a lift that meets it is just shortened.
                if (rise > 0.0F && hit.distance - skin <= rise)
                {
                    attempt.flags |= kControllerCollisionUp;
                    Record(attempt, handle, hit, up, upLength);
                }
            }
            center += up * climbed;
        }
        attempt.lift = std::max(0.0F, climbed - rise);
        const bool lifted = attempt.lift > kTinyMotion;

        // Side: slide along what is touched. While lifted every contact is a wall (climbing happens by
        // landing on top); otherwise walkable surfaces are followed along their plane.
        Vector3f remaining(motion.x, 0.0F, motion.z);
        for (int i = 0; i < kSideIterations; ++i)
        {
            const float length = Magnitude(remaining);
            if (length <= kTinyMotion || length < minDistance)
                break;
            const Vector3f dir = remaining / length;
            const Hit hit = Sweep(c, center, dir, length + skin, groups);
            if (!hit.found)
            {
                center += remaining;
                break;
            }
            const float travel = Travel(hit, dir, length);
            center += dir * travel;
            attempt.flags |= kControllerCollisionSides;
            Record(attempt, handle, hit, dir, length);
            Vector3f rest = dir * (length - travel);
            Vector3f normal = hit.sweep.normal;
            if (lifted || !Walkable(c, normal))
            {
                normal.y = 0.0F;
                const float flat = Magnitude(normal);
                if (flat <= kTinyMotion)
                    break;
                normal /= flat;
                rest.y = 0.0F;
            }
            remaining = rest - normal * Dot(rest, normal);
            // A wall slide never climbs.
            if (!Walkable(c, hit.sweep.normal) && remaining.y > 0.0F)
                remaining.y = 0.0F;
        }

        // Down: back by the lift, then the motion's downward part.
        const float downLength = attempt.lift + std::max(-motion.y, 0.0F);
        if (downLength > kTinyMotion)
        {
            const Vector3f down(0.0F, -1.0F, 0.0F);
            const Hit hit = Sweep(c, center, down, downLength + skin, groups);
            float travel = downLength;
            if (hit.found)
            {
                travel = Travel(hit, down, downLength);
                attempt.flags |= kControllerCollisionDown;
                Record(attempt, handle, hit, down, downLength);
                attempt.landedSteep = LandedOnSteepFace(c, hit, center);
                attempt.landingHeight = hit.sweep.point.y;
            }
            center += down * travel;
        }
        attempt.center = center;
        return attempt;
    }
};

ControllerManager::ControllerManager(PhysicsKit& kit) : m_Impl(std::make_unique<Impl>(kit)) {}

ControllerManager::~ControllerManager()
{
    for (size_t i = 0; i < m_Impl->slots.size(); ++i)
        if (m_Impl->slots[i].alive)
            ReleaseController(ControllerHandle{uint32_t(i + 1) | (m_Impl->slots[i].generation << 16)});
}

ControllerHandle ControllerManager::CreateController(SceneHandle scene, const CapsuleControllerDesc& desc)
{
    if (!(desc.skinWidth >= 0.0F) || !(desc.stepOffset >= 0.0F) || !PositiveFinite(desc.radius) || !PositiveFinite(desc.height) ||
        !std::isfinite(desc.skinWidth) || !std::isfinite(desc.stepOffset) || !std::isfinite(desc.slopeLimit) ||
        !Finite(desc.position.x) || !Finite(desc.position.y) || !Finite(desc.position.z) || desc.upDirection != 1)
        return ControllerHandle{};
    PhysicsKit& kit = m_Impl->kit;
    kit.Lock();
    BodyDesc body;
    body.mass = 1.0F;
    body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
    body.flags |= kBodyKinematic;
    ActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.position = Vector3f(float(desc.position.x), float(desc.position.y), float(desc.position.z));
    const ActorHandle actor = kit.CreateActor(scene, actorDesc);
    ShapeHandle shape;
    if (actor)
    {
        ShapeDesc shapeDesc;
        shapeDesc.type = ShapeType::Capsule;
        shapeDesc.radius = desc.radius;
        shapeDesc.height = desc.height;
        shapeDesc.group = desc.group;
        shape = kit.CreateShape(actor, shapeDesc);
        if (!shape)
            kit.ReleaseActor(actor);
    }
    kit.Unlock();
    if (!shape)
        return ControllerHandle{};

    size_t index = 0;
    while (index < m_Impl->slots.size() && m_Impl->slots[index].alive)
        ++index;
    if (index == m_Impl->slots.size())
    {
        if (index >= 0xFFFF)
        {
            kit.ReleaseActor(actor);
            return ControllerHandle{};
        }
        m_Impl->slots.emplace_back();
    }
    Controller& c = m_Impl->slots[index];
    c.alive = true;
    c.desc = desc;
    c.scene = scene;
    c.actor = actor;
    c.shape = shape;
    c.position = desc.position;
    return ControllerHandle{uint32_t(index + 1) | (c.generation << 16)};
}

void ControllerManager::ReleaseController(ControllerHandle handle)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr)
        return;
    m_Impl->kit.ReleaseActor(c->actor);
    c->alive = false;
    c->generation = (c->generation + 1) & 0xFFFF;
    if (c->generation == 0)
        c->generation = 1;
}

int ControllerManager::GetControllerCount() const
{
    return int(std::count_if(m_Impl->slots.begin(), m_Impl->slots.end(), [](const Controller& c) { return c.alive; }));
}

uint32_t ControllerManager::Move(ControllerHandle handle, const Vector3f& motion, uint32_t activeGroups, float minDistance, float)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr || !std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z))
        return 0;
    const float length = Magnitude(motion);
    if (length < minDistance || length <= 0.0F)
        return 0;
    PhysicsKit& kit = m_Impl->kit;
    kit.Lock();
    const Vector3f start(float(c->position.x), float(c->position.y), float(c->position.z));
    const bool sideways = motion.x * motion.x + motion.z * motion.z > kTinyMotion * kTinyMotion;
    const float stepLift = sideways ? c->desc.stepOffset : 0.0F;
    Impl::Attempt attempt = m_Impl->Passes(*c, handle, start, motion, stepLift, activeGroups, minDistance);
    // Constrained climbing: a lift that ends above the start on a steep face, or on something higher than
    // the step offset above the capsule's bottom (the edge of a high step), is taken back.
    const float bottom = start.y - c->desc.height * 0.5F - c->desc.radius - c->desc.skinWidth;
    if (c->desc.climbingMode == 1 && attempt.lift > kTinyMotion && attempt.center.y > start.y + kTinyMotion &&
        (attempt.landedSteep || attempt.landingHeight > bottom + c->desc.stepOffset + kContactOffset))
        attempt = m_Impl->Passes(*c, handle, start, motion, 0.0F, activeGroups, minDistance);
    const Vector3f moved = attempt.center - start;
    c->position.x += double(moved.x);
    c->position.y += double(moved.y);
    c->position.z += double(moved.z);
    kit.SetGlobalPosition(c->actor, Vector3f(float(c->position.x), float(c->position.y), float(c->position.z)));
    kit.Unlock();
    ControllerHitReport* report = c->desc.callback;
    const uint32_t flags = attempt.flags;
    if (report != nullptr)
        for (const ControllerShapeHit& hit : attempt.hits)
            report->OnShapeHit(hit);
    return flags;
}

bool ControllerManager::SetPosition(ControllerHandle handle, const ExtendedVec3& position)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr || !Finite(position.x) || !Finite(position.y) || !Finite(position.z))
        return false;
    c->position = position;
    m_Impl->kit.SetGlobalPosition(c->actor, Vector3f(float(position.x), float(position.y), float(position.z)));
    return true;
}

ExtendedVec3 ControllerManager::GetFilteredPosition(ControllerHandle handle) const
{
    const Controller* c = m_Impl->Get(handle);
    return c != nullptr ? c->position : ExtendedVec3{};
}

ExtendedVec3 ControllerManager::GetDebugPosition(ControllerHandle handle) const { return GetFilteredPosition(handle); }

ActorHandle ControllerManager::GetActor(ControllerHandle handle) const
{
    const Controller* c = m_Impl->Get(handle);
    return c != nullptr ? c->actor : ActorHandle{};
}

void ControllerManager::SetStepOffset(ControllerHandle handle, float offset)
{
    if (Controller* c = m_Impl->Get(handle); c != nullptr && offset >= 0.0F && std::isfinite(offset))
        c->desc.stepOffset = offset;
}

void ControllerManager::SetCollision(ControllerHandle handle, bool enabled)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr)
        return;
    PhysicsKit& kit = m_Impl->kit;
    const uint32_t flags = kit.GetActorFlags(c->actor);
    kit.SetActorFlags(c->actor, enabled ? flags & ~uint32_t(kActorDisableCollision) : flags | kActorDisableCollision);
}

void ControllerManager::SetRadius(ControllerHandle handle, float radius)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr || !PositiveFinite(radius))
        return;
    c->desc.radius = radius;
    ShapeDesc desc;
    if (m_Impl->kit.GetShapeDesc(c->shape, desc))
    {
        desc.radius = radius;
        m_Impl->kit.SetShapeDesc(c->shape, desc);
    }
}

void ControllerManager::SetHeight(ControllerHandle handle, float height)
{
    Controller* c = m_Impl->Get(handle);
    if (c == nullptr || !PositiveFinite(height))
        return;
    c->desc.height = height;
    ShapeDesc desc;
    if (m_Impl->kit.GetShapeDesc(c->shape, desc))
    {
        desc.height = height;
        m_Impl->kit.SetShapeDesc(c->shape, desc);
    }
}

void ControllerManager::ReportSceneChanged(ControllerHandle) {}

void* ControllerManager::GetUserData(ControllerHandle handle) const
{
    const Controller* c = m_Impl->Get(handle);
    return c != nullptr ? c->desc.userData : nullptr;
}

bool ControllerManager::GetDesc(ControllerHandle handle, CapsuleControllerDesc& desc) const
{
    const Controller* c = m_Impl->Get(handle);
    if (c == nullptr)
        return false;
    desc = c->desc;
    desc.position = c->position;
    return true;
}
} // namespace physkit
