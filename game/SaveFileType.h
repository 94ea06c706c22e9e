// SPDX-License-Identifier: MIT
// The save file's and the recording's types in the desktop's shared-MIME
// database: one definition each for the registration the program writes at
// its first start and for the package file the build installs, so the two
// cannot differ.
#pragma once

class BMimeType;

// The icon theme's name of the save file's icon, installed beside the
// program's own (names under the application id are what a sandboxed
// install may export).
inline constexpr const char* kSaveFileIcon = "io.github.drekmor.Drekmor-save";

// Sets `type` to the save file's type with its descriptions, its name
// pattern (*.dks), its icon and its magic: "Drekmor.Save." and two version
// digits after the byte 0x01, so a file of any version of the format is known.
void save_file_type(BMimeType* type);

// A game's recording: a type of its own, opened by `Drekmor --replay`.
inline constexpr const char* kReplayFileType = "application/x-drekmor-replay";
inline constexpr const char* kReplayFileIcon = "io.github.drekmor.Drekmor-replay";

// Sets `type` to the recording's type: descriptions, *.dkr, its icon and its
// magic ("DKREPLAY", after the first record's kind and length).
void replay_file_type(BMimeType* type);
