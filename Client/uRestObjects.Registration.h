#pragma once

// Registers the client's REST data classes by name, in a fixed order. Called once at
// start-up (and by tests) after RegisterDataClasses; calling it again does no harm.
void RegisterRestObjectClasses();
