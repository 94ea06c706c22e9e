// SPDX-License-Identifier: MIT
// The SDL back end's input, on SDL's dummy video driver: SDL events are made
// by hand and the messages the window gets are checked. (Its own program: the
// display is chosen once per process.)
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/display/ScaledCopy.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

class InputWindow : public BWindow {
public:
    InputWindow() : BWindow(BRect(10, 10, 109, 109), "input", B_TITLED_WINDOW, 0) {}

    void DispatchMessage(BMessage* message, BHandler* target) override
    {
        std::string line;
        switch (message->what) {
        case B_KEY_DOWN:
        case B_UNMAPPED_KEY_DOWN:
            line = std::string(message->what == B_KEY_DOWN ? "down" : "unmapped")
                + " key=" + std::to_string(message->GetInt32("key", -1))
                + " bytes=" + message->GetString("bytes", "")
                + " mods=" + std::to_string(message->GetInt32("modifiers", 0) & 0xff);
            break;
        case B_MOUSE_DOWN: {
            BPoint where;
            message->FindPoint("where", &where);
            line = "mouse " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y))
                + " buttons=" + std::to_string(message->GetInt32("buttons", 0));
            break;
        }
        case B_QUIT_REQUESTED:
            line = "close box";
            break;
        default:
            break;
        }
        if (!line.empty()) {
            std::lock_guard<std::mutex> lock(fLock);
            fLines.push_back(line);
        }
        if (message->what != B_QUIT_REQUESTED)
            BWindow::DispatchMessage(message, target);
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fLines;
    }

private:
    std::mutex fLock;
    std::vector<std::string> fLines;
};

void push_key(Uint32 window, SDL_Scancode code, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_text(Uint32 window, const char* text)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

} // namespace

TEST(SdlInputTest, EventsBecomeTheKitsMessages)
{
    unsetenv("DREKMOR_HEADLESS");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    BApplication app("application/x-vnd.drekmor-sdl-test");
    ASSERT_FALSE(kit::display()->IsHeadless());

    InputWindow* window = new InputWindow();
    window->Show();
    SDL_Window* sdl = nullptr;
    for (int i = 0; i < 200 && !sdl; i++) {
        kit::display()->Pump(5000);
        for (Uint32 id = 1; id < 16 && !sdl; id++)
            sdl = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w % 100, 0); // a whole multiple of the content size
    Uint32 id = SDL_GetWindowID(sdl);

    push_key(id, SDL_SCANCODE_A, 'a', 0);
    push_text(id, "a"); // the text SDL sends after the press
    push_key(id, SDL_SCANCODE_R, 'r', KMOD_LCTRL | KMOD_LSHIFT); // no text with Ctrl
    push_key(id, SDL_SCANCODE_KP_8, SDLK_KP_8, 0); // Num Lock off: a cursor key
    push_key(id, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM);
    push_text(id, "8");
    push_key(id, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    push_text(id, "\xC3\xA9"); // text of its own, from an input method
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 12;
    SDL_PushEvent(&e);
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);

    kit::display()->Pump(0);
    ASSERT_TRUE(be_wait_all_idle(5000000));
    std::vector<std::string> expected = {
        "down key=60 bytes=a mods=0",
        "down key=42 bytes=R mods=3",
        "down key=56 bytes=\x1e mods=0",
        "down key=56 bytes=8 mods=32",
        "unmapped key=75 bytes= mods=1",
        "down key=0 bytes=\xC3\xA9 mods=1",
        "mouse 10,12 buttons=2",
        "close box",
    };
    EXPECT_EQ(window->Lines(), expected);
}

namespace {

// Pumps until the window has an SDL window; its SDL id, 0 when none came.
Uint32 sdl_id_of(kit::DisplayWindow* record)
{
    for (int i = 0; i < 200; i++) {
        kit::display()->Pump(5000);
        std::lock_guard<std::mutex> lock(kit::display()->RegistryLock());
        for (Uint32 id = 1; id < 32; id++) {
            SDL_Window* sdl = SDL_GetWindowFromID(id);
            if (!sdl)
                continue;
            int x = 0, y = 0;
            SDL_GetWindowPosition(sdl, &x, &y);
            BRect frame = record->Frame();
            if (x == int(frame.left) && y == int(frame.top)
                && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN))
                return id;
        }
    }
    return 0;
}

Uint32 sdl_id_of(BWindow* window)
{
    return sdl_id_of(window->DisplayPeer());
}

} // namespace

// Catches keys going to a hidden window, or nowhere, when SDL knows no focus
// (no window manager): they go to the window the kit gave the keyboard.
TEST(SdlInputTest, KeysGoToTheWindowThatHasTheKeyboard)
{
    unsetenv("DREKMOR_HEADLESS");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    BApplication app("application/x-vnd.drekmor-sdl-test");
    ASSERT_FALSE(kit::display()->IsHeadless());

    InputWindow* main = new InputWindow();
    main->Show();
    ASSERT_NE(sdl_id_of(main), 0u);
    InputWindow* panel = new InputWindow();
    panel->MoveTo(300, 40);
    panel->Show();
    Uint32 panelId = sdl_id_of(panel);
    ASSERT_NE(panelId, 0u);

    push_key(0, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0); // the window shown last has it
    kit::display()->Pump(0);
    main->Activate();
    kit::display()->Pump(5000);
    push_key(0, SDL_SCANCODE_F2, SDLK_F2, 0);
    kit::display()->Pump(0);
    panel->Activate();
    kit::display()->Pump(5000);
    ASSERT_TRUE(panel->Lock());
    panel->Hide(); // as a closing panel does: the keyboard goes back
    panel->Unlock();
    kit::display()->Pump(5000);
    // A hidden window leaves the screen, not just the kit's list.
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GetWindowFromID(panelId)) & SDL_WINDOW_SHOWN, 0u);
    push_key(panelId, SDL_SCANCODE_F3, SDLK_F3, 0); // SDL still names the hidden one
    kit::display()->Pump(0);
    ASSERT_TRUE(be_wait_all_idle(5000000));

    EXPECT_EQ(panel->Lines(), (std::vector<std::string> {"down key=1 bytes=\x1b mods=0"}));
    EXPECT_EQ(main->Lines(),
        (std::vector<std::string> {
            "down key=3 bytes=\x10 mods=0", "down key=4 bytes=\x10 mods=0"}));
}

namespace {

// A pattern no two neighbours share, so a pixel off by one shows.
// The SDL back end on the dummy driver, presenting through the window surface.
void dummy_surface_video()
{
    unsetenv("DREKMOR_HEADLESS");
    unsetenv("DREKMOR_RENDERER");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

uint32 test_pattern(int32 x, int32 y, uint32 salt)
{
    return 0xFF000000u | ((uint32(x) * 2654435761u ^ uint32(y) * 40503u ^ salt) & 0xFFFFFFu);
}

} // namespace

// Catches a present that scales, shifts or misses pixels of the frame: the
// SDL window's surface holds exactly the frame at every whole factor, the
// sharp copy of it at others, and a later change of a part leaves the rest as
// it was.
TEST(SdlInputTest, TheWindowSurfaceHoldsTheFrameAtEveryFactor)
{
    dummy_surface_video();
    BApplication app("application/x-vnd.drekmor-sdl-test");
    ASSERT_FALSE(kit::display()->IsHeadless());
    const int32 w = 60, h = 40;
    for (double factor : {1.0, 2.0, 3.0, 4.0, 1.5, 1.8}) {
        SCOPED_TRACE(factor);
        kit::FramePlacement at = kit::place_at(w, h, factor);
        BWindow* window
            = new BWindow(BRect(10, 10, 10 + w - 1, 10 + h - 1), "present", B_TITLED_WINDOW, 0);
        window->SetOpeningSize(at.width, at.height);
        window->Show();
        Uint32 id = sdl_id_of(window);
        ASSERT_NE(id, 0u);
        std::vector<uint32> frame(size_t(w * h));
        for (int32 y = 0; y < h; y++)
            for (int32 x = 0; x < w; x++)
                frame[size_t(y * w + x)] = test_pattern(x, y, 0);
        // A part changes afterwards: only it is sent again.
        BRect part(7, 5, 30, 22);
        window->DisplayPeer()->Publish(frame.data(), w, h, BRect(0, 0, w - 1, h - 1));
        kit::display()->Pump(0);
        for (int32 y = int32(part.top); y <= int32(part.bottom); y++)
            for (int32 x = int32(part.left); x <= int32(part.right); x++)
                frame[size_t(y * w + x)] = test_pattern(x, y, 0x5a5a5a);
        window->DisplayPeer()->Publish(frame.data(), w, h, part);
        kit::display()->Pump(0);

        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, at.width);
        ASSERT_EQ(surface->h, at.height);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        // Whole factors: each frame pixel a block. Others: the sharp copy of
        // the final frame, made at once.
        std::vector<uint32> sharp(size_t(at.width * at.height));
        kit::copy_scaled(frame.data(), BRect(0, 0, w - 1, h - 1), at, sharp.data(), at.width * 4,
            at.width, at.height);
        int32 f = at.WholeFactor();
        int32 wrong = 0;
        for (int32 y = 0; y < surface->h; y++) {
            const uint32* row = reinterpret_cast<const uint32*>(
                static_cast<const uint8*>(surface->pixels) + y * surface->pitch);
            for (int32 x = 0; x < surface->w; x++) {
                uint32 want
                    = (f ? frame[size_t((y / f) * w + x / f)] : sharp[size_t(y * at.width + x)])
                    & 0xFFFFFFu;
                if ((row[x] & 0xFFFFFFu) != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        window->PostMessage(B_QUIT_REQUESTED);
        ASSERT_TRUE(be_wait_all_idle(5000000));
        kit::display()->Pump(0);
    }
}

namespace {

// The window's picture on screen, read back: from its surface, or from its
// renderer (SDL's software one on the dummy driver).
bool screen_is(Uint32 id, const std::vector<uint32>& want, int32 w, int32 h)
{
    kit::display()->Pump(0);
    SDL_Window* window = SDL_GetWindowFromID(id);
    std::vector<uint32> got(size_t(w * h));
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), w * 4)
            != 0)
            return false;
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || surface->w != w || surface->h != h)
            return false;
        for (int32 y = 0; y < h; y++)
            memcpy(got.data() + size_t(y * w),
                static_cast<const uint8*>(surface->pixels) + y * surface->pitch, size_t(w) * 4);
    }
    for (size_t i = 0; i < got.size(); i++)
        if ((got[i] & 0xFFFFFFu) != (want[i] & 0xFFFFFFu))
            return false;
    return true;
}

// Catches a frame read in the window's buffer while the window draws over it:
// what was published and not yet shown reaches the screen as published, and
// what the window draws next comes with its next publish.
void check_frame_drawn_over_before_shown()
{
    BApplication app("application/x-vnd.drekmor-sdl-test");
    ASSERT_TRUE(kit::display()->SharesFrames());
    const int32 w = 40, h = 30;
    // A record without a window thread, so the test alone draws.
    kit::DisplayWindow record(nullptr, BRect(20, 20, 20 + w - 1, 20 + h - 1), "shared");
    ASSERT_TRUE(record.SharesFrame());
    std::vector<uint32> buffer(size_t(w * h));
    auto paint = [&](BRect area, uint32 salt) {
        for (int32 y = int32(area.top); y <= int32(area.bottom); y++)
            for (int32 x = int32(area.left); x <= int32(area.right); x++)
                buffer[size_t(y * w + x)] = test_pattern(x, y, salt);
    };
    const BRect all(0, 0, w - 1, h - 1), part(5, 4, 20, 15);
    paint(all, 0);
    record.Publish(buffer.data(), w, h, all);
    record.SetShown(true);
    Uint32 id = sdl_id_of(&record);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(screen_is(id, buffer, w, h));

    // Two parts far apart are published; then the window draws over them
    // and over what lies between.
    const BRect corner(30, 20, 38, 28), between(10, 8, 34, 24);
    paint(part, 0x111111);
    paint(corner, 0x333333);
    record.Publish(buffer.data(), w, h, std::vector<BRect> {part, corner});
    const std::vector<uint32> published = buffer;
    record.BeginDrawing();
    paint(between, 0x222222); // drawn, not published
    EXPECT_TRUE(screen_is(id, published, w, h));
    record.Publish(buffer.data(), w, h, between);
    EXPECT_TRUE(screen_is(id, buffer, w, h));
    record.SetShown(false);
    kit::display()->Pump(0);
}

} // namespace

TEST(SdlInputTest, AFrameDrawnOverBeforeItIsShownReachesTheSurfaceAsPublished)
{
    dummy_surface_video();
    unsetenv("DREKMOR_SCALE");
    check_frame_drawn_over_before_shown();
}

TEST(SdlInputTest, AFrameDrawnOverBeforeItIsShownReachesTheRendererAsPublished)
{
    dummy_surface_video();
    unsetenv("DREKMOR_SCALE");
    setenv("DREKMOR_RENDERER", "accelerated", 1);
    check_frame_drawn_over_before_shown();
    unsetenv("DREKMOR_RENDERER");
}
