// SPDX-License-Identifier: MIT
// The picture set as the game asks for it: every name in every variant,
// decodable, at the size and with the transparency its use needs.
#include "stock_beasts/BeastsKinds.h"
#include "stock_goods/GoodsKinds.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
};

bool decode(const fs::path& path, Picture* out)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = int(image.width);
    out->height = int(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Mean brightness and warmth (red − blue) of a region, in 0..255.
struct Tone {
    double light = 0, warmth = 0;
};
Tone tone(const Picture& p, int x0, int y0, int x1, int y1)
{
    Tone t;
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++, n++) {
            const uint8_t* c = p.At(x, y);
            t.light += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            t.warmth += double(c[0]) - c[2];
        }
    t.light /= n;
    t.warmth /= n;
    return t;
}
Tone tone(const Picture& p)
{
    return tone(p, 0, 0, p.width - 1, p.height - 1);
}

const fs::path kBuild = DREKMOR_BUILD_DIR;

Picture load(const std::string& name)
{
    Picture p;
    EXPECT_TRUE(decode(kBuild / name, &p)) << name << " is missing or does not decode";
    return p;
}

const char* const kGround[] = {"gfx/rock_wall_compact", "gfx/rock_wall_front", "gfx/dirt_floor",
    "gfx/door_closed", "gfx/door_open", "gfx/stairs_up", "gfx/stairs_down"};
// The plug-ins' pictures, as their lists of kinds name them.
const auto& kCreatures = stock_beasts::kCreaturePictures;
const auto& kItems = stock_goods::kItemPictures;
// In the order of the direction numbers 0 … 7.
const char* const kFacings[]
    = {".up", ".up_right", ".right", ".down_right", ".down", ".down_left", ".left", ".up_left"};

enum class Use { opaque_tile, creature, floor_item, overlay, panel };
struct Expected {
    std::string name;
    int width, height;
    Use use;
};

// Every file the game can ask for, as the picture cache composes the names.
std::vector<Expected> every_picture()
{
    std::vector<Expected> all;
    for (const char* g : kGround) {
        all.push_back({g, 32, 32, Use::opaque_tile});
        all.push_back({std::string(g) + ".shadow", 32, 32, Use::opaque_tile});
    }
    all.push_back({"gfx/blackness", 32, 32, Use::opaque_tile});
    all.push_back({"gfx/blood_splash", 32, 32, Use::overlay});
    for (const char* c : kCreatures) {
        all.push_back({c, 32, 32, Use::creature});
        for (const char* f : kFacings)
            all.push_back({std::string(c) + f, 32, 32, Use::creature});
    }
    for (const char* i : kItems) {
        all.push_back({i, 32, 32, Use::floor_item});
        all.push_back({std::string(i) + ".inventory", 32, 32, Use::overlay});
    }
    all.push_back({"gfx/murkel layout", 800, 600, Use::panel});
    all.push_back({"gfx/player_background", 484, 159, Use::panel});
    all.push_back({"gfx/inventory_background", 409, 144, Use::panel});
    all.push_back({"gfx/information_background", 409, 144, Use::panel});
    all.push_back({"gfx/ground_background", 263, 159, Use::panel});
    return all;
}

int count_alpha(const Picture& p, int lo, int hi)
{
    int n = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            n += p.Alpha(x, y) >= lo && p.Alpha(x, y) <= hi;
    return n;
}

// The pictures exist only where the build draws them.
class PictureSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(PICTURE_GENERATOR).empty())
            GTEST_SKIP() << "the picture set is not drawn in this build";
    }
};

TEST_F(PictureSet, EveryNameAndVariantDecodesAtItsSizeWithItsAlpha)
{
    for (const Expected& e : every_picture()) {
        SCOPED_TRACE(e.name);
        Picture p;
        ASSERT_TRUE(decode(kBuild / e.name, &p)) << "missing or undecodable";
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        const int all = p.width * p.height;
        switch (e.use) {
        case Use::opaque_tile:
        case Use::panel:
            EXPECT_EQ(count_alpha(p, 255, 255), all) << "ground and panels are opaque";
            break;
        case Use::creature:
        case Use::floor_item: {
            // the ground shows round it: clear corners, a clear border, and
            // most of the square
            for (auto [x, y] : {std::pair {0, 0}, {31, 0}, {0, 31}, {31, 31}})
                EXPECT_EQ(p.Alpha(x, y), 0) << "corner " << x << "," << y;
            // (clear: the ground shows through, a soft shadow at most)
            auto clear = [&](int x, int y) { return p.Alpha(x, y) < 64; };
            int border = 0;
            for (int k = 0; k < 32; k++)
                border += clear(k, 0) + clear(k, 31) + clear(0, k) + clear(31, k);
            EXPECT_GT(border, 4 * 32 * 8 / 10);
            EXPECT_GT(count_alpha(p, 0, 63), all / 3);
            // the figure itself is solid, an item (glass too) at least in its outline
            if (e.use == Use::creature)
                EXPECT_GT(count_alpha(p, 250, 255), all / 12);
            else
                EXPECT_GT(count_alpha(p, 200, 255), 20);
            break;
        }
        case Use::overlay:
            EXPECT_GT(count_alpha(p, 0, 0), all / 10);
            EXPECT_GT(count_alpha(p, 200, 255), all / 16);
            break;
        }
    }
}

TEST_F(PictureSet, RememberedGroundIsDarkerAndCoolerThanLitGround)
{
    for (const char* g : kGround) {
        SCOPED_TRACE(g);
        Tone plain = tone(load(g)), shadow = tone(load(std::string(g) + ".shadow"));
        EXPECT_LT(shadow.light, plain.light * 0.6);
        EXPECT_LT(shadow.warmth, plain.warmth - 10) << "remembered ground turns cooler";
        EXPECT_LT(shadow.warmth, 0) << "and bluish, never mistaken for lit earth";
    }
}

// Catches one picture drawn for another: every ground and item picture is
// its own.
TEST_F(PictureSet, NoTwoNamesShareAPicture)
{
    std::vector<std::string> names;
    for (const char* g : kGround)
        names.push_back(g);
    for (const char* i : kItems) {
        names.push_back(i);
        names.push_back(std::string(i) + ".inventory");
    }
    std::vector<Picture> pictures;
    for (const std::string& n : names)
        pictures.push_back(load(n));
    for (size_t i = 0; i < names.size(); i++)
        for (size_t j = i + 1; j < names.size(); j++)
            EXPECT_NE(pictures[i].rgba, pictures[j].rgba) << names[i] << " and " << names[j];
}

TEST_F(PictureSet, BlacknessIsBlack)
{
    Picture p = load("gfx/blackness");
    EXPECT_EQ(tone(p).light, 0);
}

// A facing is the figure turned: the solid part of each facing is that of
// the facing two steps (90 degrees) before it, turned a quarter clockwise
// about the tile's centre. Catches facings swapped, mirrored or repeated.
TEST_F(PictureSet, EachFacingIsTheFigureTurnedThatWay)
{
    for (const char* c : kCreatures)
        for (int d = 0; d < 8; d++) {
            SCOPED_TRACE(std::string(c) + kFacings[d]);
            Picture from = load(std::string(c) + kFacings[d]);
            Picture to = load(std::string(c) + kFacings[(d + 2) % 8]);
            int both = 0, either = 0;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    // (x, y) turned a quarter clockwise about (16, 16)
                    bool a = from.Alpha(x, y) > 200, b = to.Alpha(31 - y, x) > 200;
                    both += a && b;
                    either += a || b;
                }
            ASSERT_GT(either, 0);
            EXPECT_GT(double(both) / either, 0.85);
        }
}

TEST_F(PictureSet, TheCreaturesAndTheirFacingsLookDifferent)
{
    std::vector<std::pair<std::string, Picture>> seen;
    for (const char* c : kCreatures)
        for (const char* f : kFacings)
            seen.push_back({std::string(c) + f, load(std::string(c) + f)});
    for (size_t i = 0; i < seen.size(); i++)
        for (size_t j = i + 1; j < seen.size(); j++)
            EXPECT_NE(seen[i].second.rgba, seen[j].second.rgba)
                << seen[i].first << " and " << seen[j].first;
    // the player stands out: the most saturated of the three
    auto saturation = [](const Picture& p) {
        double s = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const uint8_t* c = p.At(x, y);
                if (c[3] > 200)
                    s += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
            }
        return s;
    };
    double warrior = saturation(load(stock_beasts::picture_of::warrior));
    for (const char* c : kCreatures)
        if (c != std::string(stock_beasts::picture_of::warrior)) {
            EXPECT_GT(warrior, saturation(load(c))) << c;
        }
}

// A slot place is dark inside (the program draws its black square there) and
// set off by a rim just outside.
void expect_slot(const Picture& p, int x, int y, int w = 32, int h = 32)
{
    SCOPED_TRACE("slot at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_LT(tone(p, x, y, x + w - 1, y + h - 1).light, 20);
    double rim = std::max({tone(p, x - 4, y - 4, x + w + 3, y - 3).light,
        tone(p, x - 4, y + h + 2, x + w + 3, y + h + 3).light});
    EXPECT_GT(rim, 35);
}

TEST_F(PictureSet, PanelsMarkTheSlotsWhereTheyAre)
{
    Picture inventory = load("gfx/inventory_background");
    for (auto [x, y] : {std::pair {53, 10}, {53, 60}, {93, 45}, {15, 45}, {83, 100}, {25, 100}})
        expect_slot(inventory, x, y);
    for (int i = 0; i < 9; i++)
        expect_slot(inventory, 160 + 45 * (i % 3), 14 + 45 * (i / 3));
    Picture ground = load("gfx/ground_background");
    for (int k = 0; k < 9; k++)
        expect_slot(ground, 14 + 49 * (k % 3), 14 + 49 * (k / 3));
    Picture player = load("gfx/player_background");
    for (int top : {10, 70, 100})
        expect_slot(player, 10, top, 56, 21);
}

TEST_F(PictureSet, PlayerPanelLabelsItsTabs)
{
    Picture player = load("gfx/player_background");
    // light letters inside each tab area, and different ones on the two
    auto letters = [&](int x0, int x1) {
        int n = 0;
        for (int y = 2; y <= 12; y++)
            for (int x = x0 + 3; x <= x1 - 3; x++) {
                const uint8_t* c = player.At(x, y);
                n += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] > 150;
            }
        return n;
    };
    EXPECT_GT(letters(75, 164), 40);
    EXPECT_GT(letters(165, 244), 40);
    int differ = 0;
    for (int y = 0; y <= 14; y++)
        for (int x = 0; x < 80; x++)
            differ += player.At(75 + x, y)[1] != player.At(165 + x, y)[1];
    EXPECT_GT(differ, 100);
}

TEST_F(PictureSet, WindowFramesThePanelsAndLeavesTheirPlacesDark)
{
    Picture window = load("gfx/murkel layout");
    struct Frame {
        int l, t, r, b;
    };
    for (Frame f : {Frame {18, 17, 501, 405}, {18, 425, 501, 583}, {522, 17, 784, 175},
             {522, 192, 784, 405}, {522, 425, 784, 583}}) {
        SCOPED_TRACE(std::to_string(f.l) + "," + std::to_string(f.t));
        // the dungeon view leaves squares off the level unpainted: they must look dark
        EXPECT_LT(tone(window, f.l + 2, f.t + 20, f.r - 2, f.b - 2).light, 12);
        EXPECT_GT(tone(window, f.l - 6, f.t + 20, f.l - 3, f.b - 20).light, 50) << "a rim";
    }
}

// Runs the generator into a fresh folder and answers its exit status.
int generate(const fs::path& root)
{
    std::string command = std::string("'") + PICTURE_GENERATOR + "' '" + root.string() + "'";
    return std::system(command.c_str());
}

std::string bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Generator : public PictureSet {
protected:
    void SetUp() override
    {
        PictureSet::SetUp();
        if (IsSkipped())
            return;
        char pattern[] = "/tmp/drekmor-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(Generator, TwoRunsWriteIdenticalFiles)
{
    ASSERT_EQ(generate(dir_ / "a"), 0);
    ASSERT_EQ(generate(dir_ / "b"), 0);
    for (const Expected& e : every_picture()) {
        SCOPED_TRACE(e.name);
        std::string a = bytes(dir_ / "a" / e.name);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, bytes(dir_ / "b" / e.name));
        EXPECT_EQ(a, bytes(kBuild / e.name)) << "the build tree holds the same set";
    }
}

// Catches a drawer whose picture no plug-in's list names: the generator
// writes the listed pictures and nothing else.
TEST_F(Generator, WritesTheListedPicturesAndNoOthers)
{
    ASSERT_EQ(generate(dir_), 0);
    std::vector<std::string> written, expected;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_))
        if (e.is_regular_file())
            written.push_back(fs::relative(e.path(), dir_).string());
    for (const Expected& e : every_picture())
        expected.push_back(e.name);
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
}

TEST_F(Generator, AnUnwritableRootFailsWithoutPretending)
{
    fs::path blocker = dir_ / "file";
    std::ofstream(blocker) << "not a folder";
    EXPECT_NE(generate(blocker), 0);
}

} // namespace
