// The 3-D model reader over arbitrary bytes: the RIFF structure, the index and its
// checks, the mesh and picture of the model library; a file that opens is drawn.
#include "globe/globe_model.h"
#include "model3d/model_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/nx_fuzz_model3d_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The mesh parser on the bytes themselves.
    ModelMesh mesh;
    std::string why;
    ParseModelMesh(data, uint32_t(size), mesh, why);
    static uint16_t palette[256] = {0, 0x7C00, 0x03E0, 0x001F};
    const bool eight = size % 2 == 1;
    Model3D m = Model3DCreate(path.c_str(), eight ? 0x80000004u : 5u, eight ? palette : nullptr);
    if (Model3DGetError(m) == 0) {
        std::vector<uint8_t> pixels(40 * 30 * 2);
        Model3DSetTarget(m, pixels.data(), size % 3 == 0, 40, 30, eight ? 40 : 80, eight ? 8 : 16);
        // The place and scale from the input's last bytes (trailing bytes past the RIFF
        // form are not read as part of it): near the eye, far off, tiny or huge.
        float k[4] = {0.1f, -0.2f, 3.0f, 60.0f};
        if (size >= 16)
            std::memcpy(k, data + size - 16, 16);
        Model3DSetScale(m, double(k[3]));
        const double T[12] = {1, 0, 0, double(k[0]), 0, 1, 0, double(k[1]), 0, 0, 1, -double(k[2])};
        Model3DSetTransform(m, T);
        if (eight)
            Model3DSetPalette(m, palette);
        Model3DDraw(m, 0);
    }
    Model3DDestroy(m);
    return 0;
}
