// SPDX-License-Identifier: MIT
// One choice of a menu: a label, a message, and a mark.
//
// Invoking an item sends a copy of its message, with "when", "source" (the
// item) and "index" (its place in the menu) added, to its target; an item
// without a target sends to the window of the field that shows its menu.
#pragma once

#include "platform/interface/Control.h"

class BMenu;

class BMenuItem : public BInvoker {
public:
    // Takes `message` over. The shortcut is kept for completeness; pop-up
    // menus are chosen with the mouse or the arrow keys.
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    ~BMenuItem() override;

    const char* Label() const { return fLabel.String(); }
    virtual void SetLabel(const char* label);

    // In a radio-mode menu, marking one item unmarks the others.
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    char Shortcut(uint32* modifiers = nullptr) const;

    // The menu the item is in, or null.
    BMenu* Menu() const { return fMenu; }

    status_t Invoke(BMessage* message = nullptr) override;

protected:
    BMessenger DefaultTarget() const override;

private:
    friend class BMenu;

    BString fLabel;
    BMenu* fMenu = nullptr;
    bool fMarked = false;
    bool fEnabled = true;
    char fShortcut;
    uint32 fModifiers;
};
