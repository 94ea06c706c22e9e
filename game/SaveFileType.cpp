// SPDX-License-Identifier: MIT
#include "game/SaveFileType.h"

#include "game/MainWindowSave.h"
#include "game/replay/Recording.h"
#include "platform/storage/MimeType.h"

#include <cstring>

void save_file_type(BMimeType* type)
{
    type->SetTo(kSaveFileType);
    type->SetShortDescription("Drekmor save file");
    type->SetLongDescription("A saved Drekmor game session");
    type->AddGlob("*.dks");
    // The version's two digits count only as digits: 0x30 to 0x3F under the mask.
    char mask[sizeof(kSaveMagic)];
    memset(mask, 0xFF, sizeof(mask));
    mask[sizeof(mask) - 2] = char(0xF0);
    mask[sizeof(mask) - 1] = char(0xF0);
    type->AddMagic(kSaveMagic, mask, sizeof(kSaveMagic), 0);
    type->SetIconName(kSaveFileIcon);
}

void replay_file_type(BMimeType* type)
{
    type->SetTo(kReplayFileType);
    type->SetShortDescription("Drekmor recording");
    type->SetLongDescription("A recorded Drekmor game, to watch in the game's window");
    type->AddGlob("*.dkr");
    // After the header record's kind and length.
    type->AddMagic(replay::kMagic, sizeof(replay::kMagic), 5);
    type->SetIconName(kReplayFileIcon);
}
