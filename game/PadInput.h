// SPDX-License-Identifier: MIT
// The game's answer to a gamepad.
//
// Every press the pad table (KeyBindings.h) gives a key goes to the main
// window as that very key message: the same dispatch, the same walk that
// a key ends, the same rules, no draw of the random generator of its own.
// What only a pad has lives here:
// - the look cursor (right stick): a frame on a square of the dungeon view,
//   named by the look line; A walks there as a click on it does, B ends it;
// - the game menu (Start): Save, Load, Message history, Keys, Items, Quit,
//   each the shortcut or key it stands for;
// - the items mode (the menu's "Items"): a frame on a slot of the pack, the
//   equipment or the ground; A picks up, wears or takes off, X drops, Y uses.
//   Moves are the drag table's own messages, sent from slot to slot as a drop
//   is, and a use is the secondary click on the slot.
#pragma once

#include "core/misc.h"
#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

#include <memory>

class BMessage;
class BView;
class IconView;
class MainWindow;

// Four thin bars around a rectangle of a view: the pad's focus, drawn over
// the view without covering it, so clicks still reach what is inside.
class PadFrame {
public:
    PadFrame() = default;
    ~PadFrame();
    PadFrame(const PadFrame&) = delete;
    PadFrame& operator=(const PadFrame&) = delete;

    // Puts the bars just inside `rect` (the parent's coordinates).
    void Show(BView* parent, BRect rect);
    void Hide();
    bool IsShown() const { return fParent != nullptr; }

private:
    BView* fParent = nullptr;
    BView* fBars[4] = {};
};

class PadInput {
public:
    explicit PadInput(MainWindow* window);
    ~PadInput();

    // Answers a pad message (and the game menu's own); false for any other.
    bool Handle(BMessage* message);
    bool Looking() const { return looking; }
    bool InItems() const { return items; }
    // The slot the items mode is on, null outside it.
    IconView* ItemsSlot() const;

private:
    void Press(int32 button, int32 dir);
    // The key message the keyboard would send, through the window's dispatch.
    void SendKey(uint32 key, uint32 modifiers);
    void Look(int32 dir);
    void EndLook();
    void OpenMenu();
    void StartItems();
    void EndItems();
    void MoveItems(int32 dir);
    void ItemsPress(int32 button);
    void ShowItemsFrame();
    // Sends the drag table's drop from one slot to another (or, target null,
    // onto the dungeon view: the floor).
    void MoveItem(IconView* from, BView* to);
    // The secondary click on a slot: its item is used.
    void UseItem(IconView* slot);

    MainWindow* window;
    bool looking = false;
    Pos look;
    PadFrame cursor;
    bool items = false;
    int32 slot = 0; // in the order of Slots()
    PadFrame highlight;
};

// The game menu's choices, posted to the main window.
constexpr uint32 MSG_PAD_MENU_ITEMS = 'pItm';
