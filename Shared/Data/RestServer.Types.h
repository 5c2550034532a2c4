#pragma once

// How the server grades a request, in order of severity; below vrkConfirm is success.
enum TValidateResultKind { vrkOK, vrkWarning, vrkConfirm, vrkQuestion, vrkError };
