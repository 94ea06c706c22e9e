// SPDX-License-Identifier: MIT
#include "game/ScreenCheck.h"

#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "platform/display/Display.h"
#include "platform/interface/Window.h"

#include <cstdio>
#include <vector>

namespace {

// Frame words are 0xAARRGGBB; the alpha byte is never shown.
constexpr uint32 kShown = 0x00FFFFFFu;

std::string where_in(BWindow* window, int32 x, int32 y)
{
    char line[160];
    BView* view = window->FindView(BPoint(float(x), float(y)));
    if (view == nullptr)
        return "outside every view";
    const char* name = view->Name() != nullptr && view->Name()[0] != '\0' ? view->Name() : "?";
    BPoint local = view->ConvertFromWindow(BPoint(float(x), float(y)));
    if (auto* dungeon = dynamic_cast<DungeonView*>(view)) {
        const int32 column = int32(local.x) / DungeonView::kSquare;
        const int32 row = int32(local.y) / DungeonView::kSquare;
        const Dungeon* level = current_dungeon;
        snprintf(line, sizeof line, "%s, square %d,%d of the view (level %d at %d,%d)", name,
            int(column), int(row), level != nullptr ? int(level->Level()) : 0,
            int(column + dungeon->left), int(row + dungeon->top));
    } else {
        snprintf(line, sizeof line, "%s at %d,%d", name, int(local.x), int(local.y));
    }
    return line;
}

} // namespace

std::string screen_fault(BWindow* window)
{
    if (window == nullptr || window->DisplayPeer() == nullptr)
        return "no window";
    std::vector<uint32> shown;
    int32 width = 0, height = 0;
    if (!window->DisplayPeer()->CopyFrame(&shown, &width, &height))
        return "nothing published yet";
    std::vector<uint32> fresh;
    window->DrawAfresh(&fresh);
    if (width != window->FrameWidth() || height != window->FrameHeight()
        || fresh.size() != shown.size())
        return "the published frame is not the window's size";
    size_t first = shown.size(), count = 0;
    for (size_t i = 0; i < shown.size(); i++) {
        if (((shown[i] ^ fresh[i]) & kShown) == 0)
            continue;
        if (count++ == 0)
            first = i;
    }
    if (count == 0)
        return {};
    const int32 x = int32(first % size_t(width)), y = int32(first / size_t(width));
    char line[320];
    snprintf(line, sizeof line,
        "the screen is not the state: first at %d,%d in %s, shown #%06x, drawn afresh #%06x "
        "(%zu pixels differ)",
        int(x), int(y), where_in(window, x, y).c_str(), unsigned(shown[first] & kShown),
        unsigned(fresh[first] & kShown), count);
    return line;
}
