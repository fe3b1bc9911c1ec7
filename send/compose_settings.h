// What every compose page shows of its user: a copy of the settings and the
// signature the user puts first.
#pragma once

class CHandlerStep;

// The page gets a copy of the step's user settings and, as its signature
// text, the user's Signature entry SignaturePre (empty when that entry
// gives nothing).
void ShowComposeSettings(CHandlerStep& step);
