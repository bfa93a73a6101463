// The pictures of the program's panels that are rendered from its own sky scene: the
// Observer panel's situation pictures and the motion preview's background and frames.
#pragma once
#include <string>
#include <vector>

class SceneCamera;

// One situation picture of the Observer panel (MEDIA/panels/Observer/<name>): the body
// carrying the observer (-1 for the generic picture of a position type) and the
// position type (0 surface, 1 track surface, 2 track body, 3 heliocentric).
struct ObserverShot {
    std::string name;
    int body;
    int positionType;
};
constexpr int kObserverPictureWidth = 220, kObserverPictureHeight = 116;

// Every picture the panel loads: Observ<n><t>.pic for the planets and the Moon (n 0-9) in
// the first three position types, Observ03.pic for the heliocentric position, and the
// generic pictures ObservSD, ObservS1 and ObservOD of the first three types.
std::vector<ObserverShot> ObserverShots();
// Sets up the camera's document for a picture and draws it (220 x 116, RGB).
bool RenderObserverShot(SceneCamera& camera, const ObserverShot& shot, std::vector<uint8_t>& rgb);

// The motion preview: one frame sequence for each row 3 x position type + direction type.
constexpr int kPreviewRows = 12, kPreviewFrames = 36, kPreviewSize = 200;
constexpr int kPreviewBackgroundWidth = 238, kPreviewBackgroundHeight = 252;
// Draws the frames of a row, frame 0 first (kPreviewSize square, RGB each).
bool RenderPreviewRow(SceneCamera& camera, int row, std::vector<std::vector<uint8_t>>& frames);
// The panel's background (MEDIA/MPREVIEW/MPreview.pic), 238 x 252.
bool RenderPreviewBackground(SceneCamera& camera, std::vector<uint8_t>& rgb);

// Writers: a .pic file (a JPEG stream) and a P6 PPM file; false with the reason.
bool WritePicture(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height, std::string* why);
bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height, std::string* why);
