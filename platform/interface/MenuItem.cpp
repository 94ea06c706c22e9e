// SPDX-License-Identifier: MIT
#include "platform/interface/MenuItem.h"

#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/Window.h"

// Keeps a menu item and its menu in step: a changed label, mark or enabled state is stored first
// and then reported to the menu, if there is one. Invoking works on a copy of the message, and
// DefaultTarget names the window to use.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr), fLabel(label), fShortcut(shortcut), fModifiers(modifiers)
{
}

BMenuItem::~BMenuItem()
{
    // Leaves the menu first, so the menu keeps no pointer to a deleted item.
    if (fMenu)
        fMenu->RemoveItem(this);
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label;
    if (fMenu)
        fMenu->ItemChanged();
}

void BMenuItem::SetMarked(bool marked)
{
    if (marked == fMarked)
        return;
    fMarked = marked;
    if (fMenu) {
        if (marked)
            fMenu->ItemMarked(this);
        fMenu->ItemChanged();
    }
}

void BMenuItem::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (fMenu)
        fMenu->ItemChanged();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers)
        *modifiers = fModifiers;
    return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    const BMessage* model = message ? message : Message();
    if (!model)
        return B_BAD_VALUE;
    // Adding "index" to the model itself would pile up one more value per invocation.
    BMessage copy(*model);
    if (fMenu)
        copy.AddInt32("index", fMenu->IndexOf(this));
    return SendInvocation(&copy, this);
}

BMessenger BMenuItem::DefaultTarget() const
{
    if (!fMenu)
        return BMessenger();
    // The field's window comes first, then the menu's own.
    if (fMenu->Field() && fMenu->Field()->Window())
        return BMessenger(fMenu->Field()->Window());
    if (fMenu->Window())
        return BMessenger(fMenu->Window());
    return BMessenger();
}
