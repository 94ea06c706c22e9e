// SPDX-License-Identifier: MIT
// Whether the screen shows the game as it stands.
//
// Views put down only what changed since their last draw; a change they miss
// stays on screen as a picture of a game that is gone (a hero where none
// stands). The check draws the whole window afresh into a frame of its own
// and holds it against the frame the window last published, pixel for pixel.
#pragma once

#include <string>

class BWindow;
class MainWindow;

// Empty when the window's published frame is what a fresh draw of it gives;
// otherwise where they first differ: the window point, the view and (in the
// dungeon view) the square and its level position, the two colours and how
// many pixels differ. The window must be idle (everything drawn published)
// and locked by the caller.
std::string screen_fault(BWindow* window);

// Empty when the panels show what the player has, each item once: carried
// ones in the pack, worn ones in a slot that fits them, and the ground slots
// the top items of the player's square; otherwise the first that does not.
// The window must be locked by the caller.
std::string panel_fault(MainWindow* window);
