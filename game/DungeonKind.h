// SPDX-License-Identifier: MIT
// Which dungeon a game is: the classic one, made of the game's own plug-ins
// (and the user's), or the Extended one, which adds the plug-ins of
// add-ons/extended/ beside the program.
//
// The kinds in use decide everything population and the class menu see, so
// a classic game registers exactly what it always did. A game records its
// dungeon in its record (NAME.record beside a save, Morgue.h) and in its
// recording's list of plug-ins; a save whose record is missing is known by
// the kinds it names.
#pragma once

#include <string>

class CreatureInfoSet;
class ObjectInfoSet;

enum class dungeon_kind { classic, extended };

// "Classic" or "Extended", as the dialog shows it.
const char* dungeon_label(dungeon_kind kind);
// The settings' and the record's word: "classic" or "extended".
const char* dungeon_word(dungeon_kind kind);
// The kind of a word of dungeon_word's (or a label); false for any other text.
bool dungeon_from_word(const std::string& word, dungeon_kind* kind);

// add-ons/extended beside the program; empty when the program is not found.
std::string extended_addon_folder();
// Another folder in its place, for tests; empty goes back to the program's.
void set_extended_addon_folder(const std::string& folder);

// Puts the Extended plug-ins' kinds in use or out of it in both registries
// (CreatureInfoSet::UseFolder): objects first, as at start-up. Answers
// whether the Extended kinds are in use afterwards: false for extended when
// the folder gave no kind.
bool use_dungeon(dungeon_kind kind, CreatureInfoSet* creatures, ObjectInfoSet* objects);
// The dungeon the registries serve now.
dungeon_kind dungeon_in_use(const CreatureInfoSet* creatures);
