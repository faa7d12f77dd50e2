#pragma once
// The immediate-mode GUI's module record: the GUI manager's life cycle, the delivery of queued GUI events
// in the player loop, the repaint after the cameras, and the services the input layer, the player loop
// and the script behaviours ask of the GUI.

struct EngineModule;
extern const EngineModule kIMGUIModule;

// Installs the GUI's services (tests that do not install the module table).
void InstallIMGUIServices();
