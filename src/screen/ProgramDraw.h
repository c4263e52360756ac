#pragma once

#include "engine/DrawController.h"
#include "platform/Seams.h"
#include "screen/StartFrm.h"
#include "widgets/QtMediaPlayer.h"

namespace tombolix {

// The program's draw with its real parts: the players of the sounds and the
// music, the event pump, chance, the controller that owns the event, and the
// draw screen that shows it.
struct ProgramDraw {
    QtMediaPlayer sounds;
    QtMediaPlayer music;
    QtEventPump events;
    SystemRandomSource chance;
    DrawController draw{events, chance, sounds};
    TStartFrm screen{draw, {&sounds, &music, &events}};
};

} // namespace tombolix
