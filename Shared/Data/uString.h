#pragma once

// The text of a new GUID.

#include <QString>

// The text of a newly created GUID in registry form without braces, upper-case hex digits:
// 36 characters, e.g. 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.
QString CreateGuidText();
