// Writes the fuzzers' seeds: real files made by the data builders and by the program's
// own writers, one folder per fuzz target under the folder given.
//
//   nx_fuzz_seeds <folder>
#include "../tools/deepsky_fixture.h"
#include "../tools/stars_fixture.h"
#include "document/docstate.h"
#include "document/nx3doc.h"
#include "filters/kwindexwriter.h"
#include "globe/globe_texfile.h"
#include "model3d/model_file.h"
#include "fuzz_files.h"
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "sky/stars.h"
#include "tools/lib/feature_build.h"
#include "tools/lib/figure_writer.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/milkyway_build.h"
#include "tools/lib/planets_info.h"
#include "tools/lib/planets_kepler.h"
#include "tools/lib/spritedesigns.h"
#include "tools/lib/spritefile.h"
#include "usercat/recordunits.h"
#include "usercat/usercatfiles.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string g_out;

void Seed(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    const fs::path dir = fs::path(g_out) / target;
    fs::create_directories(dir);
    nxfuzz::WriteFile((dir / name).string(), bytes);
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int AnswerBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

// The small star catalogue of the star tests, made by the catalogue builder.
void StarSeeds()
{
    const std::string folder = nxfuzz::Folder() + "stars";
    fs::create_directories(folder);
    const auto stars = starsfx::FixtureStars();
    starsfx::WriteCatalogue(stars, folder);
    auto file = [&](const char* name) { return ReadAll(folder + "/" + name); };
    Seed("fuzz_stars", "fixture", nxfuzz::JoinFiles({file("ST_RAM_3.DAT"), file("ST_HIP.SPH"), file("NAMES.BIN"),
                                                     file("st_desc.bas"), file("st_desc.add"), file("st_desc.dms")}));
    Seed("fuzz_stars", "bright_only", nxfuzz::JoinFiles({file("ST_RAM_3.DAT"), {}, file("NAMES.BIN"), {}, {}, {}}));
    Seed("fuzz_deepstars", "fixture", nxfuzz::JoinFiles({file("ST_HD.SPH"), file("ST_SPH_3.DAT")}));
    Seed("fuzz_deepstars", "hd_only", nxfuzz::JoinFiles({file("ST_HD.SPH"), {}}));

    // The user's own stars: a count, then records of 100 bytes (name, number,
    // luminosity and spectral classes, magnitude, place and distance).
    std::vector<uint8_t> user(4 + 2 * kUserStarRecordSize, 0);
    user[0] = 2;
    auto put = [&](int i, const char* name, int32_t id, double mag, double ra, double dec, double dist) {
        uint8_t* p = user.data() + 4 + i * kUserStarRecordSize;
        std::memcpy(p, name, std::min<size_t>(16, std::strlen(name)));
        std::memcpy(p + 16, &id, 4);
        const int32_t lum = 3, spectral = 20;
        std::memcpy(p + 24, &lum, 4);
        std::memcpy(p + 28, &spectral, 4);
        std::memcpy(p + 36, &mag, 8);
        std::memcpy(p + 76, &ra, 8);
        std::memcpy(p + 84, &dec, 8);
        std::memcpy(p + 92, &dist, 8);
    };
    put(0, "My star", 7, 5.0, 0.17, 0.35, 100.0);
    put(1, "Unknown distance", 8, 5.5, 3.9, -0.5, 0.0);
    Seed("fuzz_userstars", "two_stars", user);
}

void PlanetSeeds()
{
    std::vector<plinfo::Body> bodies;
    std::string why;
    if (!plinfo::ReadTable(NX_SOURCE_DIR "/data/planets/pl_info.tsv", bodies, &why)) {
        std::fprintf(stderr, "pl_info.tsv: %s\n", why.c_str());
        std::exit(1);
    }
    const std::vector<uint8_t> info = plinfo::Encode(bodies);
    Seed("fuzz_plinfo", "PL_INFO.DAT", info);
    // The record reader with the planets table's own field list and record size.
    std::vector<uint8_t> records = {18, 2, uint8_t(int8_t(-10)), 4, 4, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 68, 5};
    records.insert(records.end(), info.begin(), info.end());
    Seed("fuzz_records", "pl_info_records", records);
    Seed("fuzz_kepler", "KEPLTABL.DAT", kepltabl::Encode(kepltabl::Build()));
    std::ifstream magnetic(NX_SOURCE_DIR "/data/planets/PL_INFO2.TXT", std::ios::binary);
    Seed("fuzz_plinfo2", "PL_INFO2.TXT",
         std::vector<uint8_t>((std::istreambuf_iterator<char>(magnetic)), std::istreambuf_iterator<char>()));
}

void SettingsSeeds()
{
    NXSetMessageBoxTestHook(AnswerBox);
    CNX3Doc doc;
    doc.InitNewDocument();
    const std::vector<uint8_t> fresh = doc.SaveSettingsBytes();
    Seed("fuzz_nx3draw", "new_document.nx3", fresh);
    Seed("fuzz_settings", "new_document.nx3", fresh);
    // Stars, planets and their labels on, the natural sky colour on.
    DisplaySettings& d = doc.GetDisplaySettings();
    d.m_starsOn = 1;
    d.m_planetsOn = 1;
    d.m_starLabels = 1;
    d.m_naturalSkyColor = 1;
    Seed("fuzz_nx3draw", "stars_planets.nx3", doc.SaveSettingsBytes());
    // The first asteroid followed by its precise orbit at the start of the time range:
    // an integration over millennia, of which one frame does a share.
    d.m_asteroidsOn = 1;
    d.m_showSelectedAsteroid = 1;
    d.m_asteroidPreciseOrbit = 1;
    d.m_selectedAsteroid.SetCatalogueIndex(0);
    doc.SetTimeValue(0, 0.5, 0);
    Seed("fuzz_nx3draw", "asteroid_precise_orbit_at_jd0.nx3", doc.SaveSettingsBytes());

    // The installation's settings, written by the program's own writer.
    const std::string config = nxfuzz::Folder() + "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const struct {
        const char *key, *value;
    } keys[] = {{"ShowTooltips", "1"},        {"Home", "10 20 30 0 3"}, {"Alignment", "3"},
                {"Sections", "284"},          {"CDPath", "/media/cdrom"}, {"WorkDir", "/home/user/Nimbolux"},
                {"USER", "\\User_Catalog"}};
    for (const auto& k : keys)
        WritePrivateProfileString("Nimbolux 3", k.key, k.value, "TOLVAR.INI");
    WritePrivateProfileString("Other", "Key", "value", "TOLVAR.INI");
    Seed("fuzz_tolvar", "TOLVAR.INI", ReadAll(config + "/nimbolux/TOLVAR.INI"));
}

void PictureSeeds()
{
    // A picture in the loading picture's format (a JPEG), small: a sky ramp with a star.
    const int w = 24, h = 16;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(10 * y);
            p[1] = uint8_t(20 + 8 * y);
            p[2] = uint8_t(60 + 10 * y);
            if (x == 7 && y == 5)
                p[0] = p[1] = p[2] = 255;
        }
    std::vector<uint8_t> jpeg;
    std::string why;
    if (EncodeJpeg(rgb, w, h, 90, jpeg, &why))
        Seed("fuzz_pic", "sky.pic", jpeg);

    // Globe textures: a small scrambled JPEG in the tile layout, a raw one, and a shape.
    {
        TileLayout l = StandardTileLayout(0, 0);
        std::vector<uint8_t> map(size_t(l.U) * l.H * 3, 90), tex;
        if (EncodeJpeg(map, l.U, l.H, 60, tex, &why)) {
            ScrambleTextureJpeg(tex);
            Seed("fuzz_texture", "Io_1", MakeTextureFile(tex, l));
        }
        l.kind = 0;
        // 3-D models: a small textured sphere with and without its optional chunks.
        {
            const std::vector<uint16_t> px(16 * 8, 0x07E0);
            const std::vector<ModelChunk> chunks = {{"poly", MakeModelMesh(MakeSphereMesh(8, 4))},
                                                    {"hots", {1, 2, 3}},
                                                    {"_img", MakeModelPicture(16, 8, px)}};
            Seed("fuzz_model3d", "sphere", MakeModelFile({1, 2}, chunks, "seed"));
            Seed("fuzz_model3d", "sphere_plain", MakeModelFile({}, {chunks[0]}, ""));
            // With two coarser versions of the mesh for narrower drawings.
            ModelMesh lod = MakeSphereMesh(16, 8);
            for (const auto& [widest, columns] : {std::pair<uint32_t, int>{10, 4}, {40, 8}}) {
                const ModelMesh c = MakeSphereMesh(columns, columns / 2);
                lod.coarser.push_back({widest, c.vertices, c.triangles});
            }
            Seed("fuzz_model3d", "sphere_lod", MakeModelFile({1, 2}, {{"poly", MakeModelMesh(lod)}, chunks[2]}, ""));
        }
        Seed("fuzz_texture", "raw_1", MakeTextureFile(std::vector<uint8_t>(size_t(l.U) * l.H * 2, 0x5A), l));
        l.kind = 3;
        Seed("fuzz_texture", "Phobos_1.s",
             MakeShapeFile(std::vector<MeshPoint>(size_t(TileVertexCount(l)), MeshPoint{120, -80, 60})));
    }

    // The planets' point sprites and the solid symbols, made by the sprite builder.
    for (const SpriteSetDesign& design : {DesignPlanetSprites(), DesignSmallBodySprites()})
        Seed("fuzz_sprites", design.fileName, EncodeSpriteFile(design.box, design.frames));

    // Packed DIBs: 8 bits with a palette, 24 bits, as a .bmp file holds them after its
    // file header.
    auto dib = [](int bits, int w, int h) {
        BITMAPINFOHEADER bi{};
        bi.biSize = sizeof bi;
        bi.biWidth = w;
        bi.biHeight = h;
        bi.biPlanes = 1;
        bi.biBitCount = WORD(bits);
        bi.biCompression = BI_RGB;
        const int colours = bits <= 8 ? 1 << bits : 0;
        const size_t stride = (size_t(w) * size_t(bits) + 31) / 32 * 4;
        std::vector<uint8_t> out(sizeof bi + 4 * size_t(colours) + stride * size_t(h));
        std::memcpy(out.data(), &bi, sizeof bi);
        for (int i = 0; i < colours; ++i)
            for (int c = 0; c < 3; ++c)
                out[sizeof bi + 4 * size_t(i) + size_t(c)] = uint8_t(i);
        for (size_t i = sizeof bi + 4 * size_t(colours); i < out.size(); ++i)
            out[i] = uint8_t(i * 7);
        return out;
    };
    Seed("fuzz_gui_dib", "grey8.dib", dib(8, 5, 3));
    Seed("fuzz_gui_dib", "rgb24.dib", dib(24, 4, 4));
    Seed("fuzz_gui_dib", "mono1.dib", dib(1, 9, 2));

    // A resource bundle with strings and a table, written by the bundle writer.
    NXModule bundle;
    bundle.AddString(1, "Nimbolux");
    bundle.AddString(57600, "Ready");
    const char table[] = "500\tA control\t0\tcontrol.htm\n";
    bundle.AddResource(RT_RCDATA, MAKEINTRESOURCE(1), table, DWORD(sizeof table));
    const std::string bundlePath = nxfuzz::Folder() + "strings.nxres";
    if (bundle.SaveBundle(bundlePath.c_str()))
        Seed("fuzz_resbundle", "strings.nxres", ReadAll(bundlePath));

    // An archive of the kinds the archive fuzzer reads: a string, a number, a double
    // and the two arrays, written by the archive writer.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << BYTE(0) << CString("Orion") << BYTE(1) << DWORD(2451545) << BYTE(2) << 37.5;
        CDWordArray numbers;
        numbers.Add(1);
        numbers.Add(70000);
        ar << BYTE(3);
        numbers.Serialize(ar);
        CStringArray names;
        names.Add("Betelgeuse");
        names.Add("Rigel");
        ar << BYTE(4);
        names.Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE> archive = file.Detach();
    Seed("fuzz_archive", "kinds", std::vector<uint8_t>(archive.begin(), archive.end()));
}

// Figure streams of each kind as the builders write them: straight and curved patches,
// a cut-out group, and a Milky Way region with a hole.
void FigureSeeds()
{
    auto square = [](double lon, double lat, double half, bool curve) {
        FigureItemSource s;
        s.reference[0] = lon;
        s.reference[1] = lat;
        const double c[5][2] = {{lon - half, lat - half}, {lon + half, lat - half}, {lon + half, lat + half},
                                {lon - half, lat + half}, {lon - half, lat - half}};
        for (int k = 0; k < 4; ++k) {
            FigurePatchSource p;
            p.curve = curve;
            for (int i = 0; i < 4; ++i) {
                p.point[i][0] = c[k][0] + (c[k + 1][0] - c[k][0]) * i / 3;
                p.point[i][1] = c[k][1] + (c[k + 1][1] - c[k][1]) * i / 3;
            }
            s.patches.push_back(p);
        }
        return s;
    };
    FigureItemSource group;
    group.group = true;
    group.kind = 1;
    group.children = {square(0, 88, 1.5, true), square(0, 88, 0.5, false)};
    ConstellationFigureSource c;
    c.id = 59;
    const double corners[4][2] = {{350, 86}, {10, 86}, {10, 89}, {350, 89}};
    std::memcpy(c.corners, corners, sizeof corners);
    c.children = {group, square(0, 85, 1, false)};
    Seed("fuzz_figures", "constellation", WriteConstellationFigureFile({c}));
    GalaxyFigureSource g;
    g.id = 31;
    g.centre[1] = 88;
    std::memcpy(g.corners, corners, sizeof corners);
    g.child = group;
    Seed("fuzz_figures", "galaxy", WriteGalaxyFigureFile({g}));
    MilkyWayRegion region;
    region.grey = 0.6;
    for (int k = 0; k <= 4; ++k)
        region.ring.push_back({double(90 * (k % 4)), 80});
    region.holes.push_back({{350, 84}, {10, 84}, {10, 86}, {350, 86}, {350, 84}});
    MilkyWayRegion inner;
    inner.ring = {{0, 60}, {20, 60}, {20, 70}, {0, 60}};
    Seed("fuzz_figures", "milkyway", WriteMilkyWayFile({region, inner}));
}

// The panels' layout resource as the program holds it, and the menu and feature files the
// data build wrote.
void PanelSeeds()
{
    HMODULE module = GetModuleHandle(nullptr);
    if (HRSRC res = FindResource(module, MAKEINTRESOURCE(768), RT_RCDATA)) {
        const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
        Seed("fuzz_panel_layout", "layout768", std::vector<uint8_t>(p, p + SizeofResource(module, res)));
    }
    const std::string tree = NX_BUILD_DIR;
    auto read = [](const std::string& path) { return ReadAll(path); };
    const std::vector<uint8_t> menu = read(tree + "/MEDIA/panels/Pop_menu.dat");
    if (!menu.empty())
        Seed("fuzz_popmenu", "pop_menu", menu);
    for (const char* body : {"venus", "moon"}) {
        const std::vector<uint8_t> nms = read(tree + "/CATALOGS/features/" + body + ".nms");
        const std::vector<uint8_t> top = read(tree + "/CATALOGS/features/" + body + ".top");
        if (nms.empty() || top.empty() || nms.size() > 0xFFFF)
            continue;
        std::vector<uint8_t> both = {uint8_t(nms.size()), uint8_t(nms.size() >> 8)};
        both.insert(both.end(), nms.begin(), nms.end());
        both.insert(both.end(), top.begin(), top.end());
        Seed("fuzz_features", body, both);
        Seed("fuzz_location_files", body, both);
    }
    // The page lists of the hypertext books as authored.
    for (const char* book : {"ASTDICT", "PHOTOGAL", "RECORD_BREAKERS", "HELP_MANUAL"})
        Seed("fuzz_pagelist", book, ReadAll(std::string(NX_SOURCE_DIR) + "/data/books/MEDIA/" + book + "/prev_next.dat"));
    // A surface-feature file and the icon strip, made by the feature builder's writers:
    // two bytes giving the feature file's length, the file, then the strip.
    {
        std::string why;
        const std::vector<uint8_t> drawing = ReadAll(std::string(NX_SOURCE_DIR) + "/data/features/emmv_g.txt");
        const std::vector<uint8_t> strip = IconStripFromDrawing(std::string(drawing.begin(), drawing.end()), why);
        const std::vector<uint8_t> file = WriteFeatureFile(
            {{0, 0, 2, "Centre", 10}, {20, -15, 3, "Mare", 300}, {-10, 30, 0, "City", 5}, {5, 5, 1, "Dome", 1}}, why);
        if (!strip.empty() && !file.empty()) {
            std::vector<uint8_t> both = {uint8_t(file.size()), uint8_t(file.size() >> 8)};
            both.insert(both.end(), file.begin(), file.end());
            both.insert(both.end(), strip.begin(), strip.end());
            Seed("fuzz_feature_file", "four_features", both);
        }
    }
}

}  // namespace

// The small deep-sky catalogue of the deep-sky tests, made by the catalogue builder,
// with one user object; and the same without names or table.
void DeepSkySeeds()
{
    const std::string folder = nxfuzz::Folder() + "deepsky/";
    fs::create_directories(folder);
    DeepSkyBuild build;
    std::string why;
    if (!deepskyfx::BuildFixture(folder, build, &why)) {
        std::fprintf(stderr, "nx_fuzz_seeds: deep-sky fixture: %s\n", why.c_str());
        std::exit(1);
    }
    auto file = [&](const char* name) { return ReadAll(folder + name); };
    std::vector<uint8_t> user(kDeepSkyUserHeaderSize + kDeepSkyUserRecordSize, 0);
    uint8_t* e = user.data() + kDeepSkyUserHeaderSize;
    std::memcpy(e, "My cluster", 10);
    const int32_t id = 5;
    std::memcpy(e + 36, &id, 4);
    e[44] = kDsOpenCluster;
    const double v[6] = {7.0, 10.0, 10.0, -1.0, 1.0, -0.5};
    std::memcpy(e + 52, v, sizeof v);
    Seed("fuzz_deepsky", "fixture", nxfuzz::JoinFiles({file("non_st_float.sph"), file("ns_names.bin"),
                                                       file("CATALOGS.TAB"), file("GAL.DAT"), user}));
    Seed("fuzz_deepsky", "catalogue_only", nxfuzz::JoinFiles({file("non_st_float.sph"), {}, {}, {}, {}}));
}

// A keyword index of three names and the topic file beside it, from the writers.
void FindSeeds()
{
    TopicFileWriter topics;
    const uint32_t centre = topics.AddLine("SET DIRECTION CENTERON", "6 4");
    topics.AddLine("SET DIRECTION TYPE", "2");
    const std::vector<KeywordEntry> entries = {{"Jupiter", {topics.AddTopic(1, centre, 1), topics.AddTopic(2, centre, 2)}},
                                               {"NGC 224", {1}}, {"Vega (Alpha Lyr)", {2}}};
    Seed("fuzz_keyword_index", "three_names.kwd", WriteKeywordIndex(entries, true, nullptr));
    Seed("fuzz_keyword_index", "topics.idx", topics.Write(nullptr));
}

// A sound of each kind the players read, and a page list and a presentation script.
void PlayerSeeds()
{
    for (const char* name : {"sine_ima.wav", "stereo_ima.wav", "sine_decoded16.wav"})
        Seed("fuzz_wave", name, ReadAll(std::string(NX_SOURCE_DIR) + "/tests/data/media/" + name));
    const std::string list = "! the pages of a book\nSubDirs\n{\npage1.htm\n! a comment\npage2.htm\n}\n";
    Seed("fuzz_playerscripts", "prev_next.dat", std::vector<uint8_t>(list.begin(), list.end()));
    const std::string script =
        "ENTRY\t1\t2\nPICT\tMedia:Lectures:Lect1:s1.pic\t6000\nENTRY\t2\t0\nPSND\tMedia:a.pic\tMedia:b.wav\n";
    Seed("fuzz_playerscripts", "script.txt", std::vector<uint8_t>(script.begin(), script.end()));
}

// The three constellation files the data build wrote; the target hands each input to all
// three readers.
void ConstellationSeeds()
{
    for (const char* name : {"CS_BOUN.DAT", "CS_PAT.DAT", "CS_INFO.DAT"}) {
        const std::vector<uint8_t> bytes = ReadAll(std::string(NX_BUILD_DIR) + "/CATALOGS/" + name);
        if (bytes.empty()) {
            std::fprintf(stderr, "nx_fuzz_seeds: %s is missing from the data tree\n", name);
            std::exit(1);
        }
        Seed("fuzz_constellations", name, bytes);
    }
}

// A user catalogue file of each kind, written by the program's own writer: the kind's page
// number, then the file (its kind word and two records named after objects of the sky).
void UserCatalogueSeeds()
{
    const char* const names[kUserKindCount][2] = {
        {"Vesta", "Pallas"}, {"Halley", "Encke"}, {"Voyager 2", "Pioneer 10"}, {"Vega", "Mira"}, {"M 31", "NGC 7000"}};
    for (int page = 0; page < kUserKindCount; ++page) {
        const UserKindInfo& kind = UserKindAt(page);
        const std::string path = nxfuzz::Folder() + kind.fileName;
        for (const char* name : names[page]) {
            std::vector<uint8_t> working(kind.recordSize, 0);
            std::memcpy(working.data(), name, std::min(std::strlen(name), kind.nameSize - 1));
            AppendUserRecord(path, kind, working.data(),
                             [&](uint8_t* record, int32_t id) { RecordToStoredUnits(kind.kind, record, id); });
        }
        std::vector<uint8_t> seed = {uint8_t(page)};
        const std::vector<uint8_t> file = ReadAll(path);
        if (file.size() < 4 + 2 * kind.recordSize) {
            std::fprintf(stderr, "nx_fuzz_seeds: the user catalogue writer wrote no %s\n", kind.fileName);
            std::exit(1);
        }
        seed.insert(seed.end(), file.begin(), file.end());
        Seed("fuzz_usercat", kind.fileName, seed);
    }
}

// The Sky Diary's files as the data build wrote them, five in one input (SplitFiles in
// fuzz_files.h): the meteor showers, the descriptions, the constellations of the month's
// candidates, the close-approach objects, and each of the night diagram's Moon pictures.
void SkyDiarySeeds()
{
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : {"CATALOGS/meteor.ctl", "CATALOGS/SkyDiary.txt", "CATALOGS/constellations.ctl",
                             "CATALOGS/stars.ctl", "MEDIA/SkyDiary/Moon0.bmp", "MEDIA/SkyDiary/Moon1.bmp",
                             "MEDIA/SkyDiary/Moon2.bmp", "MEDIA/SkyDiary/Moon3.bmp"}) {
        files.push_back(ReadAll(std::string(NX_BUILD_DIR) + "/" + name));
        if (files.back().empty()) {
            std::fprintf(stderr, "nx_fuzz_seeds: %s is missing from the data tree\n", name);
            std::exit(1);
        }
    }
    for (size_t moon = 4; moon < 8; ++moon) {
        const std::vector<std::vector<uint8_t>> input = {files[0], files[1], files[2], files[3], files[moon]};
        Seed("fuzz_skydiary", ("moon" + std::to_string(moon - 4)).c_str(), nxfuzz::JoinFiles(input));
    }
}

// The filter pages' lists: the name indexes and spacecraft files of the data build (their
// first records) and the user catalogues the program's writer made above, in the order the
// target splits its input: asteroid index, comet index, spacecraft descriptions and
// phases, user asteroids, comets and spacecraft.
void FilterListSeeds()
{
    auto built = [](const char* relative, size_t record, size_t records) {
        std::vector<uint8_t> bytes = ReadAll(std::string(NX_BUILD_DIR) + "/" + relative);
        if (bytes.size() < record) {
            std::fprintf(stderr, "nx_fuzz_seeds: %s is missing from the data tree\n", relative);
            std::exit(1);
        }
        bytes.resize(std::min(bytes.size(), record * records));
        return bytes;
    };
    const std::vector<uint8_t> asteroids = built("INDEX/fastrds.idx", 20, 64);
    const std::vector<uint8_t> comets = built("INDEX/FCOMNAM.IDX", 52, 64);
    const std::vector<uint8_t> craft = built("CATALOGS/UO_Desc.dat", 84, 64);
    const std::vector<uint8_t> phases = built("CATALOGS/UOO_Desc.dat", 290, 64);
    std::vector<std::vector<uint8_t>> user;
    for (int page = 0; page < 3; ++page)   // asteroids, comets, spacecraft: UserCatalogueSeeds wrote them
        user.push_back(ReadAll(nxfuzz::Folder() + UserKindAt(page).fileName));
    Seed("fuzz_filter_lists", "built_lists", nxfuzz::JoinFiles({asteroids, comets, craft, phases, user[0], user[1], user[2]}));
    // The same lists each cut inside a record.
    auto cut = [](std::vector<uint8_t> v) {
        v.resize(v.size() - std::min<size_t>(v.size(), 7));
        return v;
    };
    Seed("fuzz_filter_lists", "cut_lists",
         nxfuzz::JoinFiles({cut(asteroids), cut(comets), cut(craft), cut(phases), cut(user[0]), cut(user[1]), cut(user[2])}));
}

// The hypertext pages the build wrote, each alone, and a page of every kind of link with its
// page list and a second page; the About box's area texts.
void HypertextSeeds()
{
    const std::string media = std::string(NX_BUILD_DIR) + "/MEDIA/";
    for (const char* page : {"ASTDICT/START.HTM", "ASTDICT/A/ABSOLUTE_MAGNITUDE.HTM", "PHOTOGAL/START.htm",
                             "PHOTOGAL/PLANETS/SATURN.HTM", "RECORD_BREAKERS/CONTENT.HTM",
                             "HELP_MANUAL/BASICS/SKY_VIEW.HTM", "GUIDED_TOURS/THE_ESSENTIALS.HTM"}) {
        const std::vector<uint8_t> bytes = ReadAll(media + page);
        if (bytes.empty())
            continue;
        std::string name = page;
        for (char& c : name)
            if (c == '/')
                c = '_';
        Seed("fuzz_hypertext_page", name.c_str(), nxfuzz::JoinFiles({bytes, {}, {}}));
    }
    const std::string links =
        "<html><head><title>Links</title></head><body><p><a href=\"script:MEDIA:PAGES:LIST.TXT\">all</a> "
        "<a href=\"popup:0:Moon\">Moon</a> <a href=\"gtour:MEDIA:Tours:Solar.gtr;The solar system;0;1;\">tour</a> "
        "<a href=\"load:MEDIA:Tours:Solar.nx3\">load</a> <a href=\"center:x\">c</a> "
        "<a href=\"P2.HTM#x\" title=\"&lt;b&gt;tip\">next</a> <img src=\"P2.HTM\"></p></body></html>";
    const std::string list = "MEDIA\\PAGES\\\nPAGE.HTM\nP2.HTM\n";
    Seed("fuzz_hypertext_page", "links_and_script",
         nxfuzz::JoinFiles({std::vector<uint8_t>(links.begin(), links.end()), std::vector<uint8_t>(list.begin(), list.end()),
                            ReadAll(media + "PHOTOGAL/PLANETS/SATURN.HTM")}));
    const std::vector<uint8_t> about = ReadAll(media + "About/About.txt");
    if (!about.empty())
        Seed("fuzz_about_text", "About.txt", about);
}

// The show scripts the data build wrote, each with its button script (the logo has none),
// and entries that only lead to each other.
void ShowScriptSeeds()
{
    const std::string media = std::string(NX_BUILD_DIR) + "/MEDIA/";
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const std::vector<uint8_t> logo = ReadAll(media + "Start/Logo.txt"), start = ReadAll(media + "Start/Start.txt"),
                               startButtons = ReadAll(media + "Start/StartBut.txt");
    if (logo.empty() || start.empty() || startButtons.empty()) {
        std::fprintf(stderr, "nx_fuzz_seeds: the start-up scripts are missing from the data tree\n");
        std::exit(1);
    }
    Seed("fuzz_showscript", "logo", nxfuzz::JoinFiles({logo, {}}));
    Seed("fuzz_showscript", "start", nxfuzz::JoinFiles({start, startButtons}));
    for (int n = 1; n <= 10; ++n) {
        const std::string num = std::to_string(n);
        const std::vector<uint8_t> script = ReadAll(media + "Lectures/Lect" + num + "/Script.txt"),
                                   buttons = ReadAll(media + "Lectures/Lect_" + num + ".txt");
        if (!script.empty())
            Seed("fuzz_showscript", ("lecture" + num).c_str(), nxfuzz::JoinFiles({script, buttons}));
    }
    Seed("fuzz_showscript", "entry_loop", nxfuzz::JoinFiles({text("ENTRY\t1\t1\n"), startButtons}));
    Seed("fuzz_showscript", "entry_ring",
         nxfuzz::JoinFiles({text("ENTRY\t1\t2\nENTRY\t2\t1\nPICT\tMedia:Start:s1.pic\t10\n"), startButtons}));
    // Buttons and pictures placed, sized and cut from the strip at the ends of the number range.
    Seed("fuzz_showscript", "buttons_far_away",
         nxfuzz::JoinFiles({start, text("OPTIONS_MEDIA\tMedia:Start:StartBut.pic\n"
                                        "OPTION\t1\t2147483647\t2147483647\t2147483647\t2147483647\t2147483647\t2147483647\n"
                                        "OPTION\t2\t-2147483648\t-2147483648\t-2147483648\t-2147483648\t-2147483648\t-2147483648\n"
                                        "PICT\t3\t100\t100\t2147483647\t36\t0\t2147483647\n")}));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_fuzz_seeds <folder>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_out = argv[1];
    StarSeeds();
    PlanetSeeds();
    SettingsSeeds();
    PictureSeeds();
    FigureSeeds();
    PanelSeeds();
    DeepSkySeeds();
    FindSeeds();
    PlayerSeeds();
    ConstellationSeeds();
    UserCatalogueSeeds();
    SkyDiarySeeds();
    FilterListSeeds();
    HypertextSeeds();
    ShowScriptSeeds();
    return 0;
}
