// SPDX-License-Identifier: MIT
// Draws the pictures of the kinds linked into it, for a plug-in that ships
// its pictures as files: each one under the given folder by its name less the
// leading "add-ons/" ("add-ons/gfx/torch/torch" lands in FOLDER/gfx/torch/torch).
//
//   draw_kinds <plug-in folder>
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Png.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <plug-in folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = pictures::each_kind_picture([&](const std::string& name, const pictures::Canvas& c) {
        const std::string prefix = "add-ons/";
        std::filesystem::path path
            = root / (name.starts_with(prefix) ? name.substr(prefix.size()) : name);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::string error;
        if (ec || !pictures::write_png(c, path.string(), &error)) {
            fprintf(stderr, "draw_kinds: %s: %s\n", path.c_str(),
                ec ? ec.message().c_str() : error.c_str());
            return false;
        }
        return true;
    });
    return ok ? 0 : 1;
}
