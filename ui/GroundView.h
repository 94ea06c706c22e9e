// SPDX-License-Identifier: MIT
// The ground panel: nine item slots showing what lies on the player's tile,
// rebuilt from the tile on every 'upDt'.
#pragma once

#include "platform/interface/View.h"

class BBitmap;
class IconView;

class GroundView : public BView {
public:
    GroundView(BRect frame);
    ~GroundView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    // Refills the slots from the items of the player's tile, in tile order.
    void Update();

    BBitmap* background;
    IconView* slots[9];
};
