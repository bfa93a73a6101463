// What the place and aim panels share: distance units and their names, numbers printed
// to a count of significant digits, and how each body's longitudes are written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/bodylongitude.h"

class CNX3Doc;

// The panels convert angles with kPiRounded.

// Distance units: 0 m, 1 km, 2 thousand km, 3 million km, 4 au; units per au.
extern const double g_DistanceUnitFactor[5];

// Prints value with `digits` significant digits (fewer decimals for larger values).
void FormatSignificant(double value, int digits, char* buffer, size_t size);
// The units offered for a position type: surface m-km, track surface and body km-million
// km, heliocentric million km-au. Any other type leaves first and last unchanged.
void GetDistanceUnitRange(int32_t positionType, int16_t& first, int16_t& last);
// The unit in which a distance (au) reads between 1 and 99999, kept in the document when
// another one had to be chosen.
int16_t ChooseDistanceUnit(CNX3Doc* doc, double distance);
// 1 when the observer stands on a Sun, planet or moon.
int IsOnBodySurface(CNX3Doc* doc);


// The planet (2-8) a moon belongs to, -1 when the index is no moon of theirs.
int PlanetCarryingMoon(int bodyIndex);

// The element set of a catalogue comet nearest the time being shown (the id itself for a
// user comet or without a comet layer).
int32_t ChooseCometElementSet(int32_t comet);

class CMenu;
class ObjectMenus;
// Takes the manager's object and site menus out of a panel's popup without destroying
// them, before the panel rebuilds or destroys its own menu.
void ReleaseBorrowedPopups(CMenu* popup, const ObjectMenus& menus);

class PanelWnd;
// The whole number typed in a field; `shown` (the value last written there) when it is empty.
int FieldNumber(PanelWnd* wnd, int id, int shown);
// Writes a field's text without the write counting as the user's typing.
void SetFieldQuietly(PanelWnd* wnd, int id, const char* text);
