#pragma once

#include <functional>

class TfrmClientMain;

// The program's start-up and shutdown around the main window; main() calls AppMain once its
// QApplication exists.

// The start-up registrations of the libraries and the client, in link order: menu item
// classes, themes, status-bar panels, action-menu items, the serialiser's classes, the client's
// form classes, the look-and-feel painter (the QApplication must exist), the locale.
void InitializeClientUnits();
// Their shutdown, in reverse order: the painter, the form classes, the translation, websocket
// and callback singletons, the registries and shared bitmaps.
void FinalizeClientUnits();

// The client's own form classes that menu actions name: the menu page and the upload.
void RegisterClientFormClasses();
void UnregisterClientFormClasses();

// The main block: start-up registrations, the manager container, one instance per user (a
// second start tells the first and ends with 0), the main window and the event loop, then
// shutdown in order. The exit code. AOnMainForm, when given, sees the main window as soon as it
// is made (tools that watch the program use it).
int AppMain(const std::function<void(TfrmClientMain *)> &AOnMainForm = {});
