#pragma once
// The fixture of the kit tests that build scenes of boxes: a kit with one scene under gravity, stepped by
// the time it is given, and a box maker.

#include <gtest/gtest.h>

#include "Runtime/PhysicsKit/PhysicsKit.h"

namespace kittest
{
class KitBoxSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = physkit::CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        physkit::SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        desc.fixedTimestep = false;
        scene = kit->CreateScene(desc);
    }
    void TearDown() override { physkit::ReleasePhysicsKit(kit); }

    // A box of the given half extents; a dynamic one of mass 1 (its mass taken from the shape unless it
    // is a trigger).
    physkit::ActorHandle Box(const Vector3f& position, const Vector3f& halfExtents, bool dynamic, uint16_t material = 0,
                             const Quaternionf& rotation = Quaternionf::identity, uint32_t shapeFlags = 0, uint16_t group = 0)
    {
        physkit::BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        physkit::ActorDesc desc;
        desc.body = dynamic ? &body : nullptr;
        desc.position = position;
        desc.rotation = rotation;
        physkit::ActorHandle actor = kit->CreateActor(scene, desc);
        physkit::ShapeDesc shape;
        shape.halfExtents = halfExtents;
        shape.materialIndex = material;
        shape.flags = shapeFlags;
        shape.group = group;
        kit->CreateShape(actor, shape);
        if (dynamic && !(shapeFlags & physkit::kShapeTrigger))
            kit->UpdateMassFromShapes(actor, 0.0F, 1.0F);
        return actor;
    }

    physkit::PhysicsKit* kit = nullptr;
    physkit::SceneHandle scene;
};
} // namespace kittest
