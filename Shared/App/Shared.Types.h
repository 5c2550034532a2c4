#pragma once

// What the tabbed-document manager is doing: resting, adding a tab or removing one.
enum TTDIManagerState { msReady, msOpeningForm, msClosingForm };
