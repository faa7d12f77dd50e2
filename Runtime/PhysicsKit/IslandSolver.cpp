#include "Runtime/PhysicsKit/IslandSolver.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace physkit::bullet
{
namespace
{
    int IterationsOf(const btCollisionObject& object) { return BulletIterations(std::max(object.getUserIndex3(), 0) & (kSolverConeFriction - 1)); }
    bool IsCone(const btCollisionObject* object) { return object != nullptr && object->getUserIndex3() > 0 && (object->getUserIndex3() & kSolverConeFriction); }
    // Bullet's own batch size.
    constexpr int kBatchedIslands = 128;
} // namespace

void SetIslandsDiffer(btContactSolverInfo& info, bool differ) { info.m_minimumSolverBatchSize = differ ? 1 : kBatchedIslands; }

btScalar IslandSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                  btDispatcher* dispatcher)
{
    int iterations = 0;
    bool cone = false;
    for (int i = 0; i < numBodies; ++i)
    {
        iterations = std::max(iterations, IterationsOf(*bodies[i]));
        cone = cone || IsCone(bodies[i]);
    }
    for (int i = 0; i < numConstraints; ++i)
    {
        const int joint = std::max(IterationsOf(constraints[i]->getRigidBodyA()), IterationsOf(constraints[i]->getRigidBodyB()));
        constraints[i]->setOverrideNumSolverIterations(joint > 0 ? joint : -1);
    }
    btContactSolverInfo group = info;
    if (iterations > 0)
        group.m_numIterations = iterations;
    if (cone)
        group.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
    m_ConeFriction = cone;
    m_LastIterations = group.m_numIterations;
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, group,
                                                           debugDrawer, dispatcher);
}

btScalar IslandSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                            int numManifolds, btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                                            btIDebugDraw* debugDrawer)
{
    const btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                                        constraints, numConstraints, info, debugDrawer);
    if (m_ConeFriction)
        HoldFrictionInCones();
    return residual;
}

// A contact's two friction rows follow each other in the pool and name the same contact. Where a cone body
// takes part and their impulses together pass the friction times the normal impulse, both are scaled back
// onto the cone, and the bodies' velocities lose what was taken off.
void IslandSolver::HoldFrictionInCones()
{
    btConstraintArray& rows = m_tmpSolverContactFrictionConstraintPool;
    for (int i = 0; i + 1 < rows.size(); ++i)
    {
        btSolverConstraint& first = rows[i];
        btSolverConstraint& second = rows[i + 1];
        if (first.m_frictionIndex != second.m_frictionIndex)
            continue;
        ++i;
        btSolverBody& a = m_tmpSolverBodyPool[first.m_solverBodyIdA];
        btSolverBody& b = m_tmpSolverBodyPool[first.m_solverBodyIdB];
        if (!IsCone(a.m_originalBody) && !IsCone(b.m_originalBody))
            continue;
        const btScalar limit = first.m_friction * m_tmpSolverContactConstraintPool[first.m_frictionIndex].m_appliedImpulse;
        const btScalar total = std::sqrt(first.m_appliedImpulse * first.m_appliedImpulse + second.m_appliedImpulse * second.m_appliedImpulse);
        if (!(total > limit) || !(total > 0.0F))
            continue;
        const btScalar scale = std::max(limit, btScalar(0)) / total;
        for (btSolverConstraint* row : {&first, &second})
        {
            const btScalar delta = row->m_appliedImpulse * (scale - 1.0F);
            row->m_appliedImpulse += delta;
            a.internalApplyImpulse(row->m_contactNormal1 * a.internalGetInvMass(), row->m_angularComponentA, delta);
            b.internalApplyImpulse(row->m_contactNormal2 * b.internalGetInvMass(), row->m_angularComponentB, delta);
        }
    }
}
} // namespace physkit::bullet
