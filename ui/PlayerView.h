// SPDX-License-Identifier: MIT
// The player panel.
//
// The panel shows three stat boxes and one of two pages, picked by clicking
// the tab areas of its background: the inventory page (six equipment slots and
// nine carried slots) and the information page (the player's skills).
// The slots themselves are IconViews.
#pragma once

#include "creatures/Creature.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/View.h"
#include "ui/IconView.h"

#include <string>
#include <vector>

class BBitmap;

// The tab areas of the player panel, in its coordinates.
extern BRect invent_rect;
extern BRect info_rect;

// A line of the skills listing: the value right-aligned in three places (no
// digits for 0), a space and the name.
void format_skill_line(char* buffer, size_t size, const Skill& skill);

// One stat as a coloured box with a caption: black at full value, redder as
// it falls, violet above the maximum.
class StatView : public BView {
public:
    StatView(BRect frame, const char* name);
    ~StatView() override;

    void Draw(BRect update) override;
    void SetStat(Creature::Stat stat);

    Creature::Stat stat;
    rgb_color color;
    rgb_color text_color;
    char text[64];
    // Not copied.
    const char* name;
};

class InventoryView : public BView {
public:
    InventoryView(BRect frame);
    ~InventoryView() override;

    void AttachedToWindow() override;

    BBitmap* background;
    IconView* equipment[6];
    IconView* inventory[9];
};

class InformationView : public BView {
public:
    InformationView(BRect frame);
    ~InformationView() override;

    void AttachedToWindow() override;
    void Draw(BRect update) override;
    // Invalidates the page when the player's skills read differently now.
    void Refresh();
    // The lines the page showed when it was last drawn.
    const std::vector<std::string>& Shown() const { return drawn_lines; }

    BBitmap* background;

private:
    // The skill lines as the player's skills give them now.
    std::vector<std::string> Lines();

    bool drawn = false;
    std::vector<std::string> drawn_lines;
};

class PlayerView : public BView {
public:
    PlayerView(BRect frame);
    ~PlayerView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;

    // Refreshes the stat boxes and the page from the player; only what would
    // look different is drawn again.
    void Update();
    // Deals the current player's items out to the slots again, as after a
    // load: worn items to the first free slot that fits them, carried ones to
    // the pack in order.
    void Refill();
    void Redraw();

    // The page attached now; the other one stays detached.
    BView* page;
    InformationView* information_page;
    InventoryView* inventory_page;
    BBitmap* background;
    StatView* hitpoints_view;
    StatView* strength_view;
    StatView* intelligence_view;

private:
    void ShowPage(BView* next);
    bool background_set;
};
