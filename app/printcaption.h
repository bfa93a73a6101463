// The texts of the printed chart's legend boxes, made from the document: the time,
// the observer's place, the view and the grids that are shown.
#pragma once
#include <string>

class CNX3Doc;

struct PrintCaptionTexts {
    std::string timeKind, date, time;
    std::string placeName, longitude, latitude, distance;
    std::string targetName, viewLine1, viewLine2, viewLine3;
    std::string grids, fieldOfView;
};

// fieldOfView is the view's own text of its whole field of view.
PrintCaptionTexts ComposePrintCaption(CNX3Doc& doc, const std::string& fieldOfView);

// A distance in astronomical units with the unit that keeps it at 0.01 or more:
// au, million km, thousand km, km, m.
std::string FormatCaptionDistance(const char* label, double au);
