// The dialogs and windows the main menu opens that belong to other subsystems (preferences,
// location, user objects, find, sky diary, lectures, browsers, conjunctions, eclipses,
// ephemerides, reports, filter box, Home window, about box, the start-up shows). The menu
// commands do all their own work (objects chosen, descriptors filled, activities
// suspended, check marks) and call these pointers at the point where the dialog runs; the
// subsystems set them when the program starts. Until one is set, the call answers as a
// cancelled dialog or does nothing.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <string>
#include <vector>

class FrameLink;
class CNX3Doc;

// The object record a visibility report is opened with.
struct ReportObjectRecord {
    int32_t m_type = 0;
    int32_t m_id = 0;
    int16_t m_catalogue = 0;      // 1: a catalogue object (no user-object flag)
    std::string m_name;
    double m_magnitude = 0;       // stars; asteroids, and comets under integration: absolute magnitude H
    double m_slope = 0;           // asteroids: slope parameter G; comets under integration: K of their law
    float m_nucleusMagnitude = 99;// comets under integration: their nucleus's H (99 unknown)
    float m_diameterKm = 0;       // the asteroid under integration: its diameter (0 or less unknown)
    int16_t m_kind = 0;           // 0 Sun, planet or moon; 1 fixed; 2 asteroid; 3 comet; 4 integrated orbit
    std::vector<uint8_t> m_orbitRecord;  // kinds 2 and 3: the layer's description record
    double m_longitude = 0;       // radians, east positive
    double m_latitude = 0;        // radians
    double m_altitude = 0;
    int32_t m_jd = 0;
    double m_dayFraction = 0;
    int32_t m_epochJd = 2451545;
    double m_epochFraction = 0;
    double m_zoneHours = 0;
    double m_rightAscension = 0;  // apparent, fixed objects
    double m_declination = 0;
    int16_t m_fromObjectInfo = 0; // 1: an object-information dialog's Report button
};

// The services of the other subsystems the frame calls, registered once at start (the
// Install functions of each subsystem set their members). The defaults answer as a
// cancelled dialog or do nothing.
struct FrameServices {
    // Modal dialogs of the frame that take only the frame: "Preferences", "ChooseLocation",
    // "UserObjects", "Conjunctions", "Eclipses", "About", "FilterBox". IDOK or IDCANCEL.
    int (*runFrameDialog)(const char* name, FrameLink* frame);
    // The start-up shows, run modally over the owner: the logo (it ends by itself) and the
    // start screen. Null: nothing plays.
    int (*startUpLogo)(CWnd* owner);
    int (*startUpScreen)(CWnd* owner);
    // Tools / Add Object From File.
    void (*addUserObjectsFromFile)(FrameLink* frame);
    // File / Open Movie / Tour: the movie or tour chooser.
    void (*openMovieOrTour)(FrameLink* frame);
    // The Find dialog: the command text it built, empty when cancelled.
    std::string (*runFindDialog)(FrameLink* frame);
    // Modeless windows: "SkyDiary", "Home". A window or null (null until set).
    CWnd* (*createFrameWindow)(const char* name, FrameLink* frame);
    // The lecture player on a script, with its title and window rectangle (x, y, width,
    // height; -1 each for the default place and size).
    CWnd* (*createLecturePlayer)(FrameLink* frame, const char* script, const char* buttons,
                                 const char* progress, const char* title, const int rect[4]);
    // Browsers: 0 News, 1 Astronomy Tours, 2 Dictionary, 3 Photo Gallery, 4 Record
    // Breakers, 5 Help Manual, 6 the frame's browser URL.
    void (*showBrowser)(int which, const char* url);
    // Shows (SW_SHOW) or hides (SW_HIDE) every hypertext window that is open: a tour hides
    // them while it plays. Null: there are none.
    void (*showBrowserWindows)(int show);
    // The ephemerides of an object, modal over the parent; fromObjectInfo 1 when an
    // information window opens them (their Info button then returns to it).
    void (*runEphemerides)(CWnd* parent, int32_t type, int32_t id, const char* name, int fromObjectInfo);
    void (*runVisibilityReport)(FrameLink* frame, const ReportObjectRecord& record);
    // Whether a spacecraft's orbit refers to the Sun (the spacecraft layer answers; null:
    // no).
    int (*spacecraftAboutSun)(int32_t id);
    // Fills what else a report record needs once its subsystem exists (the integrated
    // orbit records of the selected comet, asteroid or spacecraft); null: nothing.
    void (*fillReportDetails)(CNX3Doc* doc, ReportObjectRecord& record);
};
extern FrameServices g_FrameServices;
// Gives a frame dialog its runner: the default runFrameDialog runs it for that name
// (matched exactly) instead of answering as a cancelled dialog. A second call for a
// name replaces its runner.
void RegisterFrameDialog(const char* name, int (*run)(FrameLink* frame));
// Whether a frame dialog of that name (matched exactly) has its runner.
bool IsFrameDialogRegistered(const char* name);
