// The renderer's texture memory and texture files as the program runs them: with no
// picture of its own left to free it asks the scene to drop its constellation pictures,
// and a texture or shape file it cannot open is told once, after the frame, with the
// body left undrawn.
#include "app/nx3view.h"
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "globe/globe_texfile.h"
#include "sky/constellations.h"
#include "sky/sky.h"

#include "framework/fw.h"
#include "tools/lib/jpegwriter.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

std::filesystem::path g_textureFolder;

// The texture folder of the data tree is the test's own folder.
const char* TestTextures(const char* virtualPath)
{
    static std::string out;
    const std::string v = virtualPath;
    const std::string prefix = ":Media:Texture";
    if (v.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    out = g_textureFolder.string() + (v.size() > prefix.size() ? "/" + v.substr(prefix.size() + 1) : "");
    return out.c_str();
}

int Lit(const RasterBuffer& buf)
{
    int n = 0;
    for (int row = 0; row < buf.Info().height; ++row)
        for (int col = 0; col < buf.Info().width; ++col)
            n += buf.Pixel(col, row) != 0;
    return n;
}

// The program's scene, made on first use; its start-up messages answered at once.
T_Sky* Scene()
{
    NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
    return GetSkyScene();
}

}  // namespace

// The budget holds the first globe's picture but not the second's (a finer level):
// the first is unloaded, then the scene's constellation pictures are dropped, and the
// second globe, still without room, falls back to its disc.
TEST(TextureMemory, WithNoSlotLeftTheScenesPicturesAreFreed)
{
    T_Sky* sky = Scene();
    ASSERT_NE(sky, nullptr);
    T_Constellations* constellations = sky->GetConstellationsLayer();
    ASSERT_NE(constellations, nullptr);
    constellations->m_pictures.decoded[7].grey.assign(400, 1);

    T_GlobeRenderer g;
    GlobeDrawState& st = g.DrawState();
    RasterBuffer buf(160, 160, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    ASSERT_EQ(0, st.slots.Load(3, 0, 0, 0, PixelFormat::Rgb565));
    g.m_textureBudget = int32_t(st.slots.bytesInUse);  // exactly Mars's coarsest picture
    st.slots.UnloadAll();

    FillRaster(info, RGB(0, 0, 0));
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 80, 80, 1e9, 3, kIdentity, 1.0, 1, nullptr, 20));
    EXPECT_EQ(1u, st.slots.LoadOrder().size());
    EXPECT_EQ(1u, constellations->m_pictures.decoded.size()) << "the pictures stay while a slot can go";

    FillRaster(info, RGB(0, 0, 0));
    EXPECT_EQ(2, g.DrawBody(nullptr, &info, 80, 80, 1e9, 4, kIdentity, 1.0, 1, nullptr, 70));
    EXPECT_TRUE(st.slots.LoadOrder().empty());
    EXPECT_TRUE(constellations->m_pictures.decoded.empty()) << "the scene's picture cache was not asked";
    EXPECT_GT(Lit(buf), 3000) << "the flat disc";
    EXPECT_EQ(0, sky->FreePictureCache(0, 0));
}

// Unreadable files: a texture that is a folder, a shape file that is missing. Each is told
// once however many slots share it and however often it is drawn, through the scene's
// after-frame messages, and the body is not drawn.
TEST(TextureMemory, AnUnreadableFileIsToldOnceAfterTheFrame)
{
    T_Sky* sky = Scene();
    ASSERT_NE(sky, nullptr);
    sky->TakeFrameMessages();
    g_textureFolder = std::filesystem::path(NX_BUILD_DIR) / "tests/texture_memory_tree";
    std::filesystem::remove_all(g_textureFolder);
    std::filesystem::create_directories(g_textureFolder / "Sun_3");  // not a file
    // Deimos's picture (kind 3) without its shape file beside it.
    const int level = GlobeDetailLevel(12, 0, 70);
    TileLayout l = StandardTileLayout(0, level);
    l.kind = 3;
    std::vector<uint8_t> jpeg;
    std::string why;
    ASSERT_TRUE(EncodeJpeg(std::vector<uint8_t>(size_t(l.U) * l.H * 3, 150), l.U, l.H, 90, jpeg, &why)) << why;
    ScrambleTextureJpeg(jpeg);
    const std::vector<uint8_t> file = MakeTextureFile(jpeg, l);
    const std::string deimos = TextureSlotName(12, 0, level, 0);
    std::ofstream(g_textureFolder / deimos, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                     std::streamsize(file.size()));
    FW_SetMediaResolver(TestTextures);

    T_GlobeRenderer g;
    RasterBuffer buf(160, 160, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    FillRaster(info, RGB(0, 0, 0));
    // Each drawing is a frame: what it told is taken after it.
    std::vector<std::string> told;
    auto frame = [&](int body, double distanceKm, double radius) {
        EXPECT_EQ(4, g.DrawBody(nullptr, &info, 80, 80, distanceKm, body, kIdentity, 1.0, 1, nullptr, radius));
        for (std::string& text : sky->TakeFrameMessages())
            told.push_back(text);
    };
    // The Sun at three sizes (all its levels share one file), and again.
    for (double radius : {20.0, 70.0, 200.0, 20.0})
        frame(10, 1e10, radius);
    frame(12, 1e6, 70);
    frame(12, 1e6, 70);
    FW_SetMediaResolver(nullptr);
    EXPECT_EQ(0, Lit(buf)) << "no disc for a body whose file cannot be read";
    const std::vector<std::string> expected = {
        "Couldn't open file: " + (g_textureFolder / "Sun_3").string(),
        "Couldn't open file: " + (g_textureFolder / deimos).string() + ".s",
    };
    EXPECT_EQ(expected, told);
}

namespace {

std::string g_cutWhenOpened;

// Halves the named file once the reader has opened it and taken its length.
void CutWhenOpened(const std::string& path)
{
    if (path == g_cutWhenOpened)
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

}  // namespace

// A picture or shape file that gives fewer bytes than it had when it was opened is a
// reading error of its own, told with the file's name; a file that was already cut when
// opened is read whole and fails as a picture that cannot be decoded, with nothing told.
TEST(TextureMemory, AFileComingShortOfItsLengthIsAReadingError)
{
    g_textureFolder = std::filesystem::path(NX_BUILD_DIR) / "tests/texture_short_tree";
    const int level = GlobeDetailLevel(12, 0, 70);
    TileLayout l = StandardTileLayout(0, level);
    l.kind = 3;
    std::vector<uint8_t> jpeg;
    std::string why;
    ASSERT_TRUE(EncodeJpeg(std::vector<uint8_t>(size_t(l.U) * l.H * 3, 150), l.U, l.H, 90, jpeg, &why)) << why;
    ScrambleTextureJpeg(jpeg);
    const std::vector<uint8_t> picture = MakeTextureFile(jpeg, l);
    const std::vector<uint8_t> shape =
        MakeShapeFile(std::vector<MeshPoint>(size_t(2 * (l.S + 1) * (l.C - 1) * l.R), MeshPoint{0, 0, 0}));
    const std::string path = (g_textureFolder / TextureSlotName(12, 0, level, 0)).string();
    auto write = [](const std::string& file, const std::vector<uint8_t>& bytes, size_t length) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(length));
    };
    struct Case {
        const char* what;
        std::string cutWhenOpened;
        bool cutOnDisk;
        std::string message;
    };
    const Case cases[] = {
        {"whole", "", false, ""},
        {"picture cut while it is read", path, false, "Error of reading: " + path},
        {"shape cut while it is read", path + ".s", false, "Error of reading file: " + path + ".s"},
        {"picture cut on disk", "", true, ""},
    };
    FW_SetMediaResolver(TestTextures);
    g_GlobeServices.textureFileOpened = CutWhenOpened;
    for (const Case& c : cases) {
        std::filesystem::remove_all(g_textureFolder);
        std::filesystem::create_directories(g_textureFolder);
        write(path, picture, c.cutOnDisk ? picture.size() / 2 : picture.size());
        write(path + ".s", shape, shape.size());
        g_cutWhenOpened = c.cutWhenOpened;
        SlotPicture out;
        const int result = DataTreeSlotPicture(12, 0, level, 0, out);
        EXPECT_EQ(c.message, out.message) << c.what;
        if (c.cutOnDisk)
            EXPECT_TRUE(result == 1 || result == 2) << c.what << ": " << result;
        else
            EXPECT_EQ(c.message.empty() ? 0 : 4, result) << c.what;
    }
    g_GlobeServices.textureFileOpened = nullptr;
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(g_textureFolder);
}
