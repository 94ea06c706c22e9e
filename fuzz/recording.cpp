// SPDX-License-Identifier: MIT
// A recording read from raw bytes, as --verify-replay reads a file: its
// records, every keyframe rebuilt, and then the whole of it played into a
// game, which must stop at the damage with a reason, never crash.
#include "game/replay/Recording.h"
#include "fuzz/FuzzSupport.h"
#include "game/DungeonView.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "game/replay/Replayer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    replay::set_recording_enabled(false);
    replay::reading r = replay::read_recording(data, size);
    replay::sections state;
    for (const replay::record& rec : r.records) {
        replay::keyframe k;
        if (rec.kind == replay::kind_keyframe && replay::parse_keyframe(rec, &k, r.head.format))
            replay::apply_keyframe(k, &state);
    }
    if (r.refused.empty() && !r.records.empty()) {
        // As --verify-replay plays: no pause for a blow's flash or a walk's
        // steps, or a recording of many fights outlasts every time limit.
        animation_pause = 0;
        travel_step_delay = 0;
        fuzz::game();
        replay::verify(fuzz::game_window(), r);
        fuzz::let_window_play();
    }
    return 0;
}
