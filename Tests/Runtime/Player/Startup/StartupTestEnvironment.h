#pragma once
// Shared helpers of the start-up tests: the class registry built once per process; messages logged while a
// test runs are captured with LogCapture.

#include <string>
#include <vector>
#include "Tests/Support/Engine/LogCapture.h"

