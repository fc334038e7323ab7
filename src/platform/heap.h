// How the process's heap gives memory back.
#pragma once

namespace frothwick {

// Large blocks (decoded pictures, sound chunks) are mapped on their own and go straight back to
// the system when freed, so that pictures decoded for a while at start-up, or again for a new
// texture, do not keep the game's memory high for the rest of the run. Call it once the window's
// renderer is made: the graphics driver's start allocates and frees much, and is slower with it.
void ReturnLargeBlocksWhenFreed();

// Hands the memory freed so far back to the system (after start-up, which frees much).
void GiveBackFreeMemory();

}  // namespace frothwick
