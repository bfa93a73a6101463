// Renders the panels' pictures from the program's own sky scene:
//   nx_scene_shots <data folder> <frames folder>
// writes MEDIA/panels/Observer/Observ<n><t>.pic and the generic ObservSD/S1/OD.pic of the
// Observer panel and MEDIA/MPREVIEW/MPreview.pic into the data folder (which holds the
// catalogues and textures the scene reads), and one folder of frames for each of the 12
// motion-preview rows, <frames folder>/MP<row>/frame_0000.ppm ... (P6, 200 x 200), which
// the movie encoder turns into the preview's movies. Fixed times: the same pictures on
// every run.
#include "tools/scene_shots/scene_camera.h"
#include "tools/scene_shots/shots.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_scene_shots <data folder> <frames folder>\n");
        return 2;
    }
    // Off screen: the scene's projection depends on the screen's size, the same on
    // every machine here.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string data = argv[1];
    const fs::path observer = fs::path(data) / "MEDIA" / "panels" / "Observer";
    const fs::path preview = fs::path(data) / "MEDIA" / "MPREVIEW";
    const fs::path frames = argv[2];
    std::error_code ec;
    // The folders this builder owns start empty: no picture or frame of an earlier run
    // stands in for one this run did not write.
    fs::remove_all(observer, ec);
    fs::remove_all(frames, ec);
    fs::create_directories(observer, ec);
    fs::create_directories(preview, ec);
    const auto started = std::chrono::steady_clock::now();
    std::string why;
    int failures = 0;
    for (const ObserverShot& shot : ObserverShots()) {
        SceneCamera camera(data);
        std::vector<uint8_t> rgb;
        if (!camera.Ok() || !RenderObserverShot(camera, shot, rgb) ||
            !WritePicture((observer / shot.name).string(), rgb, kObserverPictureWidth, kObserverPictureHeight, &why)) {
            std::fprintf(stderr, "%s: not written %s\n", shot.name.c_str(), why.c_str());
            ++failures;
        }
    }
    {
        SceneCamera camera(data);
        std::vector<uint8_t> rgb;
        if (!RenderPreviewBackground(camera, rgb) ||
            !WritePicture((preview / "MPreview.pic").string(), rgb, kPreviewBackgroundWidth, kPreviewBackgroundHeight,
                          &why)) {
            std::fprintf(stderr, "MPreview.pic: not written %s\n", why.c_str());
            ++failures;
        }
    }
    for (int row = 0; row < kPreviewRows; ++row) {
        char name[16];
        std::snprintf(name, sizeof name, "MP%02d", row);
        const fs::path folder = frames / name;
        fs::create_directories(folder, ec);
        SceneCamera camera(data);
        std::vector<std::vector<uint8_t>> pictures;
        if (!RenderPreviewRow(camera, row, pictures)) {
            std::fprintf(stderr, "%s: frames not drawn\n", name);
            ++failures;
            continue;
        }
        for (size_t k = 0; k < pictures.size(); ++k) {
            char file[32];
            std::snprintf(file, sizeof file, "frame_%04zu.ppm", k);
            if (!WritePpm((folder / file).string(), pictures[k], kPreviewSize, kPreviewSize, &why)) {
                std::fprintf(stderr, "%s/%s: %s\n", name, file, why.c_str());
                ++failures;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("scene pictures drawn in %.1f s\n", seconds);
    return failures || SceneCameraMessages() ? 1 : 0;
}
