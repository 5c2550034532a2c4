#pragma once

// Registers every manager of the client in the global container, each as a singleton, in a
// fixed order (rights, menu, tabbed documents, modules, busy indicator, REST actions, style),
// and builds the container. The container must exist.
void RegisterManagers();
