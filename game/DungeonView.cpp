// SPDX-License-Identifier: MIT
// Drawing, scrolling and zooming of the dungeon view.
//
// Every square is drawn back to front: the ground (plain when in sight, the
// ".shadow" picture when only remembered), then on squares in sight the items
// in tile order and the creature in the picture of its facing. Squares never
// explored show "gfx/blackness"; positions outside the level are painted
// black so nothing stale stays there. Pictures come from the cache on every
// draw; a picture it cannot supply is skipped and the other layers still show.
//
// A draw is composed first, as strokes square by square. The view remembers
// the whole picture it shows, and a new one puts down only the squares whose
// strokes differ, or that something drew over meanwhile (a flash, a part
// drawn alone); it is the same picture, drawn for less. A part drawn alone
// reaches the screen only inside itself (the window clips an update to what
// was invalidated), so it never becomes what the view remembers: its squares
// are only marked drawn over.
#include "game/DungeonView.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/KeyBindings.h"
#include "game/TravelWalk.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Painter.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "ui/Graphics.h"
#include "ui/MapView.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

bigtime_t animation_pause = 100000;

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};

Graphics* picture_cache()
{
    static Graphics fallback;
    if (current_dungeon != nullptr && current_dungeon->graphics != nullptr)
        return current_dungeon->graphics;
    return g_graphics != nullptr ? g_graphics : &fallback;
}

// Picture names live in fixed fields that a saved game fills: never read past
// the field, whatever its bytes are.
template <size_t N> BBitmap* field_picture(const char (&field)[N], gfx variant)
{
    // Neighbouring squares mostly show the same ground: the last answer
    // holds for the same field while the cache has not changed.
    thread_local struct {
        char field[N];
        gfx variant;
        Graphics* cache = nullptr;
        uint32 serial = 0;
        BBitmap* bitmap = nullptr;
    } last;
    Graphics* cache = picture_cache();
    if (last.cache == cache && last.variant == variant && last.serial == g_bitmaps.Serial()
        && memcmp(last.field, field, N) == 0)
        return last.bitmap;
    char name[N + 1];
    memcpy(name, field, N);
    name[N] = '\0';
    BBitmap* bitmap = cache->Bitmap(name, variant);
    memcpy(last.field, field, N);
    last.variant = variant;
    last.cache = cache;
    last.serial = g_bitmaps.Serial();
    last.bitmap = bitmap;
    return bitmap;
}

void add_picture(
    std::vector<DungeonView::Stroke>* strokes, BBitmap* bitmap, BPoint where, drawing_mode mode)
{
    if (bitmap != nullptr)
        strokes->push_back(DungeonView::Stroke {bitmap, BRect(where, where), mode});
}

// What a square shows, bottom first: the ground (blackness where never seen),
// then, in sight, its items and its creature, which blend by their own alpha.
void tile_strokes(const Tile& tile, BPoint where, std::vector<DungeonView::Stroke>* strokes)
{
    if (!(tile.flags & tile_seen)) {
        add_picture(
            strokes, picture_cache()->Bitmap("gfx/blackness", gfx_normal), where, B_OP_COPY);
        return;
    }
    const bool inSight = (tile.flags & tile_lit) != 0;
    add_picture(
        strokes, field_picture(tile.picture, inSight ? gfx_normal : gfx_shadow), where, B_OP_COPY);
    Dungeon* level = current_dungeon;
    if (!inSight || level == nullptr)
        return;
    for (long i = 0; i < 9; i++) {
        uint32 id = tile.ItemAt(i);
        if (id == 0)
            break;
        if (Object* object = level->FindObject(id))
            add_picture(strokes, field_picture(object->picture, gfx_normal), where, B_OP_ALPHA);
    }
    if (tile.creature != 0) {
        if (Creature* occupant = level->FindCreature(tile.creature))
            add_picture(strokes, field_picture(occupant->picture, gfx(occupant->facing)), where,
                B_OP_ALPHA);
    }
}

void paint_strokes(BView* view, const DungeonView::Stroke* from, const DungeonView::Stroke* to)
{
    for (const DungeonView::Stroke* stroke = from; stroke != to; stroke++) {
        view->SetDrawingMode(stroke->mode);
        if (stroke->bitmap != nullptr) {
            view->DrawBitmapAsync(stroke->bitmap, stroke->rect.LeftTop());
        } else {
            view->SetHighColor(kBlack);
            view->FillRect(stroke->rect);
        }
    }
}

} // namespace

// The same pictures in the same modes under the same drawing state make the
// same square: such a stack is blended once into a picture of its own, which
// later draws copy whole. Pictures belong to the cache, so its every change
// forgets the stacks.
struct DungeonView::Composites {
    static constexpr size_t kLayers = 8;
    static constexpr size_t kMost = 1024;
    struct Key {
        const BBitmap* bitmaps[kLayers] = {};
        int32 modes[kLayers] = {};
        uint32 count = 0;
        uint32 state[4] = {}; // blending, high and low colours
        bool operator==(const Key& o) const
        {
            return count == o.count && memcmp(bitmaps, o.bitmaps, sizeof(bitmaps)) == 0
                && memcmp(modes, o.modes, sizeof(modes)) == 0
                && memcmp(state, o.state, sizeof(state)) == 0;
        }
    };
    struct Hash {
        size_t operator()(const Key& k) const
        {
            uint64 h = 0x9E3779B97F4A7C15ull ^ k.count;
            for (uint32 i = 0; i < k.count; i++)
                h = (h ^ uint64(reinterpret_cast<uintptr_t>(k.bitmaps[i])) ^ uint64(k.modes[i]))
                    * 0x100000001B3ull;
            for (uint32 word : k.state)
                h = (h ^ word) * 0x100000001B3ull;
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<Key, std::unique_ptr<BBitmap>, Hash> made;
    uint32 cache_serial = 0;
};

void DungeonView::PaintStrokes(const Stroke* from, const Stroke* to)
{
    // Only a square's own stack: a whole ground picture put down first, then
    // pictures within the square at its corner.
    bool stack = to - from >= 2 && size_t(to - from) <= Composites::kLayers
        && from->bitmap != nullptr && from->mode == B_OP_COPY
        && from->bitmap->Bounds().Width() == kSquare - 1
        && from->bitmap->Bounds().Height() == kSquare - 1 && from->bitmap->IsValid();
    // Not from + 1 before the test: an empty square's strokes may be null.
    for (const Stroke* stroke = stack ? from + 1 : to; stack && stroke != to; stroke++)
        stack = stroke->bitmap != nullptr && stroke->bitmap->IsValid()
            && stroke->rect.LeftTop() == from->rect.LeftTop()
            && stroke->bitmap->Bounds().Width() <= kSquare - 1
            && stroke->bitmap->Bounds().Height() <= kSquare - 1;
    if (!stack) {
        paint_strokes(this, from, to);
        return;
    }
    if (composites == nullptr)
        composites = std::make_unique<Composites>();
    if (composites->cache_serial != g_bitmaps.Serial()
        || composites->made.size() >= Composites::kMost) {
        composites->made.clear();
        composites->cache_serial = g_bitmaps.Serial();
    }
    source_alpha srcAlpha;
    alpha_function alphaFunc;
    GetBlendingMode(&srcAlpha, &alphaFunc);
    const rgb_color high = HighColor(), low = LowColor();
    Composites::Key key;
    key.count = uint32(to - from);
    for (uint32 i = 0; i < key.count; i++) {
        key.bitmaps[i] = from[i].bitmap;
        key.modes[i] = int32(from[i].mode);
    }
    key.state[0] = uint32(srcAlpha) << 16 | uint32(alphaFunc);
    memcpy(&key.state[1], &high, 4);
    memcpy(&key.state[2], &low, 4);
    std::unique_ptr<BBitmap>& made = composites->made[key];
    if (made == nullptr) {
        made = std::make_unique<BBitmap>(BRect(0, 0, kSquare - 1, kSquare - 1), B_RGB32);
        kit::Target target;
        target.pixels = static_cast<uint32*>(made->Bits());
        target.width = made->BytesPerRow() / 4;
        target.height = kSquare;
        target.clip = kit::IntRect {0, 0, kSquare - 1, kSquare - 1};
        kit::DrawState state;
        state.srcAlpha = srcAlpha;
        state.alphaFunc = alphaFunc;
        state.high = high;
        state.low = low;
        for (const Stroke* stroke = from; stroke != to; stroke++) {
            state.mode = stroke->mode;
            const BBitmap* bitmap = stroke->bitmap;
            const kit::IntRect whole {0, 0, bitmap->Width() - 1, bitmap->Height() - 1};
            kit::draw_bitmap(target, bitmap, whole, whole, state);
        }
    }
    SetDrawingMode(B_OP_COPY);
    DrawBitmapAsync(made.get(), from->rect.LeftTop());
    // The mode the layers leave.
    SetDrawingMode((to - 1)->mode);
}

void Tile::Draw(BView* view, BPoint where)
{
    std::vector<DungeonView::Stroke> strokes;
    tile_strokes(*this, where, &strokes);
    view->SetDrawingMode(B_OP_COPY);
    paint_strokes(view, strokes.data(), strokes.data() + strokes.size());
    // The mode a square's drawing leaves, whatever pictures were missing.
    view->SetDrawingMode((flags & tile_seen) ? B_OP_ALPHA : B_OP_COPY);
}

DungeonView::DungeonView(BRect frame, MapView* mapView)
    : BView(frame, "dungeon_view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), map(mapView), left(0), top(0),
      zoom(4)
{
    SetViewColor(B_TRANSPARENT_COLOR);
}

DungeonView::~DungeonView()
{
}

void DungeonView::AttachedToWindow()
{
    MakeFocus(true);
    if (map != nullptr)
        map->square_target = this;
    BWindow* window = Window();
    if (window != nullptr)
        add_key_shortcuts(window, key_view, this);
}

int DungeonView::Width()
{
    BRect bounds = Bounds();
    return int((bounds.right - bounds.left) / kSquare);
}

int DungeonView::Height()
{
    BRect bounds = Bounds();
    return int((bounds.bottom - bounds.top) / kSquare);
}

void DungeonView::Draw(BRect update)
{
    Dungeon* level = current_dungeon;
    // Into a scratch frame: everything, and nothing of it is what the view shows.
    if (Window() != nullptr && Window()->DrawingAfresh()) {
        Picture picture;
        Compose(update, &picture);
        if (level != nullptr) {
            Paint(picture);
        } else {
            SetHighColor(kBlack);
            FillRect(update);
        }
        Sync();
        return;
    }
    const bool whole = update.Contains(Bounds());
    // Drawn in part before the whole view (a look line's redraw queued ahead
    // of the step's), the part shows what the step left, as a flash of the
    // monsters' turn would. Only the part is drawn: the rest of the view
    // still shows what `shown` says, and the step's picture stays for a flash.
    if (before_monsters != nullptr && !whole && level != nullptr && before_monsters->level == level
        && before_monsters->left == left && before_monsters->top == top) {
        PaintPart(*before_monsters, update);
        Sync();
        return;
    }
    before_monsters.reset();
    if (level == nullptr) {
        shown.reset();
        SetHighColor(kBlack);
        FillRect(update);
        return;
    }
    auto picture = std::make_unique<Picture>();
    Compose(update, picture.get());
    const BRect windowBounds = Window() != nullptr ? Window()->Bounds() : BRect();
    if (whole && shown != nullptr && shown_frame == Frame() && shown_window == windowBounds)
        PaintChanges(*shown, *picture);
    else
        Paint(*picture);
    if (whole)
        Shown(std::move(picture));
    else
        MarkDrawnOver(update);
    Sync();
}

void DungeonView::Shown(std::unique_ptr<Picture> picture)
{
    shown = std::move(picture);
    drawn_over.assign(shown->squares.empty() ? 0 : shown->squares.size() - 1, false);
    shown_frame = Frame();
    shown_window = Window() != nullptr ? Window()->Bounds() : BRect();
}

void DungeonView::MarkDrawnOver(BRect area)
{
    if (shown == nullptr || shown->columns <= 0)
        return;
    for (size_t i = 0; i < drawn_over.size(); i++) {
        if (area.Intersects(shown->Square(i)))
            drawn_over[i] = true;
    }
}

void DungeonView::Compose(BRect update, Picture* picture)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    // One row and one column before the first needed are drawn too.
    const int r0 = int(update.top) / kSquare - 1;
    const int c0 = int(update.left) / kSquare - 1;
    picture->r0 = r0;
    picture->c0 = c0;
    picture->level = level;
    picture->left = left;
    picture->top = top;
    for (int r = r0; kSquare * r <= update.bottom; r++) {
        int columns = 0;
        for (int c = c0; kSquare * c <= update.right; c++, columns++) {
            picture->squares.push_back(uint32(picture->strokes.size()));
            BPoint where(kSquare * c, kSquare * r);
            if (Tile* tile = level->TileAt(Pos(c + left, r + top, level->Level()))) {
                tile_strokes(*tile, where, &picture->strokes);
            } else {
                picture->strokes.push_back(Stroke {nullptr,
                    BRect(where.x, where.y, where.x + kSquare - 1, where.y + kSquare - 1),
                    B_OP_COPY});
            }
            const size_t first = picture->squares.back();
            for (size_t i = first; i < picture->strokes.size(); i++) {
                const Stroke& stroke = picture->strokes[i];
                const BRect area = stroke.bitmap != nullptr ? stroke.bitmap->Bounds() : stroke.rect;
                const bool whole = area.Width() == kSquare - 1 && area.Height() == kSquare - 1;
                const bool inside = area.Width() <= kSquare - 1 && area.Height() <= kSquare - 1;
                if (i == first ? !(whole && stroke.mode == B_OP_COPY) : !inside)
                    picture->separable = false;
            }
            if (first == picture->strokes.size())
                picture->separable = false;
        }
        picture->columns = columns;
    }
    picture->squares.push_back(uint32(picture->strokes.size()));
    ComposeLook(update, picture);
}

void DungeonView::Paint(const Picture& picture)
{
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    // Square by square where the squares hold every stroke, as composed.
    const bool squares = picture.squares.size() >= 2 && picture.squares.front() == 0
        && picture.squares.back() == picture.strokes.size();
    if (!squares)
        paint_strokes(
            this, picture.strokes.data(), picture.strokes.data() + picture.strokes.size());
    for (size_t i = 0; squares && i + 1 < picture.squares.size(); i++)
        PaintStrokes(picture.strokes.data() + picture.squares[i],
            picture.strokes.data() + picture.squares[i + 1]);
    if (picture.band.IsValid())
        DrawLook(picture.band, picture.look);
}

void DungeonView::PaintPart(const Picture& picture, BRect area)
{
    if (!picture.separable || picture.columns <= 0) {
        Paint(picture);
        MarkDrawnOver(Bounds());
        return;
    }
    // The look line blends over every square under it: drawn again, it needs
    // them all beneath it first.
    const bool band = picture.band.IsValid() && picture.band.Intersects(area);
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    for (size_t i = 0; i + 1 < picture.squares.size(); i++) {
        const BRect square = picture.Square(i);
        if (!square.Intersects(area) && !(band && square.Intersects(picture.band)))
            continue;
        PaintStrokes(picture.strokes.data() + picture.squares[i],
            picture.strokes.data() + picture.squares[i + 1]);
        MarkDrawnOver(square);
    }
    if (band)
        DrawLook(picture.band, picture.look);
}

void DungeonView::PaintChanges(const Picture& was, const Picture& now)
{
    if (!was.separable || !now.separable || was.squares.size() != now.squares.size()
        || was.c0 != now.c0 || was.r0 != now.r0 || was.columns != now.columns
        || was.level != now.level || was.left != now.left || was.top != now.top) {
        Paint(now);
        return;
    }
    const size_t count = now.squares.size() - 1;
    std::vector<bool> changed(count, false);
    auto same = [](const Stroke& a, const Stroke& b) {
        return a.bitmap == b.bitmap && a.rect == b.rect && a.mode == b.mode;
    };
    for (size_t i = 0; i < count; i++) {
        const uint32 a0 = was.squares[i], a1 = was.squares[i + 1];
        const uint32 b0 = now.squares[i], b1 = now.squares[i + 1];
        if (a1 - a0 != b1 - b0) {
            changed[i] = true;
            continue;
        }
        for (uint32 k = 0; k < a1 - a0 && !changed[i]; k++)
            changed[i] = !same(was.strokes[a0 + k], now.strokes[b0 + k]);
        if (i < drawn_over.size() && drawn_over[i])
            changed[i] = true;
    }
    auto under_band = [&](size_t i) {
        const BRect r = now.Square(i);
        return (was.band.IsValid() && r.Intersects(was.band))
            || (now.band.IsValid() && r.Intersects(now.band));
    };
    // The look line blends over the squares under it: any change there, or
    // of the line, draws them all and the line again.
    bool band = was.band != now.band || was.look != now.look;
    for (size_t i = 0; i < count && !band; i++)
        band = changed[i] && under_band(i);
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    for (size_t i = 0; i < count; i++) {
        if (!changed[i] && !(band && under_band(i)))
            continue;
        PaintStrokes(now.strokes.data() + now.squares[i], now.strokes.data() + now.squares[i + 1]);
    }
    if (band && now.band.IsValid())
        DrawLook(now.band, now.look);
}

void DungeonView::Scroll(direction d)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    switch (d) {
    case up:
        if (top > 0)
            top--;
        break;
    case right:
        if (left < level->Width() - Width())
            left++;
        break;
    case down:
        if (top < level->Height() - Height())
            top++;
        break;
    case ::left:
        if (left > 0)
            left--;
        break;
    case none:
        ScrollToPlayer();
        break;
    default:
        break;
    }
    UpdateMap();
    Invalidate();
}

void DungeonView::ScrollTo(int x, int y)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    const int32 oldLeft = left;
    const int32 oldTop = top;

    // The upper clamp comes last, so a level narrower than the view gets a
    // negative left.
    left = x < 0 ? 0 : x;
    if (Width() + left >= level->Width())
        left = level->Width() - Width() - 1;
    top = y < 0 ? 0 : y;
    if (Height() + top >= level->Height())
        top = level->Height() - Height() - 1;

    if (left == oldLeft && top == oldTop)
        return;
    UpdateMap();
    if (BWindow* window = Window())
        window->PostMessage(MSG_REDRAW);
}

void DungeonView::ScrollToPlayer()
{
    Creature* player = current_dungeon != nullptr ? current_dungeon->FindCreature(1) : nullptr;
    if (player == nullptr) {
        printf("DungeonView::ScrollToPlayer() - player not found\n");
        return;
    }
    ScrollTo(player->pos.x - Width() / 2, player->pos.y - Height() / 2);
}

void DungeonView::Zoom(int step)
{
    const int32 old = zoom;
    if (step == 1 && zoom <= 15)
        zoom *= 2;
    else if (step == -1 && zoom > 1)
        zoom /= 2;
    if (zoom == old)
        return;
    UpdateMap();
    Invalidate();
}

void DungeonView::UpdateMap()
{
    if (map == nullptr)
        return;
    const int level = current_dungeon != nullptr ? current_dungeon->Level() : 0;
    map->UpdateMap(Pos(left + Width() / 2, top + Height() / 2, level), zoom);
}

void DungeonView::ModifyLight(float delta)
{
    vis_range += delta;
    PlayerMove(none);
}

void DungeonView::Animation(const char* name, Pos where)
{
    if (before_monsters != nullptr) {
        Paint(*before_monsters);
        Shown(std::move(before_monsters));
    }
    BBitmap* bitmap = name != nullptr ? picture_cache()->Bitmap(name, gfx_normal) : nullptr;
    SetDrawingMode(B_OP_ALPHA);
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    const float x = kSquare * (float(where.x) - float(left));
    const float y = kSquare * (float(where.y) - float(top));
    if (bitmap != nullptr) {
        MarkDrawnOver(BRect(x, y, x + kSquare, y + kSquare));
        DrawBitmap(bitmap, BPoint(x, y));
        Sync();
    }
    // Nothing of the window is handled meanwhile, so the flash stays visible.
    snooze(animation_pause);
    Invalidate(BRect(x, y, x + kSquare, y + kSquare));
}
