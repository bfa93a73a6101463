// A user catalogue record in the file's units (AU, radians, positions for J2000) and in
// the units the list pages show and the editors edit (the record's own distance unit,
// degrees, positions for the record's equinox); the defaults of a new record; and the
// texts a list page shows for a record. Records are handled as the bytes of the file.
#pragma once
#include "usercat/usercatfiles.h"
#include <string>
#include <utility>
#include <vector>

// File units to editing units (after a record is read).
void RecordToEditingUnits(UserCatalogKind kind, uint8_t* record);
// Editing units to file units, the id set (and, for spacecraft, the integration fields
// the spacecraft layer reads derived from the central body and the eccentricity).
void RecordToStoredUnits(UserCatalogKind kind, uint8_t* record, int32_t id);
// The record of a new object, in editing units, its name empty.
void FillNewUserRecord(UserCatalogKind kind, uint8_t* record);

// The static texts of a list page for a record in editing units: (control id, text).
std::vector<std::pair<int, std::string>> UserRecordTexts(UserCatalogKind kind, const uint8_t* record);

// The reference of a user object in statements and settings: the id with the user flag,
// and for deep-sky objects the subtype in bits 16-23.
int32_t UserObjectReference(UserCatalogKind kind, const uint8_t* record);

// Text formats of the pages (exposed for tests).
std::string FormatUserDistance(double value, const char* unit);
std::string FormatUserDate(int32_t day, double fraction);
std::string FormatUserRightAscension(double radians);
std::string FormatUserDeclination(double radians);
// The text of item `position` of submenu 0 of a menu (of submenu `group` of it when group
// is not -1); empty when there is no such item.
std::string MenuItemText(unsigned menuId, int position, int group = -1);
