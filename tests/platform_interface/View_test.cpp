// SPDX-License-Identifier: MIT
// Drawing into a headless window: modes and alpha, clipping to view frames,
// tiled view bitmaps, text from its baseline, and invalidation merging.
#include "KitFixture.h"

#include "platform/interface/Bitmap.h"
#include "platform/interface/Font.h"

#include <atomic>
#include <functional>

namespace {

class Canvas : public BView {
public:
    Canvas(BRect frame, std::function<void(BView*)> paint = nullptr)
        : BView(frame, "canvas", B_FOLLOW_NONE, B_WILL_DRAW), fPaint(std::move(paint))
    {
    }
    void Draw(BRect update) override
    {
        draws++;
        lastUpdate = update;
        if (fPaint)
            fPaint(this);
    }
    std::atomic<int> draws {0};
    BRect lastUpdate;

private:
    std::function<void(BView*)> fPaint;
};

BBitmap* solid_bitmap(int32 size, color_space space, uint8 r, uint8 g, uint8 b, uint8 a)
{
    BBitmap* bitmap = new BBitmap(BRect(0, 0, float(size - 1), float(size - 1)), space);
    uint8* p = static_cast<uint8*>(bitmap->Bits());
    for (int32 i = 0; i < bitmap->BitsLength(); i += 4) {
        p[i] = b;
        p[i + 1] = g;
        p[i + 2] = r;
        p[i + 3] = a;
    }
    return bitmap;
}

const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWindowGrey = {216, 216, 216, 255};

} // namespace

using ViewTest = KitTest;

// Each case draws red over a blue view; the result shows how the mode blends.
TEST_F(ViewTest, DrawingModesAndAlphaOnPixels)
{
    struct Case {
        const char* name;
        bool fill; // FillRect with the high colour instead of a bitmap
        drawing_mode mode;
        source_alpha source;
        uint8 highAlpha;
        color_space space;
        uint8 pixelAlpha;
        rgb_color expected;
    };
    const Case cases[] = {
        {"copy replaces, alpha ignored", false, B_OP_COPY, B_PIXEL_ALPHA, 255, B_RGBA32, 128, kRed},
        {"alpha by pixel alpha", false, B_OP_ALPHA, B_CONSTANT_ALPHA, 255, B_RGBA32, 128,
            {128, 0, 127, 255}},
        {"alpha by high colour alpha", false, B_OP_ALPHA, B_CONSTANT_ALPHA, 128, B_RGBA32, 255,
            {128, 0, 127, 255}},
        {"alpha by the product", false, B_OP_ALPHA, B_CONSTANT_ALPHA, 128, B_RGBA32, 128,
            {64, 0, 191, 255}},
        {"pixel alpha ignores the high colour", false, B_OP_ALPHA, B_PIXEL_ALPHA, 128, B_RGBA32,
            128, {128, 0, 127, 255}},
        {"RGB32 counts as opaque", false, B_OP_ALPHA, B_CONSTANT_ALPHA, 255, B_RGB32, 0, kRed},
        {"alpha 0 draws nothing", false, B_OP_ALPHA, B_CONSTANT_ALPHA, 255, B_RGBA32, 0, kBlue},
        {"over skips transparent pixels", false, B_OP_OVER, B_PIXEL_ALPHA, 255, B_RGBA32, 0, kBlue},
        {"over copies the others", false, B_OP_OVER, B_PIXEL_ALPHA, 255, B_RGBA32, 200, kRed},
        {"fill in copy mode is opaque", true, B_OP_COPY, B_CONSTANT_ALPHA, 128, B_RGB32, 0, kRed},
        {"fill in alpha mode blends", true, B_OP_ALPHA, B_CONSTANT_ALPHA, 128, B_RGB32, 0,
            {128, 0, 127, 255}},
    };
    constexpr int32 n = int32(sizeof(cases) / sizeof(cases[0]));
    std::vector<BBitmap*> bitmaps;
    for (const Case& c : cases)
        bitmaps.push_back(solid_bitmap(5, c.space, 255, 0, 0, c.pixelAlpha));

    BWindow* w = NewWindow(BRect(0, 0, 10 * n + 9, 19));
    Canvas* canvas = new Canvas(w->Bounds(), [&](BView* v) {
        for (int32 i = 0; i < n; i++) {
            const Case& c = cases[i];
            v->SetDrawingMode(c.mode);
            v->SetBlendingMode(c.source, B_ALPHA_OVERLAY);
            v->SetHighColor(255, 0, 0, c.highAlpha);
            if (c.fill)
                v->FillRect(BRect(10 * i, 5, 10 * i + 4, 9));
            else
                v->DrawBitmap(bitmaps[size_t(i)], BPoint(10 * i, 5));
        }
    });
    canvas->SetViewColor(kBlue);
    w->AddChild(canvas);
    ShowAndWait(w);
    for (int32 i = 0; i < n; i++) {
        SCOPED_TRACE(cases[i].name);
        // Five pixels a row: four blended together, the fifth on its own.
        EXPECT_RGB(headless::pixel(w, 10 * i + 1, 6), cases[i].expected, 1);
        EXPECT_RGB(headless::pixel(w, 10 * i + 4, 9), cases[i].expected, 1);
        EXPECT_RGB(headless::pixel(w, 10 * i + 5, 6), kBlue, 0); // nothing spills past the picture
    }
    for (BBitmap* b : bitmaps)
        delete b;
}

// A child sticking out of its parent is cut at the parent's edge; drawing
// past a view's own bounds never reaches its neighbours.
TEST_F(ViewTest, DrawingIsClippedToVisibleFrames)
{
    BWindow* w = NewWindow();
    BView* parent = new BView(BRect(10, 10, 49, 49), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
    parent->SetViewColor(kGreen);
    Canvas* child = new Canvas(BRect(30, 30, 79, 79), [](BView* v) {
        v->SetHighColor(kRed);
        v->FillRect(v->Bounds().InsetByCopy(-60, -60));
        v->StrokeLine(BPoint(-100, 5), BPoint(200, 5));
    });
    child->SetViewColor(B_TRANSPARENT_COLOR);
    parent->AddChild(child);
    w->AddChild(parent);
    ShowAndWait(w);

    struct Probe {
        int32 x, y;
        rgb_color expected;
    } probes[] = {
        {45, 45, kRed}, // inside the child and the parent
        {40, 40, kRed}, // the child's top-left corner
        {49, 49, kRed}, // the parent's last pixel
        {50, 50, kWindowGrey}, // past the parent: cut off
        {55, 45, kWindowGrey}, // the line ends at the parent's edge too
        {35, 35, kGreen}, // parent only
        {9, 9, kWindowGrey}, // outside both
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        EXPECT_RGB(headless::pixel(w, p.x, p.y), p.expected, 0);
    }
}

// A 2 × 2 picture repeats across the view from the corner of its destination.
TEST_F(ViewTest, TiledViewBitmapRepeatsFromItsDestination)
{
    BBitmap tile(BRect(0, 0, 1, 1), B_RGB32);
    uint32* p = static_cast<uint32*>(tile.Bits());
    p[0] = 0xFFFF0000u; // red
    p[1] = 0xFF00FF00u; // green
    p[2] = 0xFF0000FFu; // blue
    p[3] = 0xFFFFFFFFu; // white

    struct Case {
        const char* name;
        BRect src, dst;
        struct {
            int32 x, y;
            rgb_color c;
        } probes[4];
    } cases[] = {
        {"from the view's corner", tile.Bounds(), BRect(0, 0, 1, 1),
            {{0, 0, kRed}, {3, 0, kGreen}, {4, 5, kBlue}, {9, 9, kWhite}}},
        {"shifted by one pixel", tile.Bounds(), BRect(1, 1, 2, 2),
            {{1, 1, kRed}, {0, 0, kWhite}, {2, 1, kGreen}, {9, 9, kRed}}},
        // The view's bounds as source and destination over a smaller picture:
        // tiled at the picture's size, not stretched over the view.
        {"the view's bounds both ways", BRect(0, 0, 9, 9), BRect(0, 0, 9, 9),
            {{0, 0, kRed}, {3, 0, kGreen}, {4, 5, kBlue}, {9, 9, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BWindow* w = NewWindow(BRect(0, 0, 19, 19));
        BView* v = new BView(BRect(0, 0, 9, 9), "tiled", B_FOLLOW_NONE, B_WILL_DRAW);
        v->SetViewBitmap(&tile, c.src, c.dst, B_FOLLOW_TOP + B_FOLLOW_LEFT, B_TILE_BITMAP);
        w->AddChild(v);
        ShowAndWait(w);
        for (auto& probe : c.probes)
            EXPECT_RGB(headless::pixel(w, probe.x, probe.y), probe.c, 0)
                << " at " << probe.x << ", " << probe.y;
        EXPECT_RGB(headless::pixel(w, 10, 10), kWindowGrey, 0); // the view's edge ends the tiling
    }
}

// The point given to DrawString is the left end of the baseline: capitals
// stand on it, descenders hang below it.
TEST_F(ViewTest, TextIsDrawnFromItsBaseline)
{
    font_height fh;
    be_plain_font->GetHeight(&fh);
    ASSERT_GT(fh.ascent, 5);
    ASSERT_GT(fh.descent, 0);

    BWindow* w = NewWindow(BRect(0, 0, 99, 59));
    Canvas* canvas = new Canvas(w->Bounds(), [](BView* v) {
        v->SetHighColor(kWhite);
        v->SetFont(be_plain_font);
        v->DrawString("H", BPoint(10, 30));
        v->DrawString("g", BPoint(60, 30));
    });
    canvas->SetViewColor(kBlack);
    w->AddChild(canvas);
    ShowAndWait(w);

    auto ink = [&](int32 x0, int32 x1, int32* top, int32* bottom, int32* left) {
        *top = 1000, *bottom = -1, *left = 1000;
        for (int32 y = 0; y < 60; y++) {
            for (int32 x = x0; x <= x1; x++) {
                if (headless::pixel(w, x, y).red > 100) {
                    *top = std::min(*top, y);
                    *bottom = std::max(*bottom, y);
                    *left = std::min(*left, x);
                }
            }
        }
    };
    int32 top, bottom, left;
    ink(0, 49, &top, &bottom, &left);
    EXPECT_EQ(bottom, 29); // the last row above the baseline
    EXPECT_GE(top, 30 - int32(fh.ascent));
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
    ink(50, 99, &top, &bottom, &left);
    EXPECT_GE(bottom, 31); // the tail of the g
    EXPECT_LE(bottom, 30 + int32(fh.descent) + 1);

    EXPECT_GT(be_bold_font->StringWidth("Drekmor"), 0);
    EXPECT_FLOAT_EQ(be_plain_font->StringWidth("HH"), 2 * be_plain_font->StringWidth("H"));
    EXPECT_EQ(be_plain_font->StringWidth(""), 0);
}

// Rectangles invalidated in one turn are painted by one Draw over their union.
TEST_F(ViewTest, InvalidationsMergeIntoOneUpdate)
{
    BWindow* w = NewWindow();
    Canvas* canvas = new Canvas(w->Bounds());
    w->AddChild(canvas);
    ShowAndWait(w);
    int before = canvas->draws;

    Locked(w, [&] {
        canvas->Invalidate(BRect(10, 10, 19, 19));
        canvas->Invalidate(BRect(50, 60, 59, 69));
    });
    EXPECT_EQ(canvas->draws, before + 1);
    EXPECT_EQ(canvas->lastUpdate, BRect(10, 10, 59, 69));

    // While updates are off nothing is painted; the area waits for them.
    Locked(w, [&] {
        w->DisableUpdates();
        canvas->Invalidate(BRect(0, 0, 4, 4));
    });
    EXPECT_EQ(canvas->draws, before + 1);
    Locked(w, [&] { w->EnableUpdates(); });
    EXPECT_EQ(canvas->draws, before + 2);
    EXPECT_EQ(canvas->lastUpdate, BRect(0, 0, 4, 4));
}

// Catches an update that repaints, and publishes, everything between two
// small changes far apart: the view between them is left alone, and what is
// on screen is still right everywhere.
TEST_F(ViewTest, FarApartInvalidationsLeaveTheViewBetweenThemAlone)
{
    // The three side by side on the window, and inside a view that covers
    // the window, as a window's background view holds its panels.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "inside a view" : "on the window");
        BWindow* w = NewWindow();
        Canvas* left = new Canvas(BRect(0, 0, 19, 99), [](BView* v) {
            v->SetHighColor(kRed);
            v->FillRect(v->Bounds());
        });
        Canvas* middle = new Canvas(BRect(20, 0, 79, 99), [](BView* v) {
            v->SetHighColor(kGreen);
            v->FillRect(v->Bounds());
        });
        Canvas* right = new Canvas(BRect(80, 0, 99, 99), [](BView* v) {
            v->SetHighColor(kBlue);
            v->FillRect(v->Bounds());
        });
        BView* holder
            = nested ? new BView(w->Bounds(), "holder", B_FOLLOW_NONE, B_WILL_DRAW) : nullptr;
        if (holder != nullptr) {
            w->AddChild(holder);
            holder->AddChild(left);
            holder->AddChild(middle);
            holder->AddChild(right);
        } else {
            w->AddChild(left);
            w->AddChild(middle);
            w->AddChild(right);
        }
        ShowAndWait(w);
        int middleDraws = middle->draws;
        int rightDraws = right->draws;

        Locked(w, [&] {
            left->Invalidate(BRect(0, 0, 9, 9));
            right->Invalidate(BRect(5, 90, 19, 99));
        });
        ASSERT_TRUE(headless::wait_idle());
        EXPECT_EQ(middle->draws, middleDraws);
        EXPECT_EQ(right->draws, rightDraws + 1);
        EXPECT_EQ(right->lastUpdate, BRect(5, 90, 19, 99));
        EXPECT_EQ(headless::pixel(w, 5, 5), kRed);
        EXPECT_EQ(headless::pixel(w, 50, 50), kGreen);
        EXPECT_EQ(headless::pixel(w, 90, 95), kBlue);
    }
}

// A transparent view colour means the view is not erased: what was drawn
// before shows through an update that draws nothing.
TEST_F(ViewTest, TransparentViewColourKeepsOldPixels)
{
    BWindow* w = NewWindow();
    bool paint = true;
    Canvas* canvas = new Canvas(w->Bounds(), [&](BView* v) {
        if (paint) {
            v->SetHighColor(kRed);
            v->FillRect(v->Bounds());
        }
    });
    canvas->SetViewColor(B_TRANSPARENT_COLOR);
    w->AddChild(canvas);
    ShowAndWait(w);
    paint = false;
    Locked(w, [&] { canvas->Invalidate(); });
    EXPECT_RGB(headless::pixel(w, 50, 50), kRed, 0);

    Locked(w, [&] {
        canvas->SetViewColor(kGreen);
        canvas->Invalidate();
    });
    EXPECT_RGB(headless::pixel(w, 50, 50), kGreen, 0);
}

// Drawing outside an update (a Draw called directly) is on screen after Sync.
TEST_F(ViewTest, SyncPublishesDirectDrawing)
{
    BWindow* w = NewWindow();
    Canvas* canvas = new Canvas(w->Bounds());
    w->AddChild(canvas);
    ShowAndWait(w);
    ASSERT_TRUE(w->Lock());
    canvas->SetHighColor(kBlue);
    canvas->FillRect(BRect(0, 0, 9, 9));
    canvas->Sync();
    EXPECT_RGB(headless::pixel(w, 5, 5), kBlue, 0);
    w->Unlock();
}

// A bitmap drawn into a rectangle is scaled to it; a source rectangle picks a
// part of the bitmap; StrokeRect draws only the outline.
TEST_F(ViewTest, ScaledBitmapsAndOutlines)
{
    BBitmap quad(BRect(0, 0, 1, 1), B_RGB32);
    uint32* p = static_cast<uint32*>(quad.Bits());
    p[0] = 0xFFFF0000u; // red
    p[1] = 0xFF00FF00u; // green
    p[2] = 0xFF0000FFu; // blue
    p[3] = 0xFFFFFFFFu; // white
    BWindow* w = NewWindow(BRect(0, 0, 39, 19));
    Canvas* canvas = new Canvas(w->Bounds(), [&](BView* v) {
        v->DrawBitmap(&quad, BRect(0, 0, 7, 7));
        v->DrawBitmap(&quad, BRect(1, 0, 1, 0), BRect(10, 0, 11, 1));
        v->SetHighColor(kRed);
        v->StrokeRect(BRect(20, 0, 29, 9));
    });
    canvas->SetViewColor(kBlack);
    w->AddChild(canvas);
    ShowAndWait(w);
    struct Probe {
        int32 x, y;
        rgb_color expected;
    } probes[] = {
        {0, 0, kRed},
        {3, 3, kRed},
        {4, 0, kGreen},
        {7, 3, kGreen},
        {0, 4, kBlue},
        {7, 7, kWhite},
        {8, 8, kBlack},
        {10, 0, kGreen},
        {11, 1, kGreen},
        {12, 0, kBlack},
        {20, 0, kRed},
        {29, 9, kRed},
        {20, 5, kRed},
        {25, 5, kBlack},
        {30, 5, kBlack},
    };
    for (const Probe& probe : probes)
        EXPECT_RGB(headless::pixel(w, probe.x, probe.y), probe.expected, 0)
            << " at " << probe.x << ", " << probe.y;
}

// A window drawn afresh: every view draws whole into a frame of its own, over
// a fresh window's grey even where a view is transparent, and the window's
// frame buffer, its pending updates and the screen stay as they were.
TEST_F(ViewTest, DrawingAfreshLeavesTheWindowAndTheScreenAlone)
{
    BWindow* w = NewWindow();
    rgb_color colour = kRed;
    bool afresh = false;
    Canvas* canvas = new Canvas(BRect(0, 0, 49, 99), [&](BView* v) {
        afresh = v->Window()->DrawingAfresh();
        v->SetHighColor(colour);
        v->FillRect(v->Bounds());
        v->Sync();
    });
    Canvas* clear = new Canvas(BRect(50, 0, 99, 99));
    clear->SetViewColor(B_TRANSPARENT_COLOR);
    w->AddChild(canvas);
    w->AddChild(clear);
    ShowAndWait(w);
    Locked(w, [&] {
        clear->SetHighColor(kBlue);
        clear->FillRect(clear->Bounds());
        clear->Sync();
    });
    const int32 presents = headless::presents(w);

    std::vector<uint32> fresh;
    Locked(w, [&] {
        colour = kGreen;
        w->DrawAfresh(&fresh);
        EXPECT_FALSE(w->DrawingAfresh());
        EXPECT_FALSE(w->NeedsUpdate());
    });
    EXPECT_TRUE(afresh);
    ASSERT_EQ(fresh.size(), size_t(100 * 100));
    EXPECT_EQ(fresh[size_t(50 * 100 + 10)] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(fresh[size_t(50 * 100 + 60)] & 0xFFFFFFu, 0xD8D8D8u) << "a fresh window's grey";
    EXPECT_EQ(headless::presents(w), presents);
    EXPECT_RGB(headless::pixel(w, 10, 50), kRed, 0);
    EXPECT_RGB(headless::pixel(w, 60, 50), kBlue, 0);
    EXPECT_EQ(w->FrameBuffer()[50 * 100 + 10] & 0xFFFFFFu, 0xFF0000u);
}
