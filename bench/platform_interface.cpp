// SPDX-License-Identifier: MIT
// Hot paths of the kit's drawing: pictures blended into a window, a line of
// text, and a whole frame put on screen.
#include "platform/display/Display.h"
#include "platform/display/Headless.h"
#include "platform/display/ScaledCopy.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Font.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A headless window that is never run: the benchmark thread draws into it
// directly, holding its lock as a window thread would.
struct Scene {
    BWindow* window;
    BView* view;

    explicit Scene(BRect frame)
    {
        headless::start();
        window = new BWindow(frame, "bench", B_TITLED_WINDOW, 0);
        view = new BView(window->Bounds(), "view", B_FOLLOW_NONE, B_WILL_DRAW);
        window->AddChild(view);
        window->Lock();
    }
    ~Scene() { window->Quit(); }
};

void BM_DrawBitmapAlpha(benchmark::State& state)
{
    Scene scene(BRect(0, 0, 99, 99));
    BBitmap picture(BRect(0, 0, 31, 31), B_RGBA32);
    uint8* p = static_cast<uint8*>(picture.Bits());
    // A creature-like picture: opaque body, soft edge, transparent corners.
    for (int32 y = 0; y < 32; y++) {
        for (int32 x = 0; x < 32; x++) {
            uint8* px = p + y * picture.BytesPerRow() + x * 4;
            int32 d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            px[0] = uint8(x * 8);
            px[1] = uint8(y * 8);
            px[2] = 200;
            px[3] = d < 140 ? 255 : d < 220 ? uint8(255 - (d - 140) * 3) : 0;
        }
    }
    scene.view->SetDrawingMode(B_OP_ALPHA);
    scene.view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    scene.view->SetHighColor(0, 0, 0, 255);
    for (auto _ : state)
        scene.view->DrawBitmapAsync(&picture, BPoint(20, 20));
}
BENCHMARK(BM_DrawBitmapAlpha);

void BM_DrawString(benchmark::State& state)
{
    Scene scene(BRect(0, 0, 399, 49));
    scene.view->SetFont(be_plain_font);
    scene.view->SetHighColor(255, 255, 255);
    const char* line = "The orc suffers 7 dmg. The door opens.."; // 40 characters
    scene.view->DrawString(line, BPoint(3, 20)); // glyphs cached from here on
    for (auto _ : state)
        scene.view->DrawString(line, BPoint(3, 20));
}
BENCHMARK(BM_DrawString);

// A full 800 × 600 frame into the SDL texture and on screen (SDL's dummy
// driver when there is no display). Without SDL video there is no figure:
// the headless copy it once timed instead is another thing.
void BM_PresentFrame(benchmark::State& state)
{
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::vector<uint32> frame(800 * 600);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = 0xFF000000u | uint32(i * 2654435761u >> 8);
    std::string why;
    std::unique_ptr<kit::FramePresenter> presenter = kit::FramePresenter::Create(800, 600, &why);
    if (presenter) {
        state.SetLabel("SDL");
        for (auto _ : state)
            presenter->Present(frame.data(), BRect(0, 0, 799, 599));
        return;
    }
    state.SkipWithError(("SDL cannot present: " + why).c_str());
}
BENCHMARK(BM_PresentFrame);

// A turn's change, the dungeon view (484 × 389 at 18, 17 of the 800 × 600
// frame), scaled into a full-screen window's pixels at factor/100: 1×, the
// sharp 1.8× of 1920 × 1080 and the whole 2×. Our copy only, no display.
void BM_ScaledCopy(benchmark::State& state)
{
    std::vector<uint32> frame(800 * 600);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = 0xFF000000u | uint32(i * 2654435761u >> 8);
    kit::FramePlacement at = kit::place_at(800, 600, double(state.range(0)) / 100);
    std::vector<uint32> screen(size_t(at.width) * size_t(at.height));
    BRect view(18, 17, 501, 405);
    for (auto _ : state) {
        kit::copy_scaled(frame.data(), view, at, screen.data(), at.width * 4, at.width, at.height);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_ScaledCopy)->ArgName("factor%")->Arg(100)->Arg(180)->Arg(200);

// The same change through the window-surface path, at factor/100: copied,
// scaled and sent to the X server (SDL's dummy driver when there is no
// display).
void BM_PresentScaled(benchmark::State& state)
{
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::vector<uint32> frame(800 * 600);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = 0xFF000000u | uint32(i * 2654435761u >> 8);
    std::string why;
    std::unique_ptr<kit::FramePresenter> presenter
        = kit::FramePresenter::Create(800, 600, &why, double(state.range(0)) / 100);
    if (!presenter) {
        state.SkipWithError(("SDL cannot present: " + why).c_str());
        return;
    }
    state.SetLabel("SDL");
    for (auto _ : state)
        presenter->Present(frame.data(), BRect(18, 17, 501, 405));
}
BENCHMARK(BM_PresentScaled)->ArgName("factor%")->Arg(100)->Arg(180)->Arg(200);

} // namespace
