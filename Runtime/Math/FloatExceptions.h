#pragma once
// Floating-point exception set-up, run once during engine start-up without graphics. The player runs
// with the default (masked) exceptions, so there is nothing to change.

void InitFloatExceptions();
