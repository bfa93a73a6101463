// The command targets: what SET, MOVE, PLAY and LOAD do with the keyword that follows
// them (TIME, ZOOM, DIRECTION, POSITION, DISTANCE, ROLLANGLE, PANEL, SETTINGS, WAVE,
// PICT, DIALOG). Targets apply statements through the document's setters, so a
// statement is recorded exactly as the same change made through the user interface.
#pragma once
#include "document/command.h"
#include <initializer_list>
#include <string>
#include <vector>

class TimeTarget : public CommandTarget {
public:
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;
    // A step that would take the clock out of the calendar's range ends the motion.
    int Step(CNX3Doc* doc, StepFunction step) override;
    int MotionDone(CNX3Doc* doc) override;
    double m_savedStep = 0;
    int32_t m_motionRunning = 0;
};

// The targets that move a quantity: they keep the step saved when a motion starts.
class MotionTarget : public CommandTarget {
public:
    // A step after which the document reports a value out of range ends the motion.
    int Step(CNX3Doc* doc, StepFunction step) override;
    int MotionDone(CNX3Doc* doc) override;
    double m_savedStep = 0;
    int m_saved = 0;

protected:
    // step: the document's step of this quantity; reciprocal: undoing reverses the
    // step by its reciprocal (zoom) rather than negating it.
    explicit MotionTarget(double DocumentState::*step, bool reciprocal = false)
        : m_step(step), m_reciprocal(reciprocal) {}
    // A MOVE/PLAY sub-keyword and the document's motion it starts.
    struct MoveKey {
        int32_t key;
        StepFunction step;
    };
    // Starts the motion of the statement's sub-keyword; other keywords do nothing.
    void MoveBy(CNX3Doc* doc, const char*& rest, std::initializer_list<MoveKey> keys);
    // Saves the step, reverses it while undoing (negated, or the reciprocal for zoom)
    // and starts the motion.
    void Start(CNX3Doc* doc, StepFunction step, const ArgumentSlots& args);
    // Whether the document will report the value this step gives as out of range.
    virtual bool StepWarns(CNX3Doc*, StepFunction) { return false; }

private:
    double DocumentState::*m_step;
    bool m_reciprocal;
};

class ZoomTarget : public MotionTarget {
public:
    ZoomTarget();
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;
};

class DirectionTarget : public MotionTarget {
public:
    DirectionTarget();
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;
};

class PositionTarget : public MotionTarget {
public:
    PositionTarget();
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;

protected:
    bool StepWarns(CNX3Doc* doc, StepFunction step) override;
};

class DistanceTarget : public MotionTarget {
public:
    DistanceTarget();
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;

protected:
    bool StepWarns(CNX3Doc* doc, StepFunction step) override;
};

class RollAngleTarget : public MotionTarget {
public:
    RollAngleTarget();
    void Set(CNX3Doc* doc, const char*& rest) override;
    void Move(CNX3Doc* doc, const char*& rest) override;
};

class PanelTarget : public CommandTarget {
public:
    void Set(CNX3Doc* doc, const char*& rest) override;
};

class DialogTarget : public CommandTarget {
public:
    void Load(CNX3Doc* doc, const char*& rest) override;
};

class SettingsTarget : public CommandTarget {
public:
    void Load(CNX3Doc* doc, const char*& rest) override;
};

class PictTarget : public CommandTarget {
public:
    void Load(CNX3Doc* doc, const char*& rest) override;
};

// LOAD WAVE: the tour commentary. A sound still playing is waited for on the idle
// passes (as a motion without steps), never in a loop, and at most
// g_SoundWaitTimeoutMs; then the new sound starts.
class WaveTarget : public CommandTarget {
public:
    WaveTarget();
    ~WaveTarget() override;
    void Load(CNX3Doc* doc, const char*& rest) override;
    int MotionDone(CNX3Doc* doc) override;
    std::string m_pendingPath;   // resolved file waiting for the current sound to end

private:
    void Play(const std::string& path);
};

// The rest of the statement up to its ';' (or the end of the text) without blanks
// and tabs; the text is advanced past it.
std::string TakeName(const char*& rest);
// The longest name or page path a LOAD statement accepts.
constexpr size_t kMaxLoadName = 255;

// ---------------------------------------------------------------------------------
// Services of subsystems the targets reach (media, hypertext windows, the main
// frame's object commands, the tour picture overlay). Each pointer starts at a "not
// connected" default that does nothing beyond the command's own part (the object
// commands still reach the main window), so the targets can be tested alone; the
// subsystems connect their own at start.

// The tour commentary sound.
class CommentarySound {
public:
    virtual ~CommentarySound() = default;
    virtual int IsPlaying();
    virtual void Stop();
    virtual void Unload();
    virtual void SetPath(const char* path);
    virtual int Load();            // 0 on a load error
    virtual void Play();
    std::string m_path;
    int m_playing = 0;
};
extern CommentarySound* g_CommentaryWave;
extern int32_t g_CommentaryOff;
// The services the command targets call in other subsystems, registered once at start.
struct CommandServices {
    // Creates the commentary sound (the WAVE target's constructor) and prepares the
    // wave output; the media subsystem replaces these.
    CommentarySound* (*createWaveSound)();
    void (*initWaveOutput)();
    void (*endWaveOutput)();

    void (*showDictionary)(const char* file);
    void (*showPhotoGallery)(const char* file);
    // REPORT and EPHEMER: the pending object and the main frame command 32919 or 32918.
    void (*objectCommand)(int command, int32_t type, int32_t id);
    // INFO: the pending object and the object's information dialog.
    void (*objectInfo)(int32_t type, int32_t id);
    // LOAD PICT path [x y]: the tour picture overlay.
    void (*loadTourPicture)(const char* file, int hasPosition, int32_t x, int32_t y);
};
extern CommandServices g_CommandServices;
