// SPDX-License-Identifier: MIT
// A tiny pixel font for the labels on the panels: 7 pixels from cap to
// baseline, 2 below for descenders, letters of their own widths. Text is
// drawn as pixel blocks, so it stays crisp and is the same on every machine.
#pragma once

#include "tools/pictures/Canvas.h"

#include <string>

namespace pictures {

constexpr int kFontAscent = 7;

// Width of text in pixels, one pixel between letters.
int text_width(const std::string& text);

// Letters asked for that the font lacks, over the whole run; main refuses to
// finish with labels that lost letters.
int missing_glyphs();

// Draws text with its baseline at y (the row under the letters' feet is y),
// an engraved shadow one pixel down and right. Answers false when a letter is
// not in the font (and counts it).
bool draw_text(
    Canvas& canvas, const std::string& text, int x, int baseline, Rgba colour, Rgba shadow);

} // namespace pictures
