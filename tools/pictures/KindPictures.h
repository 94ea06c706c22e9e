// SPDX-License-Identifier: MIT
// The pictures of the plug-ins' kinds. A plug-in keeps the drawers of its
// kinds in its own folder (pictures/), under the picture names its list of
// kinds gives; the build links those files into the generator, where each
// registers its table with one KindPictures at namespace scope. The
// generator frames every picture alike: turned to each facing for a
// creature, on the floor and as the slot icon for an item.
#pragma once

#include "tools/pictures/Canvas.h"
#include "tools/pictures/Figure.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pictures {

// Drawn once per facing in the creature's own frame (Figure). size: pixels
// per unit; back: how far its middle sits behind the tile's centre, as
// figures reach further ahead (weapons, snouts) than behind.
struct CreaturePicture {
    const char* name;
    float size, back;
    void (*draw)(Figure& f);
};

// Where an item's own frame sits in its 32 × 32 picture.
struct ItemFrame {
    Vec centre;
    float angle, size;
};

// Drawn twice in the item's own frame: lying on the floor and as the icon.
struct ItemPicture {
    const char* name;
    ItemFrame floor, icon;
    void (*draw)(Figure& f);
};

class KindPictures {
public:
    // The tables must outlive the generator's run (constants of the file).
    KindPictures(const char* plugin, std::span<const CreaturePicture> creatures,
        std::span<const ItemPicture> items);

    // Every plug-in's tables, by plug-in name.
    static std::vector<const KindPictures*> All();

    const char* plugin;
    std::span<const CreaturePicture> creatures;
    std::span<const ItemPicture> items;
};

// With alpha; facing 0 (up) … 7 (up-left) clockwise, 8 for none.
Canvas creature(const CreaturePicture& kind, int facing);
// With alpha: lying on the floor, and as the 32 × 32 slot icon.
Canvas item_on_floor(const ItemPicture& item);
Canvas item_icon(const ItemPicture& item);

// Hands every file of the registered kinds to write, by name: a creature in
// no facing and in each of the eight (".up" … ".up_left"), an item on the
// floor and as its icon (".inventory"). Stops at the first write that fails.
bool each_kind_picture(const std::function<bool(const std::string&, const Canvas&)>& write);

} // namespace pictures
