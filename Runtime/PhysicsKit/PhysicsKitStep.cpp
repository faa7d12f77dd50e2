// The step: kinematic targets, continuous bodies and cloth around Bullet's step, then the contact,
// trigger and joint-break reports of its results.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>

namespace physkit::bullet
{
void BulletPhysicsKit::StepWheels(btDynamicsWorld* world, btScalar seconds)
{
    for (WheelAction* wheel : static_cast<Scene*>(world->getWorldUserInfo())->wheels)
        wheel->Step(seconds);
    if (s_Kit)
        s_Kit->StepJointSprings(*static_cast<Scene*>(world->getWorldUserInfo()), seconds);
}

void BulletPhysicsKit::Simulate(SceneHandle handle, float seconds)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return;
    if (seconds > 0.0F)
        for (uint32_t a : scene->actors)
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
    std::vector<std::pair<uint32_t, btVector3>> continuous;
    for (uint32_t a : scene->actors)
        if (const Actor* actor = m_Actors.Get(a); actor && actor->dynamic && actor->ccdRadius > 0.0F && !(actor->bodyFlags & kBodyKinematic))
            continuous.push_back({a, actor->body->getWorldTransform().getOrigin()});
    PrepareJointBreaks(*scene, seconds);
    for (uint32_t c : scene->cloths)
        if (Cloth* cloth = m_Cloths.Get(c))
        {
            cloth->body->BeforeStep(seconds, cloth->shapeChangesSeen != m_ShapeChanges);
            cloth->shapeChangesSeen = m_ShapeChanges;
        }
    if (!(seconds > 0.0F))
        // No motion, but the contacts of bodies placed since the last step are found.
        scene->world->performDiscreteCollisionDetection();
    else if (scene->desc.fixedTimestep)
        scene->world->stepSimulation(seconds, scene->desc.maxIterations, scene->desc.maxTimestep);
    else
        scene->world->stepSimulation(seconds, 0);
    SweepContinuousBodies(*scene, continuous);
    for (uint32_t c : scene->cloths)
        if (Cloth* cloth = m_Cloths.Get(c))
            cloth->body->AfterStep(seconds);
    for (uint32_t a : scene->actors)
    {
        Actor* actor = m_Actors.Get(a);
        if (actor == nullptr || !actor->dynamic)
            continue;
        if (actor->bodyFlags & kBodyKinematic)
            continue;
        const btVector3 w = actor->body->getAngularVelocity();
        const float speed = w.length();
        if (actor->maxAngularVelocity >= 0.0F && speed > actor->maxAngularVelocity)
            actor->body->setAngularVelocity(w * (actor->maxAngularVelocity / speed));
    }
    for (uint32_t a : scene->actors)
        if (Actor* actor = m_Actors.Get(a))
            PlaceTriggers(*actor);
    // The step moved the dynamic bodies, and the scene's bounds with them.
    for (uint32_t a : scene->actors)
        if (Actor* actor = m_Actors.Get(a); actor && actor->dynamic)
            ActorBoundsChanged(*actor);
    Report(*scene, seconds);
    ReportJointBreaks(*scene, seconds);
}

// The next report record of the step, reusing an earlier step's record and its point storage.
ContactPair& BulletPhysicsKit::NextReport(Scene& scene)
{
    if (scene.reportCount == scene.reportScratch.size())
        scene.reportScratch.emplace_back();
    ContactPair& pair = scene.reportScratch[scene.reportCount++];
    pair.points.clear();
    pair.events = 0;
    pair.sumNormalForce = pair.sumFrictionForce = Vector3f(0.0F, 0.0F, 0.0F);
    return pair;
}

void BulletPhysicsKit::Report(Scene& scene, float seconds)
{
    btDispatcher* dispatcher = scene.world->getDispatcher();
    std::vector<std::pair<Pair, int>>& manifolds = scene.manifoldScratch;
    manifolds.clear();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        if (o0->getUserIndex2() != kKindBody || o1->getUserIndex2() != kKindBody)
            continue;
        manifolds.push_back({Ordered(uint32_t(o0->getUserIndex()), uint32_t(o1->getUserIndex())), i});
    }
    std::sort(manifolds.begin(), manifolds.end());

    scene.reportCount = 0;
    std::vector<Pair>& touching = scene.touchingScratch;
    touching.clear();
    // Only the pairs whose events will be delivered get a record and their points.
    bool recorded = false;
    for (size_t m = 0; m < manifolds.size(); ++m)
    {
        const Pair key = manifolds[m].first;
        if (touching.empty() || touching.back() != key)
        {
            touching.push_back(key);
            const uint32_t events = std::binary_search(scene.touching.begin(), scene.touching.end(), key) ? kContactTouch : kContactStartTouch;
            recorded = Reported(scene, key, events);
            if (recorded)
            {
                ContactPair& pair = NextReport(scene);
                pair.actors[0] = ActorHandle{key.first};
                pair.actors[1] = ActorHandle{key.second};
                pair.events = events;
            }
        }
        if (!recorded)
            continue;
        ContactPair& pair = scene.reportScratch[scene.reportCount - 1];
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(manifolds[m].second);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const bool swapped = uint32_t(o0->getUserIndex()) > uint32_t(o1->getUserIndex());
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ContactPoint contact;
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            contact.normal = FromBt(normal);
            contact.point = FromBt(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            uint32_t s0 = HitShape(o0, point.m_index0);
            uint32_t s1 = HitShape(o1, point.m_index1);
            contact.shapes[0] = ShapeHandle{swapped ? s1 : s0};
            contact.shapes[1] = ShapeHandle{swapped ? s0 : s1};
            pair.points.push_back(contact);
            // A zero step applies no impulse, hence no force.
            if (seconds > 0.0F)
            {
                pair.sumNormalForce += FromBt(normal * (point.getAppliedImpulse() / seconds));
                const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                           point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                pair.sumFrictionForce += FromBt((swapped ? -friction : friction) / seconds);
            }
        }
    }
    for (const Pair& key : scene.touching)
    {
        if (std::binary_search(touching.begin(), touching.end(), key))
            continue;
        if (!Reported(scene, key, kContactEndTouch))
            continue;
        ContactPair& ended = NextReport(scene);
        ended.actors[0] = ActorHandle{key.first};
        ended.actors[1] = ActorHandle{key.second};
        ended.events = kContactEndTouch;
    }
    // Pairs in actor order, the ended ones among them.
    std::sort(scene.reportScratch.begin(), scene.reportScratch.begin() + std::ptrdiff_t(scene.reportCount),
              [](const ContactPair& x, const ContactPair& y) {
                  return Ordered(x.actors[0].value, x.actors[1].value) < Ordered(y.actors[0].value, y.actors[1].value);
              });
    std::swap(scene.touching, touching);

    std::set<Pair> overlaps = TriggerOverlaps(scene);
    std::vector<std::pair<Pair, uint32_t>> triggerEvents;
    for (const Pair& key : overlaps)
        triggerEvents.push_back({key, scene.triggerOverlaps.count(key) ? uint32_t(kTriggerStay) : uint32_t(kTriggerEnter)});
    for (const Pair& key : scene.triggerOverlaps)
        if (!overlaps.count(key) && m_Shapes.Get(key.first) && m_Shapes.Get(key.second))
            triggerEvents.push_back({key, kTriggerLeave});
    std::sort(triggerEvents.begin(), triggerEvents.end());
    scene.triggerOverlaps = std::move(overlaps);

    if (scene.report == nullptr)
        return;
    for (size_t r = 0; r < scene.reportCount; ++r)
    {
        const ContactPair& pair = scene.reportScratch[r];
        const Actor* a0 = m_Actors.Get(pair.actors[0].value);
        const Actor* a1 = m_Actors.Get(pair.actors[1].value);
        if (a0 == nullptr || a1 == nullptr)
            continue;
        if (GetActorGroupPairFlags(SceneHandle{a0->scene}, a0->group, a1->group) & pair.events)
            scene.report->OnContact(pair);
    }
    for (const auto& [key, events] : triggerEvents)
        scene.report->OnTrigger(ShapeHandle{key.first}, ShapeHandle{key.second}, events);
}

// Whether the report hears `events` of the pair of actors `key`: both actors live, and the
// events among those of their groups' pair.
bool BulletPhysicsKit::Reported(const Scene& scene, const Pair& key, uint32_t events) const
{
    if (scene.report == nullptr)
        return false;
    const Actor* a0 = m_Actors.Get(key.first);
    const Actor* a1 = m_Actors.Get(key.second);
    return a0 != nullptr && a1 != nullptr && (PairFlags(scene, a0->group, a1->group) & events) != 0;
}

std::set<Pair> BulletPhysicsKit::TriggerOverlaps(Scene& scene) const
{
    std::set<Pair> overlaps;
    for (uint32_t a : scene.actors)
    {
        const Actor* actor = m_Actors.Get(a);
        if (actor == nullptr || (actor->actorFlags & kActorDisableCollision))
            continue;
        for (uint32_t s : actor->shapes)
        {
            const Shape* trigger = m_Shapes.Get(s);
            if (trigger == nullptr || !trigger->ghost)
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
