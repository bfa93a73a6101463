// The globe texture reader over arbitrary bytes: the trailer and its layout, the
// scrambled JPEG, the shape file (the bytes again, read against the trailer's layout),
// and a file that passes is built into its mesh and drawn.
#include "globe/globe_draw.h"
#include "globe/globe_texfile.h"
#include "framework/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (JpegSetQuiet(true), true);
    (void)quiet;
    const int part = int(size % 4);
    std::vector<uint8_t> file(data, data + size);
    SlotPicture pic;
    std::string why;
    const int decoded = DecodeTextureFile(file, part, pic, why);
    std::vector<uint8_t> shapeBytes(data, data + size);
    std::vector<MeshPoint> shape;
    const bool hasShape = decoded == 0 && ReadShapeFile(shapeBytes, pic.layout, shape);
    if (decoded == 0) {
        TileMesh mesh;
        if (BuildTileMesh(mesh, pic.layout, 5, part, part ? 120 : 200, 200,
                          pic.layout.kind == 3 && hasShape ? &shape : nullptr) == 0) {
            BuildVertexNormals(mesh, part != 0);
            RasterBuffer buf(48, 40, PixelFormat::Rgb565);
            GlobeScan scan;
            scan.Bind(buf.Info());
            scan.texels = pic.texels.data();
            int log2w = 0;
            while ((1 << log2w) < pic.layout.U)
                ++log2w;
            scan.texShift = 16 - log2w;
            scan.phases = true;
            const double o[9] = {0.8, 0, 0.6, 0, 1, 0, -0.6, 0, 0.8};
            GlobeTransform top;
            for (int i = 0; i < 9; ++i)
                top.m[i] = int32_t(o[i] * 0.1 * 4096);
            top.tx = 3 * 4096, top.ty = -2 * 4096, top.tz = 2048 * 4096;
            MeshDrawParams q;
            q.cx = 24, q.cy = 20;
            q.projectionScale = 4096;
            q.centreDepth = top.tz;
            q.pass = part ? 1 : 0;
            q.ringSplit = part != 0;
            q.phases = true;
            DrawTileMesh(scan, mesh, top, q);
        }
    }
    if (JpegUseCount() != 0)
        __builtin_trap();
    return 0;
}
