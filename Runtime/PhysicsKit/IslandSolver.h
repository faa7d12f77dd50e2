#pragma once
// The constraint solver of the kit's scenes: Bullet's sequential impulse solver, given each group of
// islands with the settings of its bodies. A body carries them in its collision object's third user index
// (IslandSolverSettings): its solver iteration count and its cone friction flag. A group is solved with the
// largest count of its bodies, each joint with the larger count of its two bodies, a count taken at the
// ratio of the two defaults: the engine's 6 is Bullet's 10 iterations (BulletIterations); in a group with a body
// that asks for cone friction, contacts get two friction directions fixed by their normal (Bullet's default
// is one, along the sliding) and each contact's two friction impulses are held within the friction cone
// after every iteration (instead of each within its own limit).
// The step solves one island per group when its bodies' settings differ (SetIslandsDiffer), else it lets
// Bullet batch islands as usual. Internal to the kit.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace physkit::bullet
{
// The third user index of a body's collision object: the iteration count in the low 16 bits, the cone
// friction flag above.
constexpr int kSolverConeFriction = 1 << 16;
inline int IslandSolverSettings(int iterationCount, bool coneFriction) { return iterationCount | (coneFriction ? kSolverConeFriction : 0); }
// Bullet's iterations for a count of the engine's: rounded count x 10 / 6, at least 1.
inline int BulletIterations(int iterationCount) { return iterationCount > 0 ? (iterationCount * 10 + 3) / 6 : 0; }

class IslandSolver : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;
    // The iteration count and cone flag the last group was solved with, for tests.
    int GetLastIterationCount() const { return m_LastIterations; }
    bool GetLastConeFriction() const { return m_ConeFriction; }

protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;

private:
    void HoldFrictionInCones();
    bool m_ConeFriction = false;
    int m_LastIterations = 0;
};

// Whether islands of different settings must be solved apart: Bullet batches islands into groups of about
// 128 bodies and constraints, which is faster while every body has the same settings.
void SetIslandsDiffer(btContactSolverInfo& info, bool differ);
} // namespace physkit::bullet
