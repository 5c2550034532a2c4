#pragma once

// Registers the data layer's own classes by name, in a fixed order. Called once at start-up
// (and by tests) before any JSON naming them is read; calling it again does no harm.
void RegisterDataClasses();
