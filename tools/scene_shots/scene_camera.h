// A camera on the program's own sky scene for the data build: a document of its own,
// started from the built-in settings and moved by command-language statements, whose
// frames are drawn off screen by the scene the sky view uses and handed out as RGB.
#pragma once
#include "document/nx3doc.h"
#include "framework/dibsurface.h"
#include "sky/sky.h"

#include <cstdint>
#include <string>
#include <vector>

class SceneCamera {
public:
    // Data folder: the tree the scene reads its catalogues, sprites and textures from.
    explicit SceneCamera(const std::string& dataFolder);
    SceneCamera(const SceneCamera&) = delete;
    SceneCamera& operator=(const SceneCamera&) = delete;

    // False when the data services did not start or the built-in settings did not load.
    bool Ok() const { return m_ok; }
    CNX3Doc& Document() { return m_doc; }
    DisplaySettings& Display() { return m_doc.GetDisplaySettings(); }

    // Runs one statement, printf-formatted, with its arguments taken as values (as the
    // recent lists and links run theirs), then refreshes the document.
    void Run(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Moves the document to a Julian day (universal time) through the time statement.
    void SetTime(double julianDay);
    // Draws a frame of width x height: rgb gets 3 bytes a pixel, rows top to bottom.
    bool Render(int width, int height, std::vector<uint8_t>& rgb);

private:
    CNX3Doc m_doc;
    DibSurface m_surface{7};
    SkyItemArray m_hits;
    bool m_ok = false;
};

// The messages the program's code wanted to show so far (each printed to the standard
// error): a file missing from the data tree, a table that did not load.
int SceneCameraMessages();
