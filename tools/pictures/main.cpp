// SPDX-License-Identifier: MIT
// Draws every picture the game shows and writes it as a PNG file without an
// extension under the given root: "gfx/…" and "add-ons/gfx/…", each name in
// every variant the game asks for.
//
//   picture_generator <output root>
#include "tools/pictures/Font.h"
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Pictures.h"
#include "tools/pictures/Png.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

using namespace pictures;

namespace {

// Turns picture names into files under one root. The writing methods answer false once a picture
// fails, with the reason already printed by Write, so main can chain them with && and print
// nothing more.
class Writer {
public:
    explicit Writer(std::filesystem::path root) : root_(std::move(root)) {}

    bool Write(const std::string& name, const Canvas& canvas)
    {
        // The name must be relative, since an absolute one would replace the root. Its slashes
        // become folders: "gfx/door_open" under "out" lands in out/gfx/door_open.
        std::filesystem::path path = root_ / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        // Test ec and not the call's result, which is also false when the folder already exists.
        if (ec) {
            fprintf(stderr, "picture_generator: %s: %s\n", path.parent_path().c_str(),
                ec.message().c_str());
            return false;
        }
        std::string error;
        if (!write_png(canvas, path.string(), &error)) {
            fprintf(stderr, "picture_generator: %s\n", error.c_str());
            return false;
        }
        // Counts finished files, not names: one Ground call adds two.
        count_++;
        return true;
    }

    // A ground tile in its lit and its remembered look.
    bool Ground(const std::string& name, Canvas canvas)
    {
        if (!Write(name, canvas))
            return false;
        // This changes the method's own copy in place, so the lit look has to be written before
        // it.
        canvas.Shadowed();
        return Write(name + ".shadow", canvas);
    }

    // Every picture of the plug-ins' kinds.
    bool Kinds()
    {
        return each_kind_picture(
            [this](const std::string& name, const Canvas& canvas) { return Write(name, canvas); });
    }

    int Count() const { return count_; }

private:
    std::filesystem::path root_;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output root>\n", argv[0]);
        return 2;
    }
    Writer out(argv[1]);
    // The first failure skips drawing and writing everything after it; files written before it
    // stay on disk.
    bool ok = out.Ground("gfx/rock_wall_compact", rock_wall_compact())
        && out.Ground("gfx/rock_wall_front", rock_wall_front())
        && out.Ground("gfx/dirt_floor", dirt_floor())
        && out.Ground("gfx/door_closed", door_closed()) && out.Ground("gfx/door_open", door_open())
        && out.Ground("gfx/stairs_up", stairs_up()) && out.Ground("gfx/stairs_down", stairs_down())
        && out.Write("gfx/blackness", blackness()) && out.Write("gfx/blood_splash", blood_splash())
        && out.Kinds() && out.Write("gfx/murkel layout", murkel_layout())
        && out.Write("gfx/player_background", player_background())
        && out.Write("gfx/inventory_background", inventory_background())
        && out.Write("gfx/information_background", information_background())
        && out.Write("gfx/ground_background", ground_background());
    if (!ok)
        return 1;
    // Asked only after the panels have drawn their labels. The pictures are already written by
    // then, so a missing letter fails the run through the exit status but leaves the files.
    if (missing_glyphs() > 0) {
        fprintf(stderr, "picture_generator: %d letters of the labels are not in the font\n",
            missing_glyphs());
        return 1;
    }
    return 0;
}
