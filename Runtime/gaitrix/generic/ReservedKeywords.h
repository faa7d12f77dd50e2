#pragma once
// The reserved keywords of the animation core library, numbered by eString, with their IDs (the CRC-32 of
// each text). Keywords kPositionX to kScaleZ are the attribute names of transform curves. The table is
// built on its first use (thread-safe) and lives to the end of the program.

#include <cstdint>

namespace gaitrix
{
// clang-format off
#define GAITRIX_RESERVED_KEYWORDS(DO) \
    DO(T) DO(Q) DO(S) DO(A) DO(B) DO(C) DO(D) DO(E) DO(X) DO(Y) DO(Z) DO(W) DO(Result) DO(Min) DO(Max) DO(Value) \
    DO(MinMin) DO(MinMax) DO(MaxMin) DO(MaxMax) DO(In) DO(Out) DO(RangeA) DO(RangeB) DO(RangeC) DO(RangeD) \
    DO(RangeE) DO(WeightA) DO(WeightB) DO(WeightC) DO(WeightD) DO(WeightE) DO(OutA) DO(OutB) DO(OutC) DO(OutD) \
    DO(OutE) DO(Num) DO(Den) DO(Rem) DO(DampTime) DO(DeltaTime) DO(PreviousValue) DO(GravityWeight) DO(SrcRefX) \
    DO(DstRefX) DO(SrcPivotX) DO(DstPivotX) DO(RefWeight) DO(PivotWeight) DO(XI) DO(XO) DO(Condition) \
    DO(StateTime) DO(StateSpeed) DO(StateExitTime) DO(DoTransition) DO(NextStateStartTime) \
    DO(TransitionDuration) DO(TransitionOffset) DO(TransitionStartTime) DO(StateMachineWeight) \
    DO(TransitionTime) DO(BlendWeight) DO(StateWeight) DO(StabilizeFeet) DO(RootX)
#define GAITRIX_RESERVED_KEYWORDS_DOTTED(DO) \
    DO(LeftFootWeightT, "LeftFoot.WeightT") DO(LeftFootWeightR, "LeftFoot.WeightR") \
    DO(RightFootWeightT, "RightFoot.WeightT") DO(RightFootWeightR, "RightFoot.WeightR")
#define GAITRIX_RESERVED_KEYWORDS_TAIL(DO) \
    DO(ComputeSource) DO(LookAt) DO(LeftFootX) DO(RightFootX) DO(LeftFootSpeedT) DO(LeftFootSpeedQ) \
    DO(RightFootSpeedT) DO(RightFootSpeedQ) DO(LeftFootStableT) DO(LeftFootStableQ) DO(RightFootStableT) \
    DO(RightFootStableQ) DO(RootSpeedT) DO(RootSpeedQ) DO(RootStableT) DO(RootStableQ) DO(LeftFootProjX) \
    DO(RightFootProjX) DO(PlantFeet) DO(LeftFootSafeX) DO(RightFootSafeX) DO(PositionX) DO(PositionY) \
    DO(PositionZ) DO(QuaternionX) DO(QuaternionY) DO(QuaternionZ) DO(QuaternionW) DO(ScaleX) DO(ScaleY) DO(ScaleZ)
// clang-format on

enum eString : uint32_t
{
#define GAITRIX_KEYWORD_ENUM(name) e##name,
#define GAITRIX_KEYWORD_ENUM_DOTTED(name, text) e##name,
    GAITRIX_RESERVED_KEYWORDS(GAITRIX_KEYWORD_ENUM)
    GAITRIX_RESERVED_KEYWORDS_DOTTED(GAITRIX_KEYWORD_ENUM_DOTTED)
    GAITRIX_RESERVED_KEYWORDS_TAIL(GAITRIX_KEYWORD_ENUM)
#undef GAITRIX_KEYWORD_ENUM
#undef GAITRIX_KEYWORD_ENUM_DOTTED
    eLastString
};
static_assert(eLastString == 102 && ePositionX == 92 && eScaleZ == 101, "the keyword numbers are fixed");

struct ReserveKeyword
{
    uint32_t m_ID;
    const char* m_Keyword;
};

// The eLastString entries, in eString order.
const ReserveKeyword* ReserveKeywordTable();
// The ID of a keyword.
uint32_t CRCKey(eString keyword);
}
