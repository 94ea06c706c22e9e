// SPDX-License-Identifier: MIT
// The picture cache's hot path: every tile, item and creature on screen asks
// for its picture on every redraw.
#include "ui/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 2 x 2 24-bit BMP.
void write_picture(const fs::path& path)
{
    static const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
        2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 0, 0, 70, 80, 90, 100, 110, 120, 0, 0};
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

// Sixty pictures with names shaped like the game's, loaded into the cache
// from a scratch folder that is the working directory meanwhile.
class Cache {
public:
    Cache()
    {
        char tmpl[] = "/tmp/drekmor-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        old = fs::current_path();
        fs::current_path(dir);
        // The load lines would bury the benchmark's table.
        std::fflush(stdout);
        int saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        for (int i = 0; i < 60; i++) {
            std::string name = "gfx/picture_" + std::to_string(i) + (i % 2 ? ".shadow" : "");
            write_picture(dir / name);
            names.push_back(name);
            FindBitmap(name.c_str());
        }
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
    }
    ~Cache()
    {
        g_graphics->UnloadAll();
        fs::current_path(old);
        fs::remove_all(dir);
    }

    Graphics graphics;
    std::vector<std::string> names;
    fs::path dir;
    fs::path old;
};

Cache& cache()
{
    static Cache c;
    g_graphics = &c.graphics;
    return c;
}

void BM_FindBitmapHit(benchmark::State& state)
{
    Cache& c = cache();
    const char* name = c.names[37].c_str();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindBitmap(name));
    state.SetLabel(g_bitmaps.NumItems() == 60 ? "60 pictures" : "cache not filled");
}
BENCHMARK(BM_FindBitmapHit);

// The same through Graphics::Bitmap, which composes the name with a suffix.
void BM_GraphicsBitmapHit(benchmark::State& state)
{
    Cache& c = cache();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.graphics.Bitmap("gfx/picture_37", gfx_shadow));
}
BENCHMARK(BM_GraphicsBitmapHit);

} // namespace
