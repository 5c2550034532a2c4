#pragma once

// The enumerations of validation verdicts and answers that cross the wire.

// How the server grades a request, in order of severity; below vrkConfirm is success.
// Fixed to int, so that any ordinal the server sends is a valid value.
enum TValidateResultKind : int { vrkOK, vrkWarning, vrkConfirm, vrkQuestion, vrkError };
