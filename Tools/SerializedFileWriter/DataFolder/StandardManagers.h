#pragma once
// The standard managers, which "standard" in a list of objects stands for ("mainData=standard", or
// "mainData=standard,147@14" with the resources table): the global managers a game needs, each under the
// place of its slot in the player's table (ManagerContext.h) plus one as local ID: the player settings,
// input, tags, audio, shader registry, scripts, graphics settings, time, physics, build settings and
// quality settings ("129@1,13@2,78@3,11@4,94@5,116@6,30@7,5@8,55@11,141@12,47@13").
// The player makes the others with their defaults at start-up.

#include <string>

// The list in the form of a "<file>=" argument; empty, with the reason, when a class of the list is not
// registered in this build.
std::string StandardManagerList(std::string& error);
