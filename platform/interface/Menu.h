// SPDX-License-Identifier: MIT
// A menu: an ordered list of items, shown as a pop-up list by a BMenuField.
//
// The menu owns its items. In radio mode at most one item is marked, and
// choosing an item marks it; with SetLabelFromMarked the field that shows the
// menu takes the marked item's label (the menu's own name until one is
// marked).
//
// Popping up. The menu is itself the pop-up: while open it is attached to the
// field's window as a view over the whole window (transparent around the list
// box, so the window shows through), on top of every other view. A click
// outside the list, Escape, the focus moving on (Tab) or the window going
// inactive closes it; a click on an item or Enter chooses. The list is always
// one column. When the items are too many for the window's height the rows
// get tighter (never tighter than the text plus a little air); when even that
// is too tall the list shows as many rows as fit and scrolls: arrows at its
// ends, the wheel and the highlight moving out of view bring the rest in.
#pragma once

#include "platform/interface/View.h"

#include <vector>

class BMenuField;
class BMenuItem;
class BMessenger;

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

class BMenu : public BView {
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;

    // Items. The menu takes them over; RemoveItem gives one back.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenuItem* item);
    int32 CountItems() const { return int32(fItems.size()); }
    BMenuItem* ItemAt(int32 index) const;
    int32 IndexOf(const BMenuItem* item) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;
    BMenuItem* MarkedItem() const { return FindMarked(); }
    int32 FindMarkedIndex() const;
    // The item the menu stands at: the marked one, else (nothing chosen yet)
    // the item whose label is the name the field shows; -1 when neither.
    int32 CurrentIndex() const;

    virtual void SetRadioMode(bool flag);
    bool IsRadioMode() const { return fRadioMode; }
    // Also turns radio mode on, as a label from the marked item needs it.
    virtual void SetLabelFromMarked(bool flag);
    bool IsLabelFromMarked() const { return fLabelFromMarked; }

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    status_t SetTargetForItems(BHandler* target);
    status_t SetTargetForItems(BMessenger target);

    menu_layout Layout() const { return fLayout; }

    // The field that shows this menu (null when none).
    BMenuField* Field() const { return fField; }

    // Chooses an item as a click would: marks it in radio mode, updates the
    // field and invokes the item. False for a disabled or foreign item.
    bool ChooseItem(BMenuItem* item);

    // The pop-up (kit-internal: the field opens and closes it).
    bool IsOpen() const { return Window() != nullptr; }
    // `anchor`: the field's box in window coordinates.
    void Open(BWindow* window, BRect anchor);
    // Gives the focus back to the view that had it, unless `restoreFocus` is
    // false (the focus went elsewhere already).
    void Close(bool restoreFocus = true);
    // Pointer tracking of a press that began on the field (window points).
    void TrackPointer(BPoint windowPoint);
    // Ends such a press: chooses the item under the pointer, if any.
    bool TrackRelease(BPoint windowPoint);
    // Where item `index` is drawn while open, and the whole list box (view
    // coordinates; the open menu covers its window from 0, 0).
    BRect ItemFrame(int32 index) const;
    BRect ListFrame() const { return fBox; }
    // Rows shown at once, and the first of them (0 unless the list scrolls).
    int32 VisibleRows() const { return fRows; }
    int32 FirstVisible() const { return fScroll; }
    float RowHeight() const { return fRowHeight; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void WindowActivated(bool active) override;
    // Losing the focus (Tab to another control) closes the list.
    void MakeFocus(bool focus = true) override;
    void DetachedFromWindow() override;

private:
    friend class BMenuItem;
    friend class BMenuField;

    void ItemMarked(BMenuItem* item);
    void ItemChanged();
    void LayOut(BRect anchor, BRect window);
    int32 ItemAtPoint(BPoint where) const;
    void Highlight(int32 index);
    void MoveHighlight(int32 step);
    bool Scrolls() const { return fRows < CountItems(); }
    // Scrolls so that item `index` is in view.
    void ShowItem(int32 index);
    void ScrollBy(int32 rows);
    BRect UpArrowFrame() const;
    BRect DownArrowFrame() const;

    std::vector<BMenuItem*> fItems;
    menu_layout fLayout;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    bool fEnabled = true;
    BMenuField* fField = nullptr;

    // While open.
    BRect fBox; // the list box, view coordinates
    float fRowHeight = 20;
    float fColumnWidth = 100;
    int32 fRows = 0; // rows shown at once
    int32 fScroll = 0; // the first row shown
    int32 fHighlight = -1;
    bool fPressed = false;
    int32 fPressedItem = -1;
    BView* fFocusBefore = nullptr;
    bool fClosing = false;
    bool fDetaching = false; // being taken out of the window by anyone
};

// A menu for a field: radio mode and the label from the marked item.
class BPopUpMenu : public BMenu {
public:
    explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true);
};
