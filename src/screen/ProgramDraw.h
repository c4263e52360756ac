#pragma once

#include "engine/DrawController.h"
#include "platform/Seams.h"
#include "screen/StartFrm.h"
#include "widgets/QtMediaPlayer.h"

namespace tombolix {

// When the draw screen reads the employee list.
enum class StartOrder {
    EmployeesAtOnce,
    // As the program starts: the first screen shows before the list is read,
    // and the screen's readEmployees() reads it.
    EmployeesAfterShowing,
};

// The program's draw with its real parts: the players of the sounds and the
// music, the event pump, chance, the controller that owns the event, and the
// draw screen that shows it.
struct ProgramDraw {
    explicit ProgramDraw(StartOrder order = StartOrder::EmployeesAtOnce)
        : screen(draw, {&sounds, &music, &events, order == StartOrder::EmployeesAfterShowing}) {}

    QtMediaPlayer sounds;
    QtMediaPlayer music;
    QtEventPump events;
    SystemRandomSource chance;
    DrawController draw{events, chance, sounds};
    TStartFrm screen;
};

} // namespace tombolix
