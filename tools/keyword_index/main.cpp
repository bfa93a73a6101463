// Writes the Find dialog's keyword indexes and topic files (INDEX/find_*.kwd and .idx)
// from the catalogues already built into the data tree: the Sun, planets and moons, the
// asteroids and comets, the named and catalogued stars, the deep-sky objects and the
// constellations (their Latin and English names from CS_INFO.DAT), and the pages of the Dictionary of Astronomy and the Photo Gallery. Each name
// is filed with the topics of its object (look at, lock on, locate on, information, report,
// ephemerides) or the one topic that opens its page, each topic a run of command-language
// statements.
// usage: nx_build_keyword_index <data tree> <books folder>
// The file layouts are in filters/kwindex.h and filters/topicfile.h; their writers check
// every limit the reader relies on, and this program stops with the reason when one is
// broken. A catalogue missing from the tree leaves its indexes empty, with a warning.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "filters/kwindex.h"
#include "filters/kwindexwriter.h"
#include "filters/recordfiles.h"
#include "filters/topicfile.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constellationfiles.h"
#include "framework/searchspace.h"
#include "sky/deepsky_catalogue.h"
#include "sky/deepsky_desc.h"
#include "sky/deepsky_file.h"
#include "sky/planets.h"
#include "sky/smallbody_file.h"
#include "sky/stars_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "nx_build_keyword_index: %s\n", why.c_str());
    std::exit(1);
}

void Warn(const std::string& what) { std::fprintf(stderr, "nx_build_keyword_index: %s\n", what.c_str()); }

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f)
            Fail("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

std::string FieldText(const uint8_t* p, size_t size)
{
    size_t n = 0;
    while (n < size && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// What can be done with an object decides its topics.
enum class Family { Body, SmallBody, Fixed, Constellation };

struct Object {
    int32_t type;
    int32_t id;
    Family family;
    double locateAu = 0;   // the distance "Locate on" puts the observer at
    bool operator<(const Object& o) const { return type != o.type ? type < o.type : id < o.id; }
};

constexpr double kSmallBodyLocateAu = 2.0053761372167382e-05;   // 3000 km

// One catalogue of the Find dialog: its names and the topic file beside it.
class FindCatalogue {
public:
    explicit FindCatalogue(std::string stem) : m_stem(std::move(stem)), m_natural(UsesNaturalOrder(m_stem.c_str())) {}

    // Files a name under the object; a name already filed (in the form the reader compares,
    // in either order) is left out, so the first object given keeps it.
    bool Add(const std::string& name, const Object& o)
    {
        return File(name, [&] { return TopicsOf(o); });
    }

    // Files a name under a page of a book: its one topic runs the statement that opens
    // the page (verb "LOAD DIALOG DICTIONARY" or "LOAD DIALOG PHOTOGAL").
    bool AddPage(const std::string& name, TopicKind kind, const char* verb, const std::string& page)
    {
        return File(name, [&] {
            const auto known = m_pages.find(page);
            if (known != m_pages.end())
                return known->second;
            const uint32_t topic = m_topics.AddTopic(int(kind), m_topics.AddLine(verb, page), 1);
            return m_pages[page] = std::vector<uint32_t>{topic};
        });
    }

    size_t Count() const { return m_entries.size(); }

    void Write(const fs::path& folder)
    {
        std::string why;
        const std::vector<uint8_t> kwd = WriteKeywordIndex(m_entries, m_natural, &why);
        if (kwd.empty())
            Fail(m_stem + ".kwd: " + why);
        const std::vector<uint8_t> idx = m_topics.Write(&why);
        if (idx.empty())
            Fail(m_stem + ".idx: " + why);
        WriteFile(folder / (m_stem + ".kwd"), kwd);
        WriteFile(folder / (m_stem + ".idx"), idx);
        std::printf("%s: %zu names, %u topics, %u lines, %zu + %zu bytes\n", m_stem.c_str(), m_entries.size(),
                    m_topics.GetTopicCount(), m_topics.GetLineCount(), kwd.size(), idx.size());
    }

private:
    template <class Topics>
    bool File(const std::string& name, Topics topics)
    {
        if (name.empty())
            return false;
        const std::string n = name.substr(0, kKeywordNameMax);
        if (!m_names.insert(KeywordForm(n.c_str())).second)
            return false;
        m_entries.push_back({n, topics()});
        return true;
    }

    std::vector<uint32_t> TopicsOf(const Object& o)
    {
        const auto known = m_objects.find(o);
        if (known != m_objects.end())
            return known->second;
        char ref[48];
        std::snprintf(ref, sizeof ref, "%d %d", o.type, o.id);
        std::vector<uint32_t> topics;
        if (o.family == Family::Body || o.family == Family::SmallBody) {
            char value[64];
            std::snprintf(value, sizeof value, "%f %f %.12f", 0.0, 0.0, o.locateAu);
            const uint32_t first = m_topics.AddLine("SET POSITION OWNER", ref);
            m_topics.AddLine("SET POSITION TYPE", std::to_string(int(PositionType::TrackBody)));
            m_topics.AddLine("SET POSITION VALUE", value);
            topics.push_back(m_topics.AddTopic(int(TopicKind::LocateOn), first, 3));
        }
        const uint32_t centre = m_topics.AddLine("SET DIRECTION CENTERON", ref);
        m_topics.AddLine("SET DIRECTION TYPE", std::to_string(int(DirectionType::Locked)));
        topics.push_back(m_topics.AddTopic(int(TopicKind::LookAt), centre, 1));
        topics.push_back(m_topics.AddTopic(int(TopicKind::LockOn), centre, 2));
        if (o.family != Family::Constellation) {
            topics.push_back(m_topics.AddTopic(int(TopicKind::Information), m_topics.AddLine("LOAD DIALOG INFO", ref), 1));
            // No report is made for the Earth the observer stands on.
            if (!IsEarth(o.type, o.id))
                topics.push_back(
                    m_topics.AddTopic(int(TopicKind::Report), m_topics.AddLine("LOAD DIALOG REPORT", ref), 1));
        }
        // Ephemerides exist for what moves about the Sun and for the Sun, not for the
        // Earth the observer stands on nor for stars and deep-sky objects.
        if ((o.family == Family::Body && !IsEarth(o.type, o.id)) || o.family == Family::SmallBody) {
            topics.push_back(
                m_topics.AddTopic(int(TopicKind::Ephemerides), m_topics.AddLine("LOAD DIALOG EPHEMER", ref), 1));
        }
        m_objects[o] = topics;
        return topics;
    }

    std::string m_stem;
    bool m_natural;
    std::vector<KeywordEntry> m_entries;
    std::set<std::string> m_names;
    std::map<Object, std::vector<uint32_t>> m_objects;
    std::map<std::string, std::vector<uint32_t>> m_pages;
    TopicFileWriter m_topics;
};

// ---- The catalogues of the data tree ------------------------------------------------------

struct Named {
    std::string name;
    Object object;
};

std::vector<Named> Bodies(const fs::path& catalogs)
{
    T_Planets planets;
    const std::string path = (catalogs / "PL_INFO.DAT").string();
    if (!fs::exists(path) || !planets.LoadInfoFromFile(path.c_str()))
        Warn("no PL_INFO.DAT: the built-in body names are used");
    std::vector<Named> out;
    for (int b = 0; b < kSolarBodies; ++b) {
        const double radiusKm = GetPlanetRadius(b);
        out.push_back({planets.BodyName(b), {OBJ_BODY, b, Family::Body, 4 * radiusKm / kAuKm}});
    }
    return out;
}

struct Star {
    StarRecord record;
    std::string name;
};

std::vector<Star> Stars(const fs::path& catalogs)
{
    const std::vector<uint8_t> file = ReadBytes(catalogs / "ST_RAM_3.DAT");
    const std::vector<uint8_t> names = ReadBytes(catalogs / "NAMES.BIN");
    constexpr size_t kNameRecord = 26;
    std::vector<Star> out;
    if (file.size() < size_t(kStarIndexSize) || (file.size() - kStarIndexSize) % kStarRecordSize) {
        Warn("no usable ST_RAM_3.DAT: the star catalogues are empty");
        return out;
    }
    const size_t nameCount = names.size() % kNameRecord ? 0 : names.size() / kNameRecord;
    for (size_t at = kStarIndexSize; at + kStarRecordSize <= file.size(); at += kStarRecordSize) {
        Star s;
        DecodeStarRecord(file.data() + at, kStarRecordSize, s.record);
        if (s.record.number < 0)
            continue;
        if (s.record.nameIndex >= 0 && size_t(s.record.nameIndex) < nameCount)
            s.name = FieldText(names.data() + size_t(s.record.nameIndex) * kNameRecord, kNameRecord);
        out.push_back(std::move(s));
    }
    // Brightest first: a name shared by the components of a system goes to the brightest.
    std::stable_sort(out.begin(), out.end(),
                     [](const Star& a, const Star& b) { return a.record.magClass < b.record.magClass; });
    return out;
}

// "Alpha Lyr", "Alpha2 Cen", "b Vel", "21 And", "21 And B".
std::string BayerFlamsteed(const uint8_t d[4])
{
    static const char* const kGreek[] = {"Alpha", "Beta", "Gamma",   "Delta", "Epsilon", "Zeta",    "Eta",  "Theta",
                                         "Iota",  "Kappa", "Lambda", "Mu",    "Nu",      "Xi",      "Omicron", "Pi",
                                         "Rho",   "Sigma", "Tau",    "Upsilon", "Phi",   "Chi",     "Psi",  "Omega"};
    if (d[3] == 255)
        return "";
    char abbreviation[4];
    ConstellationAbbreviation(d[3], abbreviation);
    if (!abbreviation[0])
        return "";
    char text[64];
    if (d[0] == 255) {
        if (d[2] == 0 || d[2] == 255)
            return "";
        std::snprintf(text, sizeof text, "%d %s", d[2], abbreviation);
        std::string s = text;
        if (d[1] != 255 && d[1] >= 16)
            s += std::string(" ") + char((d[1] >> 4) + 0x40);
        return s;
    }
    std::string letter;
    if (d[0] < std::size(kGreek))
        letter = kGreek[d[0]];
    else if (d[0] > 100 && d[0] < 100 + 128)
        letter = std::string(1, char(d[0] - 100));
    else
        return "";
    const int index = d[1] == 255 ? 0 : (d[1] & 0x0F);
    if (index)
        letter += std::to_string(index);
    return letter + " " + abbreviation;
}

std::string WithName(const std::string& designation, const std::string& name)
{
    return name.empty() || name == designation ? designation : designation + " (" + name + ")";
}

struct DeepSky {
    DeepSkyRecord record;
    int32_t id;
    std::string name;
};

std::vector<DeepSky> DeepSkyObjects(const fs::path& catalogs)
{
    const std::vector<uint8_t> cat = ReadBytes(catalogs / "non_st_float.sph");
    const std::vector<uint8_t> names = ReadBytes(catalogs / "ns_names.bin");
    std::vector<DeepSky> out;
    if (cat.size() < size_t(kDeepSkyIndexSize) || (cat.size() - kDeepSkyIndexSize) % kDeepSkyRecordSize) {
        Warn("no usable non_st_float.sph: the deep-sky catalogues are empty");
        return out;
    }
    const size_t nameCount = names.size() % kDeepSkyNameRecordSize ? 0 : names.size() / kDeepSkyNameRecordSize;
    for (size_t at = kDeepSkyIndexSize; at + kDeepSkyRecordSize <= cat.size(); at += kDeepSkyRecordSize) {
        DeepSky d;
        DecodeDeepSkyRecord(cat.data() + at, d.record);
        if (d.record.number < 0)
            continue;
        d.id = int32_t(uint32_t(d.record.subtype) << 16 | uint16_t(d.record.number));
        if (d.record.nameIndex >= 0 && size_t(d.record.nameIndex) < nameCount)
            d.name = FieldText(names.data() + size_t(d.record.nameIndex) * kDeepSkyNameRecordSize, kDeepSkyNameLength);
        out.push_back(std::move(d));
    }
    // Brightest first (unknown magnitudes last), so that a shared designation goes to the
    // brightest record.
    std::stable_sort(out.begin(), out.end(),
                     [](const DeepSky& a, const DeepSky& b) { return a.record.magnitude < b.record.magnitude; });
    return out;
}

std::string NgcDesignation(const DeepSkyRecord& r)
{
    if (r.ngc == kDeepSkyNoNgc)
        return "";
    const bool ic = uint16_t(r.ngc) & kDeepSkyIcBit;
    std::string s = (ic ? "IC " : "NGC ") + std::to_string(uint16_t(r.ngc) & ~kDeepSkyIcBit);
    if (r.suffix > ' ' && r.suffix < 127)
        s += r.suffix;
    return s;
}

// ---- The books ---------------------------------------------------------------------------

// The text between <TITLE> and </TITLE> (either case), its character references for
// & < > " ' resolved and its white space folded; empty without one.
std::string PageTitle(const fs::path& page)
{
    const std::vector<uint8_t> bytes = ReadBytes(page);
    std::string text(bytes.begin(), bytes.end());
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const size_t open = upper.find("<TITLE>");
    const size_t close = open == std::string::npos ? open : upper.find("</TITLE>", open);
    if (close == std::string::npos)
        return "";
    text = text.substr(open + 7, close - open - 7);
    static const std::pair<const char*, const char*> kReferences[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : kReferences)
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += std::strlen(to))
            text.replace(at, std::strlen(from), to);
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct BookPage {
    std::string title;
    std::string folder;  // the sub-folder of the book holding the page
    std::string file;    // the page's file name
};

// The pages one level down in a book's folder (the contents page at its top is left out),
// in name order.
std::vector<BookPage> BookPages(const fs::path& book)
{
    std::vector<BookPage> out;
    std::error_code ec;
    if (!fs::is_directory(book, ec)) {
        Warn("no " + book.string() + ": its catalogue is empty");
        return out;
    }
    for (const fs::directory_entry& folder : fs::directory_iterator(book, ec)) {
        if (!folder.is_directory())
            continue;
        for (const fs::directory_entry& page : fs::directory_iterator(folder.path(), ec)) {
            std::string ext = page.path().extension().string();
            for (char& c : ext)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (!page.is_regular_file() || ext != ".HTM")
                continue;
            const std::string title = PageTitle(page.path());
            if (title.empty()) {
                Warn(page.path().string() + " has no title: left out");
                continue;
            }
            out.push_back({title, folder.path().filename().string(), page.path().filename().string()});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const BookPage& a, const BookPage& b) { return a.folder + "/" + a.file < b.folder + "/" + b.file; });
    return out;
}

// "M1 (The Crab Nebula)" for "The Crab Nebula (M1)": the designation a title ends with,
// put first; empty for a title without one.
std::string DesignationFirst(const std::string& title)
{
    const size_t open = title.rfind(" (");
    if (open == std::string::npos || title.back() != ')' || open + 3 >= title.size())
        return "";
    return title.substr(open + 2, title.size() - open - 3) + " (" + title.substr(0, open) + ")";
}

// "Hale-Bopp (C/1995 O1)" from "C/1995 O1 (Hale-Bopp)", "Halley (1P)" from "1P/Halley";
// empty for a comet known only by its designation.
std::string CometProperName(const std::string& stored)
{
    const size_t open = stored.find(" (");
    if (open != std::string::npos && stored.back() == ')')
        return stored.substr(open + 2, stored.size() - open - 3) + " (" + stored.substr(0, open) + ")";
    const size_t slash = stored.find('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < stored.size() &&
        std::isdigit(static_cast<unsigned char>(stored[0])) &&
        !std::isdigit(static_cast<unsigned char>(stored[slash + 1])))
        return stored.substr(slash + 1) + " (" + stored.substr(0, slash) + ")";
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_build_keyword_index <data tree> <books folder>\n");
        return 2;
    }
    const fs::path tree = argv[1];
    const fs::path catalogs = tree / "CATALOGS";
    const fs::path index = tree / "INDEX";
    DeepSkyCatalogue::s_report = [](const char* text) { Warn(text); };

    FindCatalogue all("find_all"), planets("find_planets"), moons("find_moons"), asteroids("find_asteroids"),
        asteroidDesignations("find_astr_pr"), comets("find_comets"), cometDesignations("find_com_des"),
        stars("find_stars"), bsc("find_stars_BSC5"), fk5("find_stars_FK5"), bayer("find_stars_BFN"),
        deepSky("find_deepsky"), messier("find_deepsky_m"), ngc("find_deepsky_ngc_ic"), rest("find_deepsky_rest"),
        latin("find_constellations_lat"), english("find_constellations_english"), dictionary("find_dictionary"),
        gallery("find_photogalery");

    // The Sun, the Moon and the planets; the moons of the planets.
    for (const Named& b : Bodies(catalogs)) {
        all.Add(b.name, b.object);
        (b.object.id <= 10 ? planets : moons).Add(b.name, b.object);
        if (b.object.id == 9)
            moons.Add(b.name, b.object);
    }

    // Constellations: Latin names with their abbreviations, and the English names the
    // program shows elsewhere, from the same file.
    std::vector<ConstellationInfoRecord> info;
    const std::vector<uint8_t> infoBytes = ReadBytes(catalogs / "CS_INFO.DAT");
    std::string why;
    if (!ParseInfoFile(infoBytes.data(), infoBytes.size(), info, &why))
        Warn("no usable CS_INFO.DAT (" + why + "): the constellation catalogues are empty");
    for (size_t c = 0; c < info.size(); ++c) {
        const Object o{OBJ_CONSTELLATION, int32_t(c), Family::Constellation};
        const std::string abbreviation = FieldText(reinterpret_cast<const uint8_t*>(info[c].abbreviation), 4);
        const std::string name = FieldText(reinterpret_cast<const uint8_t*>(info[c].name), sizeof info[c].name);
        latin.Add(WithName(name, abbreviation), o);
        all.Add(WithName(name, abbreviation), o);
        const std::string en = FieldText(reinterpret_cast<const uint8_t*>(info[c].english), sizeof info[c].english);
        if (en.empty() || !english.Add(WithName(en, name), o))
            Warn("constellation " + abbreviation + " has no English name of its own: left out of the English names");
    }

    // Stars: proper names, and the bright star, fundamental and Bayer-Flamsteed numbers.
    for (const Star& s : Stars(catalogs)) {
        const StarRecord& r = s.record;
        const Object o{OBJ_STAR, r.number, Family::Fixed};
        if (!s.name.empty()) {
            stars.Add(s.name, o);
            all.Add(s.name, o);
        }
        if (r.bsc > 0)
            bsc.Add(WithName("HR " + std::to_string(r.bsc), s.name), o);
        if (r.fk5 > 0)
            fk5.Add(WithName("FK5 " + std::to_string(r.fk5), s.name), o);
        const std::string bf = BayerFlamsteed(r.bayer);
        if (!bf.empty())
            bayer.Add(WithName(bf, s.name), o);
    }

    // Deep-sky objects: names, Messier numbers, NGC and IC numbers, other designations; the
    // catalogue of all objects holds the names, the Messier, NGC and IC numbers and the other
    // designations of the named objects.
    DeepSkyCatalogue descriptions;
    descriptions.SetFolder(catalogs.string());
    descriptions.SetUserFile((index / "no_user_objects").string());
    descriptions.Load();
    for (DeepSky& d : DeepSkyObjects(catalogs)) {
        const Object o{OBJ_DEEPSKY, d.id, Family::Fixed};
        // The label names are the first 127 of the names; every object keeps its own in
        // its description (an X-ray source its designation, which is the name it goes by).
        // Its catalogue designation is the one the description gives without the name
        // ("3C 405" for Cygnus A).
        uint8_t description[kDeepSkyDescMaxSize];
        std::string designation;
        const DeepSkyDescClass c = DeepSkyDescClassOf(d.record.subtype);
        if (c != kDdNone && descriptions.GetDescription(d.id, description)) {
            const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
            const std::string own = DescText(description, l.name, l.nameSize);
            if (!own.empty())
                d.name = own;
            if (c == kDdXRaySource) {
                designation = own;
            } else {
                PutDescText(description, l.name, l.nameSize, std::string());
                designation = DeepSkyDesignation(d.record.subtype, description, descriptions.Table().data(),
                                                 descriptions.Table().size());
            }
        }
        const std::string number = NgcDesignation(d.record);
        const std::string m = d.record.messier != kDeepSkyNoMessier ? "M " + std::to_string(d.record.messier) : "";
        if (!d.name.empty()) {
            deepSky.Add(WithName(d.name, !m.empty() ? m : !number.empty() ? number : designation), o);
            all.Add(d.name, o);
        }
        if (!m.empty()) {
            messier.Add(WithName(m, d.name), o);
            all.Add(WithName(m, d.name), o);
        }
        if (!number.empty()) {
            ngc.Add(WithName(number, m.empty() ? d.name : m), o);
            all.Add(WithName(number, m.empty() ? d.name : m), o);
        } else if (m.empty()) {
            if (!designation.empty()) {
                rest.Add(WithName(designation, d.name), o);
                // A named object is found among all objects by each of its names.
                if (!d.name.empty())
                    all.Add(WithName(designation, d.name), o);
            }
        }
    }

    // Asteroids: proper names with their numbers, and provisional designations.
    const std::vector<uint8_t> astNames = ReadBytes(catalogs / "AST_ND.DAT");
    if (astNames.empty())
        Warn("no AST_ND.DAT: the asteroid catalogues are empty");
    for (size_t i = 0; (i + 1) * kAsteroidNameRecordSize <= astNames.size() && i < kSmallBodyMaxRecords; ++i) {
        AsteroidNameRecord r;
        DecodeAsteroidName(astNames.data() + i * kAsteroidNameRecordSize, r);
        const Object o{OBJ_ASTEROID, int32_t(i), Family::SmallBody, kSmallBodyLocateAu};
        const std::string name = r.name, designation = r.designation;
        if (!name.empty()) {
            const std::string text = r.number > 0 ? name + " (" + std::to_string(r.number) + ")" : name;
            asteroids.Add(text, o);
            all.Add(text, o);
        }
        if (!designation.empty())
            asteroidDesignations.Add(WithName(designation, name), o);
    }

    // Comets: proper names and designations; the id is the comet's first element set.
    const std::vector<uint8_t> cometNames = ReadBytes(index / "FCOMNAM.IDX");
    if (cometNames.empty())
        Warn("no FCOMNAM.IDX: the comet catalogues are empty");
    for (size_t at = 0; at + kCometNameEntrySize <= cometNames.size(); at += kCometNameEntrySize) {
        CometNameEntry e;
        DecodeCometNameEntry(cometNames.data() + at, e);
        if (e.first < 0 || e.first > e.last)
            continue;
        const std::string stored = FieldText(reinterpret_cast<const uint8_t*>(e.name), sizeof e.name);
        const Object o{OBJ_COMET, e.first, Family::SmallBody, kSmallBodyLocateAu};
        cometDesignations.Add(stored, o);
        const std::string proper = CometProperName(stored);
        if (!proper.empty()) {
            comets.Add(proper, o);
            all.Add(proper, o);
        }
    }

    // The books: the dictionary's terms, each in the folder of its initial, and the photo
    // gallery's pages by their titles and by the designations their titles end with.
    const fs::path books = argv[2];
    for (const BookPage& p : BookPages(books / "ASTDICT")) {
        if (p.folder.size() != 1 || std::toupper(static_cast<unsigned char>(p.file[0])) !=
                                        std::toupper(static_cast<unsigned char>(p.folder[0]))) {
            Warn("ASTDICT/" + p.folder + "/" + p.file + " is not in the folder of its initial: left out");
            continue;
        }
        dictionary.AddPage(p.title, TopicKind::Dictionary, "LOAD DIALOG DICTIONARY", p.file);
    }
    for (const BookPage& p : BookPages(books / "PHOTOGAL")) {
        const std::string page = p.folder + ":" + p.file;
        gallery.AddPage(p.title, TopicKind::Photo, "LOAD DIALOG PHOTOGAL", page);
        gallery.AddPage(DesignationFirst(p.title), TopicKind::Photo, "LOAD DIALOG PHOTOGAL", page);
    }

    for (FindCatalogue* c : {&all, &planets, &moons, &asteroids, &asteroidDesignations, &comets, &cometDesignations,
                             &stars, &bsc, &fk5, &bayer, &deepSky, &messier, &ngc, &rest, &latin, &english,
                             &dictionary, &gallery})
        c->Write(index);
    return 0;
}
