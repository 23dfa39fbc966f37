// How the settings dialog's controls follow a change of its size.
#pragma once

struct CtrlMove {
    int nId;
    int dx, dy;  // move
    int dw, dh;  // change of size
};

enum { kMainResizeMoves = 22 };

// The moves for a change of dx, dy pixels since the last call: the buttons on the right
// follow the right edge, the power-action row and the status group the bottom edge, and
// the two lists share the extra width (the odd pixel goes to the right-hand list). Fills
// pMoves (kMainResizeMoves entries) and returns their number.
int GetMainResizeMoves(int dx, int dy, CtrlMove* pMoves);
