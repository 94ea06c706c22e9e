// SPDX-License-Identifier: MIT
// A list of one-line items in the kit's style, for choosing one of them.
//
// Each item is a label with an optional small icon (a folder or a document).
// A click selects an item; a double click (or two clicks on the same row in
// quick succession, for servers that do not count clicks) is reported as
// chosen twice. The arrow keys, Page Up/Down, Home and End move the selection,
// a typed character jumps to the next item starting with it, and the wheel or
// a drag on the bar at the right scrolls. An empty list shows a note in its
// place.
//
// Subclasses hear of the selection and of clicks through the two hooks, in the
// window's thread.
#pragma once

#include "platform/interface/View.h"

#include <string>
#include <vector>

namespace kit {

enum list_icon { LIST_NO_ICON, LIST_FOLDER_ICON, LIST_FILE_ICON };

struct ListItem {
    std::string label;
    list_icon icon = LIST_NO_ICON;
};

class ListView : public BView {
public:
    ListView(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_ALL_SIDES);

    // Replaces the items; nothing is selected and the list shows its top.
    void SetItems(std::vector<ListItem> items);
    const std::vector<ListItem>& Items() const { return fItems; }
    // What the list shows when it has no items.
    void SetEmptyText(const char* text);
    const ListItem* Selected() const
    {
        return fSelected >= 0 && fSelected < int32(fItems.size()) ? &fItems[size_t(fSelected)]
                                                                  : nullptr;
    }
    int32 SelectedIndex() const { return fSelected; }
    // -1 selects nothing; an index out of range is ignored.
    void Select(int32 index);

    // The selection changed (by a click, a key or Select).
    virtual void SelectionChanged() {}
    // The item at `index` was clicked (after it was selected); `twice` for a
    // double click.
    virtual void ItemClicked(int32 index, bool twice) {}

    void Draw(BRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
    void MouseUp(BPoint) override { fDraggingBar = false; }
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void MakeFocus(bool focus) override;

private:
    float RowHeight() const;
    BRect Inner() const { return Bounds().InsetByCopy(2, 2); }
    int32 VisibleRows() const;
    bool HasBar() const { return int32(fItems.size()) > VisibleRows(); }
    BRect Bar() const
    {
        BRect in = Inner();
        return BRect(in.right - 9, in.top, in.right, in.bottom);
    }
    void ScrollTo(int32 top);
    void KeepSelectedVisible();
    void BarTo(float y);
    void DrawIcon(BRect r, list_icon icon, bool lit);

    std::vector<ListItem> fItems;
    std::string fEmptyText;
    int32 fSelected = -1;
    int32 fTop = 0;
    bool fDraggingBar = false;
    int32 fLastClickRow = -1;
    bigtime_t fLastClickTime = 0;
};

} // namespace kit
