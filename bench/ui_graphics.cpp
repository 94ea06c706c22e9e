// SPDX-License-Identifier: MIT
// The picture cache's hot path: every tile, item and creature on screen asks
// for its picture on every redraw.
#include "ui/Graphics.h"

#include "platform/translation/PngWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 32 x 32 picture, as the game's tiles are; PNG, the one format the decoder
// reads.
bool write_picture(const fs::path& path)
{
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i * 37);
    fs::create_directories(path.parent_path());
    return kit::write_png(path.c_str(), pixels.data(), 32, 32, true);
}

// Sixty pictures with names shaped like the game's, loaded into the cache
// from a scratch folder that is the working directory meanwhile.
class Cache {
public:
    Cache()
    {
        char tmpl[] = "/tmp/drekmor-bench-XXXXXX";
        old = fs::current_path();
        if (mkdtemp(tmpl) == nullptr) {
            failed = "no scratch folder";
            return;
        }
        dir = tmpl;
        fs::current_path(dir);
        // The load lines would bury the benchmark's table.
        std::fflush(stdout);
        int saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        for (int i = 0; i < 60; i++) {
            std::string name = "gfx/picture_" + std::to_string(i) + (i % 2 ? ".shadow" : "");
            names.push_back(name);
            if ((!write_picture(dir / name) || FindBitmap(name.c_str()) == nullptr)
                && failed.empty())
                failed = "picture " + name + " did not load";
        }
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
    }
    ~Cache()
    {
        graphics.UnloadAll();
        fs::current_path(old);
        if (!dir.empty())
            fs::remove_all(dir);
    }

    Graphics graphics;
    std::vector<std::string> names;
    // Why the cache could not be filled; empty when it was.
    std::string failed;
    fs::path dir;
    fs::path old;
};

Cache& cache()
{
    static Cache c;
    g_graphics = &c.graphics;
    return c;
}

// A cache that is not filled would time misses: no figure then.
bool ready(benchmark::State& state, const Cache& c)
{
    if (c.failed.empty() && g_bitmaps.NumItems() == 60)
        return true;
    state.SkipWithError(
        c.failed.empty() ? "the cache does not hold the 60 pictures" : c.failed.c_str());
    return false;
}

void BM_FindBitmapHit(benchmark::State& state)
{
    Cache& c = cache();
    if (!ready(state, c))
        return;
    const char* name = c.names[37].c_str();
    for (auto _ : state)
        if (FindBitmap(name) == nullptr) {
            state.SkipWithError("a hit was missed");
            break;
        }
    state.SetLabel("60 pictures");
}
BENCHMARK(BM_FindBitmapHit);

// The same through Graphics::Bitmap, which composes the name with a suffix.
void BM_GraphicsBitmapHit(benchmark::State& state)
{
    Cache& c = cache();
    if (!ready(state, c))
        return;
    for (auto _ : state)
        if (c.graphics.Bitmap("gfx/picture_37", gfx_shadow) == nullptr) {
            state.SkipWithError("a hit was missed");
            break;
        }
}
BENCHMARK(BM_GraphicsBitmapHit);

// A name with no file, asked for again (a square whose picture is missing,
// on every redraw): the failure is remembered, not looked for again.
void BM_FindBitmapMiss(benchmark::State& state)
{
    Cache& c = cache();
    if (!ready(state, c))
        return;
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    FindBitmap("gfx/picture_missing");
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindBitmap("gfx/picture_missing"));
}
BENCHMARK(BM_FindBitmapMiss);

} // namespace
