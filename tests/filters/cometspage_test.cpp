// The filter box's Comets page: its controls against the comet settings of the working
// copy, the stored defaults beyond the sliders' ends, the selected comet from the name
// index (the element set nearest the time) and from a user file, and the list's saving
// only when it gains or loses the focus.
#include "filters/cometspage.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "filters/spacecraftpage.h"
#include "panels/controls.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace filtertest;

namespace {

// Drives the Comets page of the filter box with the messages its controls would send and checks
// the display settings of the box's working copy. Each test first puts its starting values into
// the program's document, because the page takes them up when it opens, and then passes Open a
// script that works the controls. The scripts end with OnCancel, so the choices are dropped with
// the box. Expected list rows are read from the comet name index directly, apart from the page's
// own reading.
class CometsPage : public FilterBoxFixture {
protected:
    bool Open(std::function<void(CFiltersSheet&, CCometsFilterPage&)> script)
    {
        return OpenPage<CCometsFilterPage>(3, std::move(script));
    }
    // Writes a user catalogue as the page reads it: a 4-byte header, then records of 144 bytes
    // with the name at offset 0, the id at offset 16 and zeros elsewhere. It has to be called
    // before the page is opened.
    void WriteUserComets(const std::vector<std::pair<const char*, int32_t>>& records)
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "work" / "User_Catalog";
        std::filesystem::create_directories(folder);
        // The two entries together name the folder made above, work followed by \User_Catalog; if
        // one changes, the path of the file must change with it.
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (std::filesystem::current_path() / "work").c_str(),
                                  "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
        std::ofstream out(folder / "user_Comets.ctl", std::ios::binary);
        const uint8_t header[4] = {3, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(header), 4);
        for (const auto& [name, id] : records) {
            uint8_t rec[144] = {};
            // At most 15 characters go into a zeroed record, so byte 15 stays zero and ends even a
            // long name.
            std::strncpy(reinterpret_cast<char*>(rec), name, 15);
            std::memcpy(rec + 16, &id, 4);
            out.write(reinterpret_cast<const char*>(rec), sizeof rec);
        }
    }
};

// Sends what a control or menu item would send to its page, then pumps messages so that anything
// posted in answer is done before the caller checks. Code 0 is a button click or a menu choice.
void Command(CWnd& p, int id, int code = 0)
{
    p.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
    NXPumpMessages(3);
}

// Setting the values moves only the slider; the released message is what makes the page take them
// over, so both carry the same pair.
void Release(CCometsFilterPage& p, int id, int low, int high)
{
    p.GetSlider(id)->SetValues(low, high, TRUE);
    p.SendMessage(UM_SLIDER_RELEASED, WPARAM(id), MAKELPARAM(low, high));
    NXPumpMessages(2);
}

// One name of the index with the first and last element set that belong to it; equal numbers mean
// a single set.
struct IndexRow {
    std::string name;
    int first, last;
};

// Reads records of 52 bytes: a name of up to 48 bytes, which need not end in a zero, then two
// 16-bit numbers with the high byte first, so 01 2C is 300. An unreadable file gives an empty
// list, which the caller has to check for.
std::vector<IndexRow> NameIndex()
{
    std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "FCOMNAM.IDX", std::ios::binary);
    std::vector<IndexRow> rows;
    uint8_t rec[52];
    while (in.read(reinterpret_cast<char*>(rec), 52))
        rows.push_back({std::string(reinterpret_cast<const char*>(rec), strnlen(reinterpret_cast<const char*>(rec), 48)),
                        int16_t(uint16_t(rec[48] << 8 | rec[49])), int16_t(uint16_t(rec[50] << 8 | rec[51]))});
    return rows;
}

}  // namespace

TEST_F(CometsPage, EachControlWritesItsCometSetting)
{
    using D = const DisplaySettings&;
    // act works the page and check looks at the working copy afterwards. The cases share one open
    // page, so the changes of earlier rows are still in place for later ones.
    struct Case {
        const char* what;
        std::function<void(CCometsFilterPage&)> act;
        std::function<void(D)> check;
    };
    const Case cases[] = {
        {"hyperbolic orbits", [](CCometsFilterPage& p) { ClickBox(p, CCometsFilterPage::kFirstKind + 2); },
         [](D d) { EXPECT_EQ(d.m_cometKinds[2], 1); }},
        {"images", [](CCometsFilterPage& p) { Command(p, CCometsFilterPage::kFirstShowItem + 2); },
         [](D d) { EXPECT_EQ(d.m_cometDisplayMode, 3); }},
        {"designations as labels",
         [](CCometsFilterPage& p) {
             // One setting holds both the check and the chosen label, so both are worked before it
             // is read.
             ClickBox(p, CCometsFilterPage::kLabels);
             Command(p, CCometsFilterPage::kFirstLabelItem + 1);
         },
         [](D d) { EXPECT_EQ(d.m_cometLabels, 11); }},
        {"perihelion 0.5 .. 3 AU", [](CCometsFilterPage& p) { Release(p, CCometsFilterPage::kPerihelionSlider, 5, 30); },
         [](D d) {
             // Slider positions are tenths of an AU: 5 and 30 give 0.5 and 3, and the label
             // slider's upper value of 20 gives 2.
             EXPECT_FLOAT_EQ(d.m_cometPerihelionRange[0], 0.5f);
             EXPECT_FLOAT_EQ(d.m_cometPerihelionRange[1], 3.f);
         }},
        {"labelled to 2 AU", [](CCometsFilterPage& p) { Release(p, CCometsFilterPage::kLabelSlider, 5, 20); },
         [](D d) { EXPECT_FLOAT_EQ(d.m_cometLabelPerihelion, 2.f); }},
        {"periods 10 .. 100 years", [](CCometsFilterPage& p) { Release(p, CCometsFilterPage::kPeriodSlider, 10, 20); },
         [](D d) {
             // The period slider is not linear: position 10 is 10 years and position 20 is 100, so
             // these ten steps multiply by ten.
             EXPECT_FLOAT_EQ(d.m_cometPeriodRange[0], 10.f);
             EXPECT_FLOAT_EQ(d.m_cometPeriodRange[1], 100.f);
         }},
        {"selected comet as icon with its orbit",
         [](CCometsFilterPage& p) {
             Command(p, CSmallBodyFilterPage::kFirstLevel + 2);
             // Command only sends the notification and does not press the button, so the orbit
             // button is put down first for the page to read.
             p.GetLevelButton(4)->SetCheck(true);
             Command(p, CSmallBodyFilterPage::kFirstLevel + 4);
         },
         [](D d) {
             EXPECT_EQ(d.m_selectedCometMode, 1);
             EXPECT_EQ(d.m_selectedCometOrbit, 1);
         }},
    };
    DisplaySettings& d = doc->GetDisplaySettings();
    // Clicking a box flips it, so the settings behind the clicked boxes start from zero to make
    // the outcome known.
    d.m_cometKinds[2] = 0;
    d.m_cometLabels = 0;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CCometsFilterPage& p) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.act(p);
            c.check(s.GetWorkDoc()->GetDisplaySettings());
        }
        s.OnCancel();
    }));
}

TEST_F(CometsPage, DefaultsBeyondTheSliderEndsAreSavedAtTheEnds)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    // Three of the four limits lie outside the sliders: 1e-5 and 50 AU, and 0.01 years. The 100
    // years lie inside and must come through unchanged.
    d.m_cometPerihelionRange[0] = 1e-5f;
    d.m_cometPerihelionRange[1] = 50.f;
    d.m_cometPeriodRange[0] = 0.01f;
    d.m_cometPeriodRange[1] = 100.f;
    d.m_cometDisplayMode = 0;
    d.m_cometLabels = 7;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CCometsFilterPage& p) {
        int low = 0, high = 0;
        p.GetSlider(CCometsFilterPage::kPerihelionSlider)->GetValues(low, high);
        // The stored 50 AU is held at the slider's end, 100 tenths, which is 10 AU.
        EXPECT_EQ(high, 100);
        // One command from any control saves the whole page, so the limited slider values reach
        // the settings although no slider was touched.
        Command(p, CCometsFilterPage::kFirstKind);
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_FLOAT_EQ(w.m_cometPerihelionRange[1], 10.f);
        EXPECT_FLOAT_EQ(w.m_cometPeriodRange[0], 1.f);
        EXPECT_FLOAT_EQ(w.m_cometPeriodRange[1], 100.f);
        EXPECT_EQ(w.m_cometDisplayMode, 3);   // out of range: Images
        EXPECT_EQ(w.m_cometLabels, 1);        // kind 7 reads as Designation
        s.OnCancel();
    }));
}

TEST_F(CometsPage, TheSelectedCometIsTheLastRowSpanningItsSetAndSavesTheNearestSet)
{
    // The tests below use row numbers of the index as list positions, which holds because the list
    // keeps the order of the file.
    const std::vector<IndexRow> rows = NameIndex();
    ASSERT_GT(rows.size(), 10u);
    // A comet with several element sets.
    size_t several = rows.size();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].last > rows[i].first) {
            several = i;
            break;
        }
    ASSERT_LT(several, rows.size());
    // The loop has no break: several names can span the same set, and the last such row is the one
    // the page selects.
    int expectedRow = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first <= rows[several].first && rows[several].first <= rows[i].last)
            expectedRow = int(i);
    doc->GetDisplaySettings().m_selectedComet.SetCatalogueIndex(int16_t(rows[several].first));
    doc->GetDisplaySettings().m_showSelectedComet = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CCometsFilterPage& p) {
        EXPECT_EQ(p.GetList().GetCount(), int(rows.size()));
        EXPECT_EQ(p.GetList().GetCurSel(), expectedRow);
        // Selecting a row does not save; leaving the list does.
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        // Any row but the one under test will do; it only has to differ.
        const int other = several == 0 ? 1 : 0;
        const int16_t before = w.m_selectedComet.m_index;
        p.GetList().SetCurSel(other);
        // SetCurSel sends no notification of its own, so the selection change is sent by hand.
        Command(p, CCometsFilterPage::kList, LBN_SELCHANGE);
        EXPECT_EQ(w.m_selectedComet.m_index, before);
        p.GetList().SetCurSel(int(several));
        Command(p, CCometsFilterPage::kList, LBN_KILLFOCUS);
        // The expected set comes from the comets layer, which starts from the row's first set and
        // moves to the one nearest the time. The range checks below make sure it stays with the
        // same comet.
        int16_t nearest = int16_t(rows[several].first);
        GetSky()->GetCometsLayer()->ChooseElementSet(&nearest, nullptr);
        EXPECT_EQ(w.m_selectedComet.m_index, nearest);
        EXPECT_GE(nearest, rows[several].first);
        EXPECT_LE(nearest, rows[several].last);
        s.OnCancel();
    }));
}

TEST_F(CometsPage, UserCometsAreSortedByTheListAndFoundByName)
{
    // The names are out of order and mixed in case, so the sorted list shows Arend, bennett, West
    // whatever their order in the file.
    WriteUserComets({{"West", 3}, {"bennett", 4}, {"Arend", 5}});
    // A user comet is stored as its id with the user flag set, here 4 for bennett, which tells it
    // apart from a catalogue index.
    doc->GetDisplaySettings().m_selectedComet.SetInt32(int32_t(4 | USER_OBJECT_FLAG));
    doc->GetDisplaySettings().m_showSelectedComet = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CCometsFilterPage& p) {
        CListBox& list = p.GetList();
        ASSERT_EQ(list.GetCount(), 3);
        CString text;
        list.GetText(list.GetCurSel(), text);
        EXPECT_EQ(std::string(text), "bennett");
        // The search field: a prefix, then a text between two names.
        p.GetDlgItem(CSmallBodyFilterPage::kSearch)->SetWindowText("we");
        NXPumpMessages(2);
        list.GetText(list.GetCurSel(), text);
        EXPECT_EQ(std::string(text), "West");
        // No name begins with "c"; it falls between bennett and West, and the selection goes to
        // the name before it.
        p.GetDlgItem(CSmallBodyFilterPage::kSearch)->SetWindowText("c");
        NXPumpMessages(2);
        list.GetText(list.GetCurSel(), text);
        EXPECT_EQ(std::string(text), "bennett");
        Command(p, CCometsFilterPage::kList, LBN_KILLFOCUS);
        EXPECT_EQ(uint32_t(s.GetWorkDoc()->GetDisplaySettings().m_selectedComet.AsInt32()), 4u | USER_OBJECT_FLAG);
        // Back to the main catalogue: the index again, the selection a catalogue set.
        Command(p, CSmallBodyFilterPage::kFirstCatalogueItem);
        EXPECT_GT(p.GetList().GetCount(), 3);
        s.OnCancel();
    }));
}

TEST_F(CometsPage, TakingThePreciseOrbitClearsTheOpenSpacecraftPage)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_spacecraftPreciseOrbit = 1;
    d.m_selectedSpacecraftIndex = 0;   // Change time on
    d.m_cometPreciseOrbit = 0;
    d.m_showSelectedComet = 1;
    d.m_selectedComet.SetCatalogueIndex(0);
    // Answers the question about the two precise orbits with OK and keeps its text, so the script
    // does not wait for a user.
    BoxRecorder boxes(IDOK);
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CCometsFilterPage& p) {
        // The spacecraft page is visited first because a property sheet creates a page's window
        // only when it is first shown, and the test needs its controls to exist.
        s.ActivatePage(4, TRUE);
        NXPumpMessages(3);
        auto* craft = dynamic_cast<CSpacecraftFilterPage*>(s.GetPage(4));
        ASSERT_NE(craft, nullptr);
        EXPECT_EQ(craft->IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_CHECKED);
        s.ActivatePage(3, TRUE);
        NXPumpMessages(3);
        p.GetList().SetCurSel(0);
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        ASSERT_EQ(BoxRecorder::Texts().size(), 1u);
        // rfind with position 0 can match only at the start, so this checks the opening words and
        // leaves the rest of the text free.
        EXPECT_EQ(BoxRecorder::Texts()[0].rfind("You have a spacecraft precise orbit", 0), 0u);
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(w.m_cometPreciseOrbit, 1);
        EXPECT_EQ(w.m_spacecraftPreciseOrbit, 0);
        // The spacecraft page is not the active one now, yet its check and its time step field
        // must already follow the setting, or returning to it would show an orbit that is no
        // longer taken.
        EXPECT_EQ(craft->IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_FALSE(craft->GetTimeStepField()->IsWindowEnabled());
        s.OnCancel();
    }));
}
