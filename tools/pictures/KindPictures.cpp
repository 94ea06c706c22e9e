// SPDX-License-Identifier: MIT
#include "tools/pictures/KindPictures.h"

#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace pictures {

using namespace palette;

namespace {

std::vector<const KindPictures*>& registered()
{
    // Built on the first call, so a KindPictures at namespace scope can register during static
    // initialisation whichever file is initialised first.
    static std::vector<const KindPictures*> all;
    return all;
}

enum class Use { floor, icon };

Canvas item(const ItemPicture& item, Use use)
{
    Canvas c(kTile, kTile);
    const bool icon = use == Use::icon;
    const ItemFrame& frame = icon ? item.icon : item.floor;
    Figure f(c, frame.centre, frame.angle, frame.size);
    item.draw(f);
    // The rim goes around whatever is already drawn, so it comes before the shadow; otherwise the
    // shadow would count as part of the figure.
    c.Outline(with_alpha(kInk, icon ? 0.7f : 0.9f));
    if (!icon)
        c.DropShadow({1.0f, 1.5f}, 1, hex(0x000000, 0.45f));
    return c;
}

} // namespace

KindPictures::KindPictures(const char* plugin, std::span<const CreaturePicture> creatures,
    std::span<const ItemPicture> items)
    : plugin(plugin), creatures(creatures), items(items)
{
    // Stores the object's own address, so it must stay in place as long as All() is used. A copy
    // does not register itself.
    registered().push_back(this);
}

std::vector<const KindPictures*> KindPictures::All()
{
    // (the files register in link order; the set is the same whatever it is)
    std::vector<const KindPictures*> all = registered();
    // Sorts the copy, leaving the registry in link order. Tables with equal plug-in names come out
    // in no fixed order.
    std::sort(all.begin(), all.end(), [](const KindPictures* a, const KindPictures* b) {
        return strcmp(a->plugin, b->plugin) < 0;
    });
    return all;
}

Canvas creature(const CreaturePicture& kind, int facing)
{
    Canvas c(kTile, kTile);
    // no facing shows the creature turned towards the viewer
    int d = facing >= 0 && facing < 8 ? facing : 4;
    // An eighth of a turn per facing: 2 gives pi/2, which points ahead to the right; 8 became 4
    // above and gives pi, down.
    float angle = d * std::numbers::pi_v<float> / 4;
    // Moves the origin against the ahead direction. With facing 2, back 2 and size 1 it lands at
    // (14, 16).
    Vec centre = {
        16 - std::sin(angle) * kind.back * kind.size, 16 + std::cos(angle) * kind.back * kind.size};
    Figure f(c, centre, angle, kind.size);
    kind.draw(f);
    c.Outline(with_alpha(kInk, 0.9f));
    c.DropShadow({1.5f, 2.0f}, 1, hex(0x000000, 0.45f));
    return c;
}

bool each_kind_picture(const std::function<bool(const std::string&, const Canvas&)>& write)
{
    // Indexed by facing, so the order must follow the clockwise angles in creature().
    static const char* const kFacings[]
        = {".up", ".up_right", ".right", ".down_right", ".down", ".down_left", ".left", ".up_left"};
    for (const KindPictures* plugin : KindPictures::All()) {
        for (const CreaturePicture& kind : plugin->creatures) {
            std::string name = kind.name;
            // 8 lies outside 0..7, so this is the same picture as ".down".
            if (!write(name, creature(kind, 8)))
                return false;
            for (int facing = 0; facing < 8; facing++)
                if (!write(name + kFacings[facing], creature(kind, facing)))
                    return false;
        }
        for (const ItemPicture& item : plugin->items)
            if (!write(item.name, item_on_floor(item))
                || !write(std::string(item.name) + ".inventory", item_icon(item)))
                return false;
    }
    return true;
}

Canvas item_on_floor(const ItemPicture& picture)
{
    return item(picture, Use::floor);
}

Canvas item_icon(const ItemPicture& picture)
{
    return item(picture, Use::icon);
}

} // namespace pictures
