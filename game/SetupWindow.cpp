// SPDX-License-Identifier: MIT
// The new-game dialog and the order in which a game begins and ends.
#include "game/SetupWindow.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "game/ContinueFile.h"
#include "game/DkSettings.h"
#include "game/Game.h"
#include "game/LoadFailure.h"
#include "game/MainWindow.h"
#include "game/MainWindowSave.h"
#include "game/Morgue.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TextControl.h"
#include "platform/kernel/OS.h"
#include "platform/storage/Entry.h"
#include "ui/Graphics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// The dialog's last choices, in the project's own settings file.
constexpr const char* kNameKey = "new_game_name";
constexpr const char* kLevelsKey = "new_game_levels";
constexpr const char* kClassKey = "new_game_class";
constexpr const char* kDungeonKey = "new_game_dungeon";

// A remembered level count, or 0 when it is none of the menu's.
int32 levels_from(const std::string& text)
{
    if (text.empty() || text.size() > 2)
        return 0;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= 1 && value <= 19 ? int32(value) : 0;
}

// The longest start of `text` that is whole UTF-8 characters, so a file
// edited by hand cannot put half a character into the name field.
std::string whole_characters(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = (unsigned char)text[i];
        const size_t length = c < 0x80 ? 1
            : (c >> 5) == 0x6          ? 2
            : (c >> 4) == 0xE          ? 3
            : (c >> 3) == 0x1E         ? 4
                                       : 0;
        if (length == 0 || i + length > text.size())
            break;
        bool whole = true;
        for (size_t k = 1; k < length; k++)
            whole = whole && ((unsigned char)text[i + k] & 0xC0) == 0x80;
        if (!whole)
            break;
        i += length;
    }
    return text.substr(0, i);
}

} // namespace

SetupWindow::SetupWindow(BRect frame)
    : BWindow(frame, "Setup Drekmor", B_TITLED_WINDOW, 0), levels_field(nullptr),
      class_field(nullptr), dungeon_field(nullptr), name_field(nullptr), generate_button(nullptr),
      continue_button(nullptr), main_window(nullptr), main_thread(-1), num_levels(1),
      creature_infos(new CreatureInfoSet), object_infos(new ObjectInfoSet), graphics(new Graphics)
{
    main_window = new MainWindow(BRect(50, 50, 849, 649));
    main_thread = main_window->Thread();
    main_messenger = BMessenger(main_window);

    generate_button
        = new BButton(BRect(10, 10, 100, 40), "", "Generate", new BMessage(MSG_GENERATE));
    AddChild(generate_button);
    SetDefaultButton(generate_button);
    // Beside "Generate", in the room the dialog has there.
    continue_button = new BButton(
        BRect(110, 10, 200, 40), "continue", "Continue", new BMessage(MSG_CONTINUE_GAME));
    continue_button->SetEnabled(continue_file_usable());
    AddChild(continue_button);

    BMenu* levelMenu = new BMenu("1", B_ITEMS_IN_COLUMN);
    for (int32 i = 1; i <= 19; i++) {
        char label[8];
        snprintf(label, sizeof(label), "%d", (int)i);
        BMessage* choice = new BMessage(MSG_SET_LEVELS);
        choice->AddInt32("levels", i);
        levelMenu->AddItem(new BMenuItem(label, choice));
    }
    levelMenu->SetRadioMode(true);
    levelMenu->SetLabelFromMarked(true);
    levels_field = new BMenuField(BRect(0, 50, 200, 80), "num_lev", "Number of levels", levelMenu);
    AddChild(levels_field);

    num_levels = 1;
    g_graphics = graphics;

    object_infos->LoadAddons();
    creature_infos->LoadAddons();

    BMenu* dungeonMenu = new BMenu("", B_ITEMS_IN_COLUMN);
    for (dungeon_kind kind : {dungeon_kind::classic, dungeon_kind::extended}) {
        BMessage* choice = new BMessage(MSG_SET_DUNGEON);
        choice->AddInt32("dungeon", kind == dungeon_kind::extended ? 1 : 0);
        dungeonMenu->AddItem(new BMenuItem(dungeon_label(kind), choice));
    }
    dungeonMenu->SetRadioMode(true);
    dungeonMenu->SetLabelFromMarked(true);
    dungeonMenu->ItemAt(0)->SetMarked(true);
    // Between the levels and the class, which it decides.
    dungeon_field = new BMenuField(BRect(0, 82, 200, 104), "dungeon", "Dungeon", dungeonMenu);
    AddChild(dungeon_field);

    BMenu* classMenu = new BMenu("", B_ITEMS_IN_COLUMN);
    classMenu->SetRadioMode(true);
    classMenu->SetLabelFromMarked(true);
    class_field
        = new BMenuField(BRect(0, 110, 200, 130), "player_class", "Player class", classMenu);
    AddChild(class_field);
    FillClasses();

    name_field = new BTextControl(BRect(0, 140, 200, 165), "", "Player name", "Player", nullptr);
    AddChild(name_field);

    BMenu* names = new BMenu("", B_ITEMS_IN_COLUMN);
    for (const char* name : {"Player", "Bram", "Ysolde", "Corwin", "Maren", "Tamsin"}) {
        BMessage* pick = new BMessage(MSG_PICK_NAME);
        pick->AddString("name", name);
        names->AddItem(new BMenuItem(name, pick));
    }
    name_choice = new BMenuField(BRect(0, 172, 200, 197), "name_choice", "Or pick a name", names);
    AddChild(name_choice);

    ApplyRemembered();
    // Enter takes the player back into the game left off, when there is one.
    if (continue_button->IsEnabled())
        SetDefaultButton(continue_button);
}

void SetupWindow::ApplyRemembered()
{
    const std::map<std::string, std::string> remembered = DkTextSettings().Values();
    auto value = [&](const char* key, std::string* text) {
        auto it = remembered.find(key);
        if (it == remembered.end())
            return false;
        *text = it->second;
        return true;
    };
    std::string text;

    const int32 levels = value(kLevelsKey, &text) ? levels_from(text) : 0;
    ChooseLevels(levels != 0 ? levels : 1);

    // Classic the first time; an Extended no longer installed is Classic.
    dungeon_kind kind = dungeon_kind::classic;
    if (value(kDungeonKey, &text))
        dungeon_from_word(text, &kind);
    ChooseDungeon(kind, false);

    // A class no plug-in offers any more falls back to the first one offered.
    BMenu* classes = class_field->Menu();
    BMenuItem* chosen = value(kClassKey, &text) ? classes->FindItem(text.c_str()) : nullptr;
    if (chosen == nullptr)
        chosen = classes->ItemAt(0);
    if (chosen != nullptr) {
        chosen->SetMarked(true);
        player_class = chosen->Label();
    } else {
        player_class = "";
    }

    name_field->SetText(value(kNameKey, &text) ? whole_characters(text).c_str() : "Player");
}

bool SetupWindow::ChooseDungeon(dungeon_kind kind, bool tell)
{
    bool chosen = true;
    if (kind != dungeon_in_use(creature_infos) || kind != dungeon) {
        chosen = use_dungeon(kind, creature_infos, object_infos) || kind == dungeon_kind::classic;
        if (!chosen) {
            use_dungeon(dungeon_kind::classic, creature_infos, object_infos);
            const std::string text
                = "The Extended dungeon is not installed: there is no plug-in in "
                + extended_addon_folder() + ".";
            fprintf(stderr, "Drekmor: %s\n", text.c_str());
            if (tell) {
                BAlert* alert = new BAlert(
                    "", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
                alert->Go();
            }
        }
        dungeon = chosen ? kind : dungeon_kind::classic;
        FillClasses();
    }
    if (BMenuItem* item = dungeon_field->Menu()->ItemAt(dungeon == dungeon_kind::extended ? 1 : 0))
        item->SetMarked(true);
    return chosen;
}

void SetupWindow::FillClasses()
{
    BMenu* classes = class_field->Menu();
    while (BMenuItem* item = classes->RemoveItem(int32(0)))
        delete item;
    for (int32 i = 0; i < creature_infos->NumCreatures(); i++) {
        CreatureInfo* info = creature_infos->CreatureAt(i);
        // A nameless kind could never be found again by its name.
        if (info == nullptr || info->name == nullptr || !(info->flags & CREATURE_PLAYER_CLASS))
            continue;
        BMessage* choice = new BMessage(MSG_PLAYER_CLASS);
        choice->AddString("class", info->name);
        classes->AddItem(new BMenuItem(info->name, choice));
    }
    BMenuItem* chosen
        = player_class.Length() > 0 ? classes->FindItem(player_class.String()) : nullptr;
    if (chosen == nullptr && player_class.Length() > 0)
        chosen = classes->ItemAt(0);
    if (chosen != nullptr) {
        chosen->SetMarked(true);
        player_class = chosen->Label();
    } else if (player_class.Length() > 0) {
        player_class = "";
    }
    class_field->Invalidate();
}

void SetupWindow::ChooseLevels(int32 levels)
{
    num_levels = levels;
    if (BMenuItem* item = levels_field->Menu()->ItemAt(levels - 1))
        item->SetMarked(true);
}

void SetupWindow::Remember()
{
    DkTextSettings().Set({{kNameKey, name_field->Text() != nullptr ? name_field->Text() : ""},
        {kLevelsKey, std::to_string(num_levels)}, {kClassKey, player_class.String()},
        {kDungeonKey, dungeon_word(dungeon)}});
}

SetupWindow::~SetupWindow()
{
    // The game's creatures and items run plug-in code: the main window must
    // be gone before the plug-ins go.
    // It may be on its way out already (the application quits every window),
    // so its thread is waited for whether or not it still takes the request.
    main_messenger.SendMessage(B_QUIT_REQUESTED);
    status_t result = B_OK;
    wait_for_thread(main_thread, &result);
    creature_infos->UnloadAddons();
    object_infos->UnloadAddons();
    if (g_graphics == graphics)
        g_graphics = nullptr;
    delete graphics;
    delete object_infos;
    delete creature_infos;
}

void SetupWindow::ShowAndGenerate(const char* playerClass, dungeon_kind kind)
{
    // The same game for the same seed, whatever a person chose here last.
    if (Lock()) {
        ChooseDungeon(kind, false);
        ChooseLevels(1);
        name_field->SetText("Player");
        remember = false;
        Unlock();
    }
    Show();
    BMessage chosen(MSG_PLAYER_CLASS);
    chosen.AddString("class", playerClass);
    PostMessage(&chosen);
    PostMessage(MSG_GENERATE);
}

void SetupWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case MSG_SET_LEVELS: {
        int32 levels = num_levels;
        message->FindInt32("levels", &levels);
        if (levels >= 1 && levels <= 19)
            ChooseLevels(levels);
        break;
    }
    case MSG_PLAYER_CLASS: {
        const char* name = nullptr;
        if (message->FindString("class", &name) == B_OK && name != nullptr) {
            player_class = name;
            // The field shows the choice, also when a program made it.
            if (BMenuItem* item = class_field->Menu()->FindItem(name))
                item->SetMarked(true);
            else if (BMenuItem* marked = class_field->Menu()->FindMarked())
                marked->SetMarked(false);
        }
        break;
    }
    case MSG_SET_DUNGEON: {
        int32 which = 0;
        message->FindInt32("dungeon", &which);
        ChooseDungeon(which == 1 ? dungeon_kind::extended : dungeon_kind::classic, true);
        break;
    }
    case MSG_GENERATE:
        StartGame();
        break;
    case MSG_PICK_NAME: {
        const char* name = nullptr;
        if (message->FindString("name", &name) == B_OK && name != nullptr)
            name_field->SetText(name);
        break;
    }
    case MSG_OPEN_GAME: {
        const char* path = nullptr;
        if (message->FindString("path", &path) == B_OK && path != nullptr)
            OpenGame(path, false);
        break;
    }
    case MSG_CONTINUE_GAME:
        OpenGame(continue_file_to_read().c_str(), true);
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

void SetupWindow::StartGame()
{
    // A second press (Enter held, a double click) must not build a second game.
    if (main_window->HasGame())
        return;
    if (player_class.Length() == 0) {
        BAlert* alert = new BAlert("", "You have to choose a class!", "OK", nullptr, nullptr,
            B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        return;
    }
    // A game kept to continue is never given up without a word; a program
    // playing without a person has nobody to ask, and the kept game stays.
    // One the dialog could not continue is offered no more.
    if (remember && continue_button->IsEnabled() && continue_file_usable()) {
        BAlert* ask = new BAlert("New game",
            "A game is kept to continue. Start a new one anyway? It stays kept.", "Cancel", "Start",
            nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        ask->SetShortcut(0, B_ESCAPE);
        ask->SetShortcut(1, 's');
        if (ask->Go() != 1)
            return;
    }

    Hide();
    main_window->Show();

    CreatureInfo* info = creature_infos->FindCreature(player_class.String());
    Creature* player = info != nullptr ? info->Create() : nullptr;
    if (player == nullptr) {
        BAlert* alert = new BAlert("ERROR", "Fatal error, couldn't create player!", "Ok", nullptr,
            nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        return;
    }

    if (remember)
        Remember();
    // The seed is told for the game made from it, never for a loaded one.
    announce_seed();

    const char* typed = name_field->Text();
    if (typed != nullptr && typed[0] != '\0') {
        // At most 63 bytes, never half a character.
        size_t length = strlen(typed);
        if (length > sizeof(player->name) - 1) {
            length = sizeof(player->name) - 1;
            while (length > 0 && ((unsigned char)typed[length] & 0xC0) == 0x80)
                length--;
        }
        memcpy(player->name, typed, length);
        player->name[length] = '\0';
    }

    if (main_window->Lock()) {
        main_window->Setup(graphics, creature_infos, object_infos);
        main_window->Generate(player, num_levels, 128);
        main_window->Unlock();
    }
}

void SetupWindow::OpenGame(const char* path, bool continuing)
{
    // A game is running already: it is never replaced from here.
    if (main_window->HasGame())
        return;

    BEntry entry(path, true);
    bool found = entry.InitCheck() == B_OK && entry.Exists();
    entry_ref ref;
    if (found && entry.GetRef(&ref) == B_OK) {
        Hide();
        main_window->Show();
        if (main_window->Lock()) {
            main_window->Setup(graphics, creature_infos, object_infos);
            BMessage load(MSG_LOAD_GAME);
            load.AddRef("refs", &ref);
            // The loaded game comes with its record.
            load_game_from(main_window, &load);
            main_window->Unlock();
        }
    }
    // The loader changes nothing unless the whole file was sound.
    if (main_window->HasGame())
        return;

    const char* slash = strrchr(path, '/');
    const char* name = slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
    // A save that is damaged says what is wrong with it.
    std::string failure;
    if (found && main_window->Lock()) {
        failure = main_window->load_failure;
        main_window->Unlock();
    }
    const bool damaged = found && a_damaged_save(failure);
    std::string text;
    if (continuing) {
        text = std::string("The game could not be continued: ")
            + (!found         ? std::string("there is no game to continue")
                    : damaged ? failure
                              : std::string("its saved file is damaged"));
        continue_button->SetEnabled(false);
        SetDefaultButton(generate_button);
    } else {
        text = std::string("Could not open ") + name
            + (!found         ? std::string(": no such file")
                    : damaged ? ": " + failure
                              : std::string(": not a Drekmor save file"));
    }
    BAlert* alert
        = new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    // The program may be told to quit while the alert waits; by then the
    // game window may be gone, and neither window is shown again.
    alert->Go();
    if (!main_messenger.LockTarget())
        return;
    if (!main_window->IsHidden())
        main_window->Hide();
    main_window->Unlock();
    if (IsHidden())
        Show();
}

bool SetupWindow::QuitRequested()
{
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    return true;
}
