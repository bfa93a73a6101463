// The step callback of the small-body orbit integration: decides after each
// step whether the integration goes on, stops at its target, was cancelled by
// the user, or ran into the body it circles.
#pragma once
#include <cstdint>

// What the callback reads from the integration record and writes back.
struct IntegrationStep {
    int kind = 0;              // 6: a spacecraft about a planet
    int centralBody = 0;       // 0 the Sun, else BodyIndex + 1
    double position[3] = {};   // AU from the central body
    int32_t targetDay = 0;     // where the integration is to end
    double targetFraction = 0.0;
    int32_t currentDay = 0;    // where it stands now
    double currentFraction = 0.0;
    double step = 0.0;         // days
    double direction = 1.0;    // written: +1 forwards, -1 backwards
    int collided = 0;          // written: 1 when the path came below the central body's surface
};

// The program's side of a running integration.
class IntegrationHost {
public:
    virtual ~IntegrationHost() = default;
    // The user asked to stop (the S key pressed while the program had the focus).
    virtual bool CancelRequested() = 0;
    // Stops the document's time activity and sets its time.
    virtual void StopTimeAt(int32_t day, double fraction) = 0;
    // Tells the main window the integration was ended by the user.
    virtual void PostTerminated() = 0;
    // Advances the busy indicator one frame.
    virtual void StepBusyIndicator() = 0;
};

// The user's request to end a running integration: the main window sets it
// when the S key is pressed while the program has the focus; taking it
// clears it.
void RequestIntegrationCancel();
bool TakeIntegrationCancel();

// 0 to go on, 1 to stop. A collision only sets step.collided: the caller
// shows its message once the integration has returned.
int OrbitIntegrationCallback(IntegrationStep& step, IntegrationHost* host);
