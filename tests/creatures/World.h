// SPDX-License-Identifier: MIT
// A small world for the creature and dungeon tests: the shipped plug-ins
// loaded from the build tree, the two game-wide sets, one open level made by
// hand (every square lit, so no line is held back), and a looper that collects
// the message-log lines game_message sends.
#pragma once

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/storage/File.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct Line {
    std::string text;
    int32 mode;
    rgb_color color;
};

class LineCollector : public BLooper {
public:
    LineCollector() : BLooper("line collector") {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what != MSG_GAME_TEXT && message->what != MSG_ANIMATION) {
            BLooper::MessageReceived(message);
            return;
        }
        Line line {"", 0, std_txt};
        const char* text = nullptr;
        if (message->what == MSG_ANIMATION) {
            message->FindString("bitmap", &text);
            line.text = std::string("animation ") + (text ? text : "");
        } else {
            message->FindString("msg", &text);
            line.text = text ? text : "";
            message->FindInt32("mode", &line.mode);
            const void* data = nullptr;
            ssize_t size = 0;
            if (message->FindData("color", RAW_TYPE_CODE, &data, &size) == B_OK && size == 4)
                memcpy(&line.color, data, 4);
        }
        std::lock_guard<std::mutex> hold(mutex);
        lines.push_back(line);
    }

    std::vector<Line> Take()
    {
        WaitForIdle();
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<Line> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const Line& line : Take())
            texts.push_back(line.text);
        return texts;
    }

private:
    std::mutex mutex;
    std::vector<Line> lines;
};

// The first seed from which random() % n gives want for each (n, want) in
// turn; a want of -1 takes any roll.
inline unsigned seed_giving(std::initializer_list<std::pair<long, long>> rolls, unsigned from = 1)
{
    for (unsigned seed = from;; seed++) {
        srandom(seed);
        bool ok = true;
        for (auto [n, want] : rolls) {
            long roll = random() % n;
            if (want >= 0 && roll != want) {
                ok = false;
                break;
            }
        }
        if (ok) {
            srandom(seed);
            return seed;
        }
    }
}

// A room of open floor with a rock border, lit everywhere.
inline void carve_open_level(Dungeon& level, int width, int height, int number)
{
    delete[] level.tiles;
    level.info.width = width;
    level.info.height = height;
    level.info.level = number;
    level.tiles = new Tile[width * height];
    for (int y = 1; y < height - 1; y++)
        for (int x = 1; x < width - 1; x++)
            level.tiles[x + y * width].flags = tile_room;
    for (int i = 0; i < width * height; i++) {
        level.tiles[i].flags |= tile_lit;
        strcpy(level.tiles[i].picture, "gfx/dirt_floor");
    }
}

class World : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        creatureInfos = new CreatureInfoSet();
        objectInfos = new ObjectInfoSet();
        testing::internal::CaptureStdout();
        objectInfos->LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        creatureInfos->LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        testing::internal::GetCapturedStdout();
        collector = new LineCollector();
        collector->Run();
        game_messenger = BMessenger(collector);
    }

    static void TearDownTestSuite()
    {
        game_messenger = BMessenger();
        collector->Lock();
        collector->Quit();
        collector = nullptr;
        delete creatureInfos;
        delete objectInfos;
        creatureInfos = nullptr;
        objectInfos = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(creatureInfos->FindCreature("orc_basic"), nullptr)
            << "the shipped plug-ins are not in " DREKMOR_BUILD_DIR "/add-ons";
        ASSERT_NE(objectInfos->FindObject("bloody_mess"), nullptr);
        objects = new ObjectSet();
        creatures = new CreatureSet();
        level.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
        carve_open_level(level, 12, 12, 1);
        current_dungeon = &level;
        collector->Take();
    }

    void TearDown() override
    {
        current_dungeon = nullptr;
        testing::internal::CaptureStdout();
        delete objects;
        delete creatures;
        testing::internal::GetCapturedStdout();
        collector->Take();
    }

    // A creature of a shipped kind, standing on (x, y) of the level.
    Creature* Place(const char* kind, int x, int y, uint32 id = 0)
    {
        Creature* creature = creatureInfos->FindCreature(kind)->Create();
        creature->pos = Pos(x, y, level.Level());
        if (id != 0) {
            creature->id = id;
            creatures->Add(creature, false);
        } else {
            creatures->Add(creature, true);
        }
        level.TileAt(creature->pos)->creature = creature->id;
        return creature;
    }

    // An object of a shipped kind in the object set, lying nowhere.
    Object* Make(const char* kind) { return level.CreateObject(kind); }

    static CreatureInfoSet* creatureInfos;
    static ObjectInfoSet* objectInfos;
    static LineCollector* collector;
    ObjectSet* objects = nullptr;
    CreatureSet* creatures = nullptr;
    Dungeon level;
};

inline CreatureInfoSet* World::creatureInfos = nullptr;
inline ObjectInfoSet* World::objectInfos = nullptr;
inline LineCollector* World::collector = nullptr;

// A scratch file for records, removed again at the end.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
    {
        // Tests run as parallel processes: each gets files of its own.
        path = std::string(DREKMOR_BUILD_DIR) + "/test-scratch-" + std::to_string(getpid()) + "-"
            + name;
        file.SetTo(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    }
    ~ScratchFile()
    {
        file.Unset();
        remove(path.c_str());
    }
    off_t Size()
    {
        off_t size = -1;
        file.GetSize(&size);
        return size;
    }
    void Rewind() { file.Seek(0, SEEK_SET); }
    // Keeps the first bytes only: a record cut short.
    void Cut(off_t size) { file.SetSize(size); }

    std::string path;
    BFile file;
};
