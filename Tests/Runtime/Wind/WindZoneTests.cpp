// Wind zones: the pulse and the directional and spherical forces in float32 against numpy
// (terrain_reference.py), the manager's list as zones are enabled, disabled and deactivated, its sum,
// and directions without length.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Wind/WindZone.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
std::vector<WindZone*> Listed()
{
    std::vector<WindZone*> zones;
    WindManager::WindZoneList& list = WindManager::GetInstance().GetList();
    for (ListNode<WindZone>* node = list.begin(); node != list.end(); node = node->GetNext())
        zones.push_back(node->GetData());
    return zones;
}

void ExpectForce(const Vector4f& force, float x, float y, float z, float w, float tolerance = 1e-6F)
{
    EXPECT_NEAR(force.x, x, tolerance);
    EXPECT_NEAR(force.y, y, tolerance);
    EXPECT_NEAR(force.z, z, tolerance);
    EXPECT_NEAR(force.w, w, tolerance);
}
}

class WindZoneTest : public TerrainTest
{
protected:
    WindZone& Zone(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = MakeGameObject(name, {ClassID(WindZone)});
        go.QueryComponent<Transform>()->SetPosition(position);
        return *go.QueryComponent<WindZone>();
    }
};

TEST_F(WindZoneTest, ANewDirectionalZoneFacingForwardGivesThePulseOfTimeZero)
{
    EXPECT_TRUE(Listed().empty());
    ExpectForce(WindManager::GetInstance().ComputeWindForce(AABB(Vector3f(3.0F, 1.0F, 2.0F), Vector3f(1.0F, 1.0F, 1.0F))), 0, 0, 0, 0, 0);
    WindZone& zone = Zone("Wind");
    EXPECT_EQ(zone.GetMode(), 0);
    EXPECT_EQ(zone.GetRadius(), 20.0F);
    EXPECT_EQ(zone.GetWindPulseFrequency(), 0.01F);
    const AABB box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 2.0F, 1.0F));
    ExpectForce(zone.ComputeWindForce(box, 0.0F), 0.0F, 0.0F, 1.4995F, 1.4995F);
    // Without a time manager the manager blows at time 0.
    ExpectForce(WindManager::GetInstance().ComputeWindForce(box), 0.0F, 0.0F, 1.4995F, 1.4995F);
}

TEST_F(WindZoneTest, ForcesEqualNumpyInFloat32)
{
    WindZone& zone = Zone("Wind", Vector3f(4.0F, 2.0F, -3.0F));
    Transform& transform = *zone.GetGameObject().QueryComponent<Transform>();
    const struct
    {
        int mode;
        float radius, main, turbulence, magnitude, frequency;
        Vector3f euler;
        Vector3f centre, extent;
        float time;
    } cases[] = {
        {0, 20, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0},
        {0, 20, 2.5F, 0.3F, 0.8F, 0.2F, {30, 45, 0}, {10, 3, -7}, {2, 4, 2}, 12.75F},
        {0, 20, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {10, 0, 0}, {1, 1, 1}, 0},   // ten units along x: one radian of phase
        {1, 20, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {9, 2, -3}, {1, 1, 1}, 3},
        {1, 20, 3, 0.5F, 0.25F, 0.5F, {0, 0, 0}, {4, 10, 5}, {0.5F, 3, 0.5F}, 100},
        {1, 20, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {4, 2, -3}, {2, 2, 2}, 1},  // the box holds the zone: a = pulse
        {1, 5, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {14, 2, -3}, {1, 1, 1}, 1},  // nearest point beyond the radius
        {2, 20, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {9, 2, 1}, {1, 1, 1}, 2},   // mode 2 is spherical too
        {1, 0, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {5, 2, -3}, {1, 1, 1}, 2},   // radius 0: no force
        {1, 0, 1, 1, 0.5F, 0.01F, {0, 0, 0}, {4, 2, -3}, {1, 1, 1}, 2},   // radius 0, box around the zone
    };
    std::string input;
    std::vector<Vector4f> forces;
    for (const auto& c : cases)
    {
        zone.SetMode(c.mode);
        zone.SetRadius(c.radius);
        zone.SetWindMain(c.main);
        zone.SetWindTurbulence(c.turbulence);
        zone.SetWindPulseMagnitude(c.magnitude);
        zone.SetWindPulseFrequency(c.frequency);
        transform.SetRotation(EulerToQuaternion(c.euler * (3.14159265F / 180.0F)));
        const Vector3f forward = transform.TransformDirection(Vector3f(0.0F, 0.0F, 1.0F));
        const Vector3f p = transform.GetPosition();
        forces.push_back(zone.ComputeWindForce(AABB(c.centre, c.extent), c.time));
        char line[512];
        std::snprintf(line, sizeof(line), "%d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", c.mode,
                      c.radius, c.main, c.turbulence, c.magnitude, c.frequency, p.x, p.y, p.z, forward.x, forward.y, forward.z, c.centre.x,
                      c.centre.y, c.centre.z, c.extent.x, c.extent.y, c.extent.z, c.time);
        input += line;
    }
    const std::vector<std::vector<float>> rows = ParseRows(RunTerrainReference("wind", std::vector<uint8_t>(input.begin(), input.end())));
    ASSERT_EQ(rows.size(), forces.size());
    for (size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(rows[k].size(), 4U);
        ExpectForce(forces[k], rows[k][0], rows[k][1], rows[k][2], rows[k][3], 2e-6F * (1.0F + std::fabs(rows[k][3])));
    }
    // The box holding the zone gets the full pulse; the far box and radius 0 get nothing.
    EXPECT_GT(forces[5].w, 1.0F);
    ExpectForce(forces[6], 0, 0, 0, 0, 0);
    ExpectForce(forces[8], 0, 0, 0, 0, 0);
    ExpectForce(forces[9], 0, 0, 0, 0, 0);
}

TEST_F(WindZoneTest, DirectionsWithoutLengthAddNoWind)
{
    // A spherical zone at the sample point (a quarter of the box's height above its centre).
    const AABB box(Vector3f(1.0F, 0.0F, 1.0F), Vector3f(1.0F, 1.0F, 1.0F));
    WindZone& spherical = Zone("Here", Vector3f(1.0F, 0.5F, 1.0F));
    spherical.SetMode(1);
    const Vector4f here = spherical.ComputeWindForce(box, 0.0F);
    EXPECT_EQ(here.x, 0.0F);
    EXPECT_EQ(here.y, 0.0F);
    EXPECT_EQ(here.z, 0.0F);
    EXPECT_GT(here.w, 1.0F);
}

TEST_F(WindZoneTest, OnlyEnabledZonesOnActiveGameObjectsAreListed)
{
    WindZone& first = Zone("First", Vector3f(0.0F, 0.0F, 0.0F));
    WindZone& second = Zone("Second", Vector3f(100.0F, 0.0F, 0.0F));
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&first, &second}));
    const AABB box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    const Vector4f both = WindManager::GetInstance().ComputeWindForce(box);
    EXPECT_NEAR(both.z, 2.0F * 1.4995F, 1e-5);

    first.SetEnabled(false);
    EXPECT_EQ(Listed(), std::vector<WindZone*>{&second});
    ExpectForce(WindManager::GetInstance().ComputeWindForce(box), 0.0F, 0.0F, 1.4995F, 1.4995F);
    // Re-enabling moves a zone to the end.
    first.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&second, &first}));
    second.GetGameObject().Deactivate();
    EXPECT_EQ(Listed(), std::vector<WindZone*>{&first});
    second.GetGameObject().Activate();
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&first, &second}));
    DestroyObjectHighLevel(&first.GetGameObject(), false);
    EXPECT_EQ(Listed(), std::vector<WindZone*>{&second});
}
