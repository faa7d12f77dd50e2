// The step: kinematic targets, continuous bodies and cloth around Bullet's step, then its events (contacts,
// triggers, joint breaks) as arrays for the caller to read after it.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>

namespace physkit::bullet
{
void BulletPhysicsKit::StepWheels(btDynamicsWorld* world, btScalar seconds)
{
    for (WheelAction* wheel : static_cast<Scene*>(world->getWorldUserInfo())->wheels)
        wheel->Step(seconds);
    if (s_Kit)
        s_Kit->BeforeJointStep(*static_cast<Scene*>(world->getWorldUserInfo()), seconds);
}

void BulletPhysicsKit::Simulate(SceneHandle handle, float seconds)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return;
    if (scene->reportedManifoldsStale)
        GatherReportedManifolds(*scene);
    RefreshBroadphase(*scene);
    if (!m_StaleTerrainEdges.empty())
    {
        std::sort(m_StaleTerrainEdges.begin(), m_StaleTerrainEdges.end());
        m_StaleTerrainEdges.erase(std::unique(m_StaleTerrainEdges.begin(), m_StaleTerrainEdges.end()), m_StaleTerrainEdges.end());
        for (uint32_t s : m_StaleTerrainEdges)
            if (Shape* shape = m_Shapes.Get(s); shape && shape->terrain)
                BuildTerrainEdges(*shape);
        m_StaleTerrainEdges.clear();
    }
    if (seconds > 0.0F)
    {
        for (uint32_t a : scene->kinematicTargets)
        {
            Actor* actor = m_Actors.Get(a);
            if (actor == nullptr || !actor->hasTarget)
                continue;
            // A kinematic body moves to its target during the step: the world derives its velocity
            // from the last pose (the interpolation pose) and the new one.
            const btTransform current = actor->body->getWorldTransform();
            actor->body->setInterpolationWorldTransform(current);
            actor->body->setWorldTransform(actor->target * actor->massLocal);
            actor->body->activate(true);
            actor->hasTarget = false;
        }
        scene->kinematicTargets.clear();
    }
    std::vector<std::pair<uint32_t, btVector3>> continuous;
    // Islands are solved apart only while the bodies' solver settings differ.
    const int settings = scene->dynamicActors.empty() ? 0 : scene->dynamicActors.front()->body->getUserIndex3();
    bool settingsDiffer = false;
    for (Actor* actor : scene->dynamicActors)
    {
        settingsDiffer = settingsDiffer || actor->body->getUserIndex3() != settings;
        actor->velocityBeforeStep = actor->body->getLinearVelocity();
        if (actor->ccdRadius > 0.0F && !(actor->bodyFlags & kBodyKinematic))
            continuous.push_back({actor->handle, actor->body->getWorldTransform().getOrigin()});
    }
    SetIslandsDiffer(scene->world->getSolverInfo(), settingsDiffer);
    if (scene->frictionChangesSeen != m_FrictionChanges)
    {
        for (uint32_t a : scene->actors)
            if (Actor* actor = m_Actors.Get(a))
                ApplyAnisotropicFriction(*actor, *scene);
        scene->frictionChangesSeen = m_FrictionChanges;
    }
    for (uint32_t c : scene->cloths)
        if (Cloth* cloth = m_Cloths.Get(c))
        {
            // A resting cloth wakes when an awake body reaches it.
            if (cloth->body->IsResting())
                for (const Actor* actor : scene->dynamicActors)
                    if (actor->body->isActive())
                    {
                        btVector3 low, high;
                        actor->body->getAabb(low, high);
                        cloth->body->WakeIfTouched(low, high);
                    }
            cloth->body->BeforeStep(seconds, cloth->shapeChangesSeen != m_ShapeChanges);
            cloth->shapeChangesSeen = m_ShapeChanges;
        }
    const uint64_t filterChangesAtStart = m_ShapeFilterChanges;
    int passes = 1;
    if (!(seconds > 0.0F))
        // No motion, but the contacts of bodies placed since the last step are found.
        scene->world->performDiscreteCollisionDetection();
    else if (scene->desc.fixedTimestep)
        passes = scene->world->stepSimulation(seconds, scene->desc.maxIterations, scene->desc.maxTimestep);
    else
        passes = scene->world->stepSimulation(seconds, 0);
    if (passes > 0)
        scene->shapeFilterChangesSeen = filterChangesAtStart;
    SweepContinuousBodies(*scene, continuous);
    for (uint32_t c : scene->cloths)
        if (Cloth* cloth = m_Cloths.Get(c))
            cloth->body->AfterStep(seconds);
    for (Actor* actor : scene->dynamicActors)
    {
        if (!(actor->bodyFlags & kBodyKinematic) && actor->body->isActive())
        {
            const btVector3 w = actor->body->getAngularVelocity();
            const float speed = w.length();
            if (actor->maxAngularVelocity >= 0.0F && speed > actor->maxAngularVelocity)
                actor->body->setAngularVelocity(w * (actor->maxAngularVelocity / speed));
        }
        if (actor->hasTriggers)
            PlaceTriggers(*actor);
    }
    Report(*scene, seconds);
    ReportTriggers(*scene);
    ReportJointBreaks(*scene, seconds);
}

// Rebuilds the broadphase's trees top down once the bodies made or released since the last rebuild number
// at least half of the scene's (and 64): Bullet's own upkeep of its trees, a little each step, leaves them
// up to three times as costly for rays as they need be after a level's colliders were made and placed.
void BulletPhysicsKit::RefreshBroadphase(Scene& scene)
{
    if (scene.broadphaseChanges < 64 || scene.broadphaseChanges < scene.actors.size() / 2)
        return;
    // Split top down to eight leaves a node (Bullet's own rebuild merges 128 bottom up, at a cost cubic in
    // them).
    for (btDbvt& tree : static_cast<btDbvtBroadphase*>(scene.broadphase.get())->m_sets)
        tree.optimizeTopDown(8);
    scene.broadphaseChanges = 0;
}

SceneEvents BulletPhysicsKit::GetSceneEvents(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    SceneEvents events;
    if (const Scene* scene = m_Scenes.Get(handle.value))
    {
        events.pairs = scene->contactEvents.data();
        events.pairCount = scene->contactEvents.size();
        events.points = scene->pointEvents.data();
        events.pointCount = scene->pointEvents.size();
        events.triggers = scene->triggerEvents.data();
        events.triggerCount = scene->triggerEvents.size();
        events.jointBreaks = scene->jointBreakEvents.data();
        events.jointBreakCount = scene->jointBreakEvents.size();
    }
    return events;
}

// Bullet's manifold callbacks, for every world: a manifold gained its first point or lost its last (or
// went with its pair).
void BulletPhysicsKit::ManifoldStarted(btPersistentManifold* const& manifold)
{
    if (s_Kit != nullptr)
        s_Kit->TrackManifold(manifold);
}

void BulletPhysicsKit::ManifoldEnded(btPersistentManifold* const& manifold)
{
    if (s_Kit != nullptr)
        s_Kit->UntrackManifold(manifold);
}

// Lists the manifold when it joins two bodies of a pair that reports.
void BulletPhysicsKit::TrackManifold(const btPersistentManifold* manifold)
{
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    if (o0->getUserIndex2() != kKindBody || o1->getUserIndex2() != kKindBody)
        return;
    const Actor* a0 = m_Actors.Get(uint32_t(o0->getUserIndex()));
    const Actor* a1 = m_Actors.Get(uint32_t(o1->getUserIndex()));
    Scene* scene = a0 != nullptr && a1 != nullptr ? m_Scenes.Get(a0->scene) : nullptr;
    if (scene == nullptr || PairFlags(*scene, a0->group, a1->group) == 0)
        return;
    if (m_ReportedManifolds.try_emplace(manifold, ManifoldPlace{scene, uint32_t(scene->reportedManifolds.size())}).second)
        scene->reportedManifolds.push_back(manifold);
}

void BulletPhysicsKit::UntrackManifold(const btPersistentManifold* manifold)
{
    const auto found = m_ReportedManifolds.find(manifold);
    if (found == m_ReportedManifolds.end())
        return;
    std::vector<const btPersistentManifold*>& list = found->second.scene->reportedManifolds;
    const uint32_t index = found->second.index;
    m_ReportedManifolds.erase(found);
    // The last one takes the place.
    if (index + 1 < list.size())
    {
        list[index] = list.back();
        m_ReportedManifolds[list[index]].index = index;
    }
    list.pop_back();
}

// After groups or pair flags changed: the list again from every manifold with points. A pair that starts
// reporting while its actors touch counts as touching since the last step, as if it had reported all along.
void BulletPhysicsKit::GatherReportedManifolds(Scene& scene)
{
    ForgetReportedManifolds(scene);
    btDispatcher* dispatcher = scene.world->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        TrackManifold(manifold);
        if (m_ReportedManifolds.count(manifold))
            scene.touching.push_back(Ordered(uint32_t(manifold->getBody0()->getUserIndex()), uint32_t(manifold->getBody1()->getUserIndex())));
    }
    std::sort(scene.touching.begin(), scene.touching.end());
    scene.touching.erase(std::unique(scene.touching.begin(), scene.touching.end()), scene.touching.end());
    scene.reportedManifoldsStale = false;
}

void BulletPhysicsKit::ForgetReportedManifolds(Scene& scene)
{
    for (const btPersistentManifold* manifold : scene.reportedManifolds)
        m_ReportedManifolds.erase(manifold);
    scene.reportedManifolds.clear();
}

// A body's linear velocity at its contacts in the step: as the step began for a simulated body (before the
// solver took the approach away), as it moved for a kinematic one, none for a static one.
btVector3 BulletPhysicsKit::VelocityAtContact(const Actor& actor) const
{
    if (!actor.dynamic)
        return btVector3(0, 0, 0);
    return (actor.bodyFlags & kBodyKinematic) ? actor.body->getLinearVelocity() : actor.velocityBeforeStep;
}

void* BulletPhysicsKit::FirstShapeUserData(const Actor& actor) const
{
    const Shape* shape = actor.shapes.empty() ? nullptr : m_Shapes.Get(actor.shapes.front());
    return shape ? shape->desc.userData : nullptr;
}

// The contact events of the step: the pairs of the listed manifolds, compared with the pairs touching after
// the last step.
void BulletPhysicsKit::Report(Scene& scene, float seconds)
{
    scene.contactEvents.clear();
    scene.pointEvents.clear();
    std::vector<std::pair<Pair, const btPersistentManifold*>>& manifolds = scene.manifoldScratch;
    manifolds.clear();
    for (const btPersistentManifold* manifold : scene.reportedManifolds)
        if (manifold->getNumContacts() > 0)
            manifolds.push_back({Ordered(uint32_t(manifold->getBody0()->getUserIndex()), uint32_t(manifold->getBody1()->getUserIndex())), manifold});
    // By pair, then in the dispatcher's order of the manifolds.
    std::sort(manifolds.begin(), manifolds.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->m_index1a < y.second->m_index1a;
    });

    std::vector<Pair>& touching = scene.touchingScratch;
    touching.clear();
    ContactPair* pair = nullptr;
    for (const auto& [key, manifold] : manifolds)
    {
        if (touching.empty() || touching.back() != key)
        {
            touching.push_back(key);
            const uint32_t events = std::binary_search(scene.touching.begin(), scene.touching.end(), key) ? kContactTouch : kContactStartTouch;
            pair = nullptr;
            if (!Reported(scene, key, events))
                continue;
            const Actor* a0 = m_Actors.Get(key.first);
            const Actor* a1 = m_Actors.Get(key.second);
            pair = &scene.contactEvents.emplace_back();
            pair->actors[0] = ActorHandle{key.first};
            pair->actors[1] = ActorHandle{key.second};
            pair->actorUserData[0] = a0->userData;
            pair->actorUserData[1] = a1->userData;
            pair->firstShapeUserData[0] = FirstShapeUserData(*a0);
            pair->firstShapeUserData[1] = FirstShapeUserData(*a1);
            pair->events = events;
            pair->relativeVelocity = FromBt(VelocityAtContact(*a0) - VelocityAtContact(*a1));
            pair->firstPoint = uint32_t(scene.pointEvents.size());
        }
        if (pair == nullptr)
            continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const bool swapped = uint32_t(o0->getUserIndex()) > uint32_t(o1->getUserIndex());
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ContactPoint& contact = scene.pointEvents.emplace_back();
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            contact.normal = FromBt(normal);
            contact.point = FromBt(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            const uint32_t s0 = HitShape(o0, point.m_index0);
            const uint32_t s1 = HitShape(o1, point.m_index1);
            contact.shapes[0] = ShapeHandle{swapped ? s1 : s0};
            contact.shapes[1] = ShapeHandle{swapped ? s0 : s1};
            for (int side = 0; side < 2; ++side)
                if (const Shape* shape = m_Shapes.Get(contact.shapes[side].value))
                    contact.shapeUserData[side] = shape->desc.userData;
            ++pair->pointCount;
            // A zero step applies no impulse, hence no force.
            if (seconds > 0.0F)
            {
                pair->sumNormalForce += FromBt(normal * (point.getAppliedImpulse() / seconds));
                const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                           point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                pair->sumFrictionForce += FromBt((swapped ? -friction : friction) / seconds);
            }
        }
    }
    bool ended = false;
    for (const Pair& key : scene.touching)
    {
        if (std::binary_search(touching.begin(), touching.end(), key) || !Reported(scene, key, kContactEndTouch))
            continue;
        const Actor* a0 = m_Actors.Get(key.first);
        const Actor* a1 = m_Actors.Get(key.second);
        ContactPair& last = scene.contactEvents.emplace_back();
        last.actors[0] = ActorHandle{key.first};
        last.actors[1] = ActorHandle{key.second};
        last.actorUserData[0] = a0->userData;
        last.actorUserData[1] = a1->userData;
        last.firstShapeUserData[0] = FirstShapeUserData(*a0);
        last.firstShapeUserData[1] = FirstShapeUserData(*a1);
        last.events = kContactEndTouch;
        last.relativeVelocity = FromBt(VelocityAtContact(*a0) - VelocityAtContact(*a1));
        last.firstPoint = uint32_t(scene.pointEvents.size());
        ended = true;
    }
    // Pairs in actor order, the ended ones among them.
    if (ended)
        std::sort(scene.contactEvents.begin(), scene.contactEvents.end(), [](const ContactPair& x, const ContactPair& y) {
            return Pair(x.actors[0].value, x.actors[1].value) < Pair(y.actors[0].value, y.actors[1].value);
        });
    std::swap(scene.touching, touching);
}

// Whether the step's events of the pair of actors `key` are heard: both actors live, and `events` among
// those of their groups' pair.
bool BulletPhysicsKit::Reported(const Scene& scene, const Pair& key, uint32_t events) const
{
    const Actor* a0 = m_Actors.Get(key.first);
    const Actor* a1 = m_Actors.Get(key.second);
    return a0 != nullptr && a1 != nullptr && (PairFlags(scene, a0->group, a1->group) & events) != 0;
}

// The trigger events of the step: the overlaps of the trigger shapes compared with the last step's.
void BulletPhysicsKit::ReportTriggers(Scene& scene)
{
    scene.triggerEvents.clear();
    if (SceneTriggers(scene).empty() && scene.triggerOverlaps.empty())
        return;
    std::set<Pair> overlaps = TriggerOverlaps(scene);
    auto add = [&](const Pair& key, uint32_t events) {
        TriggerPair& event = scene.triggerEvents.emplace_back();
        event.trigger = ShapeHandle{key.first};
        event.other = ShapeHandle{key.second};
        event.triggerUserData = m_Shapes.Get(key.first)->desc.userData;
        event.otherUserData = m_Shapes.Get(key.second)->desc.userData;
        event.events = events;
    };
    for (const Pair& key : overlaps)
        add(key, scene.triggerOverlaps.count(key) ? uint32_t(kTriggerStay) : uint32_t(kTriggerEnter));
    for (const Pair& key : scene.triggerOverlaps)
        if (!overlaps.count(key) && m_Shapes.Get(key.first) && m_Shapes.Get(key.second))
            add(key, kTriggerLeave);
    std::sort(scene.triggerEvents.begin(), scene.triggerEvents.end(), [](const TriggerPair& x, const TriggerPair& y) {
        return Pair(x.trigger.value, x.other.value) < Pair(y.trigger.value, y.other.value);
    });
    scene.triggerOverlaps = std::move(overlaps);
}

std::set<Pair> BulletPhysicsKit::TriggerOverlaps(Scene& scene) const
{
    std::set<Pair> overlaps;
    for (uint32_t s : SceneTriggers(scene))
    {
        const Shape* trigger = m_Shapes.Get(s);
        const Actor* actor = m_Actors.Get(trigger->actor);
        if (actor->actorFlags & kActorDisableCollision)
            continue;
        ContactCollector collector;
        collector.kit = this;
        collector.self = trigger->ghost.get();
        scene.world->contactTest(trigger->ghost.get(), collector);
        for (uint32_t other : collector.shapes)
        {
            const Shape* otherShape = m_Shapes.Get(other);
            if (otherShape == nullptr || otherShape->ghost)
                continue;
            const Actor* otherActor = m_Actors.Get(otherShape->actor);
            // Triggers between two bodies that never move report nothing.
            if (otherActor && !actor->dynamic && !otherActor->dynamic)
                continue;
            if (!ShapesCollide(trigger->shape.get(), otherShape->shape.get()))
                continue;
            overlaps.insert({s, other});
        }
    }
    return overlaps;
}

// Bullet sweeps only convex bodies, and every body here is a compound: the step's motion of each
// continuous body is swept with its sphere afterwards, and a body that passed through something
// is put back where the sphere first touched it, without the velocity into that surface.
void BulletPhysicsKit::SweepContinuousBodies(Scene& scene, const std::vector<std::pair<uint32_t, btVector3>>& starts)
{
    for (const auto& [handle, start] : starts)
    {
        Actor* actor = m_Actors.Get(handle);
        if (actor == nullptr || !actor->dynamic || actor->compound->getNumChildShapes() == 0)
            continue;
        btTransform pose = actor->body->getWorldTransform();
        const btVector3 motion = pose.getOrigin() - start;
        if (!(motion.length() > actor->ccdRadius))
            continue;
        btSphereShape sphere(actor->ccdRadius);
        SweepCollector collector;
        collector.kit = this;
        collector.ignoreActor = handle;
        collector.hits.clear();
        btTransform from(btQuaternion::getIdentity(), start);
        btTransform to(btQuaternion::getIdentity(), pose.getOrigin());
        scene.world->convexSweepTest(&sphere, from, to, collector, 0.0F);
        const SweepHit* first = nullptr;
        for (const SweepHit& hit : collector.hits)
        {
            const Shape* shape = m_Shapes.Get(hit.shape.value);
            if (shape && !shape->ghost && (!first || hit.fraction < first->fraction) &&
                ShapesCollide(actor->compound->getChildShape(0), shape->shape.get()))
                first = &hit;
        }
        if (first == nullptr || !(first->fraction < 1.0F))
            continue;
        pose.setOrigin(start + motion * first->fraction);
        actor->body->setWorldTransform(pose);
        actor->body->setInterpolationWorldTransform(pose);
        const btVector3 normal = ToBt(first->normal);
        const btVector3 velocity = actor->body->getLinearVelocity();
        const float into = velocity.dot(normal);
        if (into < 0.0F)
            actor->body->setLinearVelocity(velocity - normal * into);
        scene.world->updateSingleAabb(actor->body.get());
    }
}
} // namespace physkit::bullet
