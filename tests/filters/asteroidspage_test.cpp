// The filter box's Asteroids page: its controls against the asteroid settings of the
// working copy, stored values out of range, the coupled diameter sliders, the asteroid
// list over the built-in name index and over a user file (rows, search, selection), and
// the rule that only one of the asteroid, comet and spacecraft has a precise orbit.
#include "filters/asteroidspage.h"
#include "filters/cometspage.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "filters/spacecraftpage.h"
#include "panels/controls.h"
#include "sky/sky.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace filtertest;

namespace {

// Base of the asteroid page tests. A test prepares the document through doc before opening the
// box, and the script then sees a working copy through GetWorkDoc. Each script ends with OnCancel,
// so checks made after Open returns show what the document itself kept.
class AsteroidsPage : public FilterBoxFixture {
protected:
    // 2 is the page's index in the sheet; the Comets page is found at 3 in the precise orbit test.
    bool Open(std::function<void(CFiltersSheet&, CAsteroidsFilterPage&)> script)
    {
        return OpenPage<CAsteroidsFilterPage>(2, std::move(script));
    }
    // A user asteroid file in a user folder of this run's own: (name, id) records.
    void WriteUserAsteroids(const std::vector<std::pair<const char*, int32_t>>& records)
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "work" / "User_Catalog";
        std::filesystem::create_directories(folder);
        // The two profile entries have to agree with folder above: WorkDir holds the part up to
        // "work" and USER the rest, with its leading backslash.
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (std::filesystem::current_path() / "work").c_str(),
                                  "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
        // Opening without append truncates, so each call replaces the records of an earlier one.
        std::ofstream out(folder / "user_Asteroids.ctl", std::ios::binary);
        // Records start at offset 4, right behind this header. With an empty record list the
        // header is the whole file, which the empty list test relies on.
        const uint8_t header[4] = {2, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(header), 4);
        for (const auto& [name, id] : records) {
            // A record is 136 bytes: the name in bytes 0 to 15, the id in bytes 16 to 19, the rest
            // zero. Copying at most 15 characters into the zeroed record leaves byte 15 as the
            // terminator, so a longer name is cut but still ends.
            uint8_t rec[136] = {};
            std::strncpy(reinterpret_cast<char*>(rec), name, 15);
            // The id is stored in the machine's own byte order, unlike the number in the built-in
            // index, whose high byte comes first.
            std::memcpy(rec + 16, &id, 4);
            out.write(reinterpret_cast<const char*>(rec), sizeof rec);
        }
    }
};

// Sends the notification alone, with code 0 and no control handle. It does not toggle a check box,
// so tests can use it to make the page store its controls without changing them.
void Command(CWnd& p, int id)
{
    p.SendMessage(WM_COMMAND, WPARAM(id), 0);
    NXPumpMessages(3);
}

// Moves the slider and then sends the release message itself, so the page handles the new
// positions as the end of a drag. Both ends travel as 16-bit halves of one LPARAM, low end in the
// low word.
void Release(CAsteroidsFilterPage& p, int id, int low, int high)
{
    p.GetSlider(id)->SetValues(low, high, TRUE);
    p.SendMessage(UM_SLIDER_RELEASED, WPARAM(id), MAKELPARAM(low, high));
    NXPumpMessages(2);
}

// A row past the end gives an empty string, which the name index test checks.
std::string RowText(CAsteroidListWnd& list, int row)
{
    CString t;
    list.GetItemText(row, t);
    return std::string(t);
}

// The built-in name index of the data tree.
std::vector<uint8_t> NameIndex()
{
    // If the file can't be opened the result is an empty vector; the size check in the calling
    // test then stops it before any record is read.
    std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "fastrds.idx", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// All cases run in one open box on the same working copy, so their order matters: "Hilda off"
// needs the groups switched on before it, and "labels off keep their kind" starts from the 12 that
// the case above it leaves.
TEST_F(AsteroidsPage, EachControlWritesItsAsteroidSetting)
{
    using D = const DisplaySettings&;
    struct Case {
        const char* what;
        std::function<void(CAsteroidsFilterPage&)> act;
        std::function<void(D)> check;
    };
    const Case cases[] = {
        {"all groups", [](CAsteroidsFilterPage& p) { Command(p, CAsteroidsFilterPage::kAll); },
         [](D d) {
             for (int i = 0; i < 13; ++i)
                 EXPECT_EQ(d.m_asteroidGroups[i], 1) << i;
         }},
        {"Hilda off", [](CAsteroidsFilterPage& p) { ClickBox(p, CAsteroidsFilterPage::kFirstGroup + 7); },
         [](D d) { EXPECT_EQ(d.m_asteroidGroups[7], 0); }},
        {"no groups", [](CAsteroidsFilterPage& p) { Command(p, CAsteroidsFilterPage::kNone); },
         [](D d) {
             for (int i = 0; i < 13; ++i)
                 EXPECT_EQ(d.m_asteroidGroups[i], 0) << i;
         }},
        {"areas", [](CAsteroidsFilterPage& p) { Command(p, CAsteroidsFilterPage::kFirstShowItem + 1); },
         [](D d) { EXPECT_EQ(d.m_asteroidDisplayMode, 2); }},
        {"numbers as labels",
         [](CAsteroidsFilterPage& p) {
             // Unchecking first makes the click switch the labels on whatever the stored setting
             // was. The setting joins both choices, 10 for on plus the kind, so item 2 gives 12,
             // and 2 once the labels are off.
             p.CheckDlgButton(CAsteroidsFilterPage::kLabels, BST_UNCHECKED);
             ClickBox(p, CAsteroidsFilterPage::kLabels);
             Command(p, CAsteroidsFilterPage::kFirstLabelItem + 2);
         },
         [](D d) { EXPECT_EQ(d.m_asteroidLabels, 12); }},
        {"labels off keep their kind", [](CAsteroidsFilterPage& p) { ClickBox(p, CAsteroidsFilterPage::kLabels); },
         [](D d) { EXPECT_EQ(d.m_asteroidLabels, 2); }},
        {"diameters 100 .. 10 km", [](CAsteroidsFilterPage& p) { Release(p, CAsteroidsFilterPage::kDiameterSlider, 10, 20); },
         [](D d) {
             // The diameter scale is logarithmic and runs backwards: position p stands for 10^(3 -
             // p/10) km. Position 10 is 100 km and 20 is 10 km, so the slider's low end fills the
             // upper limit [1] and its high end the lower limit [0]. Position 15 gives the 31.6 km
             // of the next case.
             EXPECT_FLOAT_EQ(d.m_asteroidDiameterRange[1], 100.f);
             EXPECT_FLOAT_EQ(d.m_asteroidDiameterRange[0], 10.f);
         }},
        {"labelled down to 31.6 km", [](CAsteroidsFilterPage& p) { Release(p, CAsteroidsFilterPage::kLabelSlider, 10, 15); },
         [](D d) { EXPECT_NEAR(d.m_asteroidLabelDiameter, 31.6228f, 1e-3); }},
        {"eccentricity 0.1 .. 0.35",
         [](CAsteroidsFilterPage& p) { Release(p, CAsteroidsFilterPage::kEccentricitySlider, 10, 35); },
         [](D d) {
             // This scale is linear in hundredths and runs forwards, so the low end goes to [0]:
             // 10 is 0.1 and 35 is 0.35.
             EXPECT_FLOAT_EQ(d.m_asteroidEccentricityRange[0], 0.1f);
             EXPECT_FLOAT_EQ(d.m_asteroidEccentricityRange[1], 0.35f);
         }},
        {"selected asteroid as area", [](CAsteroidsFilterPage& p) { Command(p, CSmallBodyFilterPage::kFirstLevel + 1); },
         [](D d) { EXPECT_EQ(d.m_selectedAsteroidMode, 2); }},
        {"as icon", [](CAsteroidsFilterPage& p) { Command(p, CSmallBodyFilterPage::kFirstLevel + 2); },
         [](D d) { EXPECT_EQ(d.m_selectedAsteroidMode, 1); }},
        {"its label, orbit and path",
         [](CAsteroidsFilterPage& p) {
             // Levels 3, 4 and 5 are label, orbit and path. Command doesn't press a button, so its
             // check has to be set before the page reads it.
             for (int i = 3; i < 6; ++i) {
                 p.GetLevelButton(i)->SetCheck(true);
                 Command(p, CSmallBodyFilterPage::kFirstLevel + i);
             }
         },
         [](D d) {
             EXPECT_EQ(d.m_selectedAsteroidLabel, 1);
             EXPECT_EQ(d.m_selectedAsteroidOrbit, 1);
             EXPECT_EQ(d.m_selectedAsteroidPath, 1);
         }},
        {"show selected", [](CAsteroidsFilterPage& p) { ClickBox(p, CAsteroidsFilterPage::kShowSelected); },
         [](D d) { EXPECT_EQ(d.m_showSelectedAsteroid, 1); }},
        {"auto time step", [](CAsteroidsFilterPage& p) { Command(p, CSmallBodyFilterPage::kFirstTimeStepItem + 1); },
         [](D d) { EXPECT_EQ(d.m_asteroidIntegratorStep, 1); }},
    };
    doc->GetDisplaySettings().m_showSelectedAsteroid = 0;
    // Mode 3 is neither of the values the level cases expect (2 for area, 1 for icon), so both
    // have to write the setting to pass.
    doc->GetDisplaySettings().m_selectedAsteroidMode = 3;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.act(p);
            c.check(s.GetWorkDoc()->GetDisplaySettings());
        }
        // No case names this switch, yet it must be on in the working copy after the whole run.
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_asteroidsOn, 1);
        s.OnCancel();
    }));
    EXPECT_EQ(doc->GetDisplaySettings().m_showSelectedAsteroid, 0);   // Cancel keeps the document
}

TEST_F(AsteroidsPage, StoredValuesOutOfRangeShowTheLastItemsAndTheSliderLimits)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    // The items count from 0 and the modes from 1, as item 1 stored mode 2 above. Mode 7 lies past
    // the last item, 2, and shows as that one.
    d.m_asteroidDisplayMode = 7;
    d.m_asteroidLabels = 15;   // on, kind 5
    d.m_asteroidDiameterRange[0] = 0.1f;   // position 40, limited to 30
    d.m_asteroidDiameterRange[1] = 1000.f;
    // 30 - 10 * log10(50) is 13.01, so the label slider stands at 13.
    d.m_asteroidLabelDiameter = 50.f;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        EXPECT_EQ(p.GetShowField()->GetCurrentItem(), 2);   // Images
        EXPECT_EQ(p.GetLabelField()->GetCurrentItem(), 2);  // Numbers
        EXPECT_TRUE(p.GetLabelField()->IsWindowEnabled());
        int low = 0, high = 0;
        p.GetSlider(CAsteroidsFilterPage::kDiameterSlider)->GetValues(low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 30);
        p.GetSlider(CAsteroidsFilterPage::kLabelSlider)->GetValues(low, high);
        EXPECT_EQ(high, 13);   // 50 km
        // A command for the groups also writes back the sliders nobody touched. The lower limit
        // stored as 0.1 km therefore becomes the 1 km of the limited position 30.
        Command(p, CAsteroidsFilterPage::kAll);
        EXPECT_FLOAT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_asteroidDiameterRange[0], 1.f);
        s.OnCancel();
    }));
}

TEST_F(AsteroidsPage, TheLabelledSizeStaysInsideTheDiameterRange)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        CRangeSlider* diameter = p.GetSlider(CAsteroidsFilterPage::kDiameterSlider);
        CRangeSlider* labelled = p.GetSlider(CAsteroidsFilterPage::kLabelSlider);
        diameter->SetValues(5, 25, TRUE);
        labelled->SetValues(5, 20, TRUE);
        // The diameter slider still stands at 5 .. 25 here, so the 8 and 18 the label slider takes
        // over can only come from the message.
        p.SendMessage(UM_SLIDER_MOVED, CAsteroidsFilterPage::kDiameterSlider, MAKELPARAM(8, 18));
        int low = 0, high = 0;
        labelled->GetValues(low, high);
        EXPECT_EQ(low, 8);   // the low end follows
        EXPECT_EQ(high, 18); // pulled inside
        // Brings the diameter slider itself to the range the message announced, as the next check
        // measures the label slider against it.
        diameter->SetValues(8, 18, TRUE);
        labelled->SetValues(8, 28, TRUE);
        p.SendMessage(UM_SLIDER_MOVED, CAsteroidsFilterPage::kLabelSlider, MAKELPARAM(8, 28));
        labelled->GetValues(low, high);
        EXPECT_EQ(high, 18);
        s.OnCancel();
    }));
}

TEST_F(AsteroidsPage, TheListShowsTheNameIndexAndSelectsTheDocumentsAsteroid)
{
    const std::vector<uint8_t> index = NameIndex();
    // An index record is 20 bytes. A hundred of them guarantee that row 3 and the middle row used
    // below exist.
    ASSERT_GE(index.size(), 20u * 100);
    // A row in the middle of the index: its name and catalogue number.
    const size_t row = index.size() / 20 / 2;
    // Bytes 0 and 1 hold the catalogue number, high byte first; the zero-terminated name starts at
    // byte 2.
    const int16_t number = int16_t(uint16_t(index[20 * row] << 8 | index[20 * row + 1]));
    const std::string name(reinterpret_cast<const char*>(&index[20 * row + 2]));
    // Has to be set before Open, because the list looks for the document's asteroid when the page
    // comes up.
    doc->GetDisplaySettings().m_selectedAsteroid.SetCatalogueIndex(number);
    doc->GetDisplaySettings().m_showSelectedAsteroid = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        CAsteroidListWnd& list = p.GetList();
        EXPECT_EQ(list.GetCount(), int(index.size() / 20));
        ASSERT_EQ(list.GetCurSel(), int(row));
        EXPECT_EQ(RowText(list, int(row)), name);
        EXPECT_TRUE(list.IsScrollBarShown());
        EXPECT_EQ(RowText(list, list.GetCount()), "");   // past the end: empty
        // The search field selects by prefix; the row's catalogue number is stored.
        p.GetDlgItem(CSmallBodyFilterPage::kSearch)->SetWindowText(RowText(list, 3).c_str());
        NXPumpMessages(2);
        EXPECT_EQ(list.GetCurSel(), 3);
        // Only makes the page store its state, the selected row included; the label box itself
        // isn't toggled.
        Command(p, CAsteroidsFilterPage::kLabels);
        const int16_t stored = s.GetWorkDoc()->GetDisplaySettings().m_selectedAsteroid.m_index;
        // Row 3 starts at byte 3 * 20 = 60 of the index.
        EXPECT_EQ(stored, int16_t(uint16_t(index[60] << 8 | index[61])));
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_selectedAsteroid.m_kind, 0);
        // "Main catalog" again selects the first row ("aa" leads there).
        Command(p, CSmallBodyFilterPage::kFirstCatalogueItem);
        EXPECT_EQ(list.GetCurSel(), 0);
        s.OnCancel();
    }));
}

TEST_F(AsteroidsPage, UserAsteroidsAreSortedSearchedAndStoredByTheirIds)
{
    // The mixed case shows that sorting ignores it: plain character codes would put Gamma before
    // beta. The ids don't follow the sorted order, so an id can't be mistaken for a row.
    WriteUserAsteroids({{"vesta2", 5}, {"Gamma", 6}, {"beta", 7}, {"Alpha", 8}, {"delta", 9}});
    // The flag marks id 6 as an object of the user file, so the selection is looked up among these
    // ids and not in the built-in index.
    doc->GetDisplaySettings().m_selectedAsteroid.SetInt32(int32_t(6 | USER_OBJECT_FLAG));
    doc->GetDisplaySettings().m_showSelectedAsteroid = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        CAsteroidListWnd& list = p.GetList();
        ASSERT_EQ(list.GetCount(), 5);
        const char* sorted[] = {"Alpha", "beta", "delta", "Gamma", "vesta2"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(RowText(list, i), sorted[i]) << i;
        // Fails only if a scroll bar is shown although all rows fit.
        EXPECT_FALSE(list.IsScrollBarShown() && list.GetCount() <= list.GetVisibleRows());
        EXPECT_EQ(list.GetCurSel(), 3);   // Gamma, id 6
        // Prefix search: exact, between two names (the lower), after all, empty.
        struct Case {
            const char* key;
            int row;
        };
        // "c" falls between beta and delta and takes the lower row, 1; "zz" sorts behind vesta2
        // and stays on the last row, 4; "DEL" and "ALPHA" match whatever their case.
        for (const Case& c : {Case{"DEL", 2}, Case{"c", 1}, Case{"zz", 4}, Case{"", 0}, Case{"b", 1}, Case{"ALPHA", 0}}) {
            list.SelectPrefix(c.key);
            EXPECT_EQ(list.GetCurSel(), c.row) << c.key;
        }
        list.SetCurSel(2);   // delta
        Command(p, CAsteroidsFilterPage::kLabels);
        // What is stored is delta's id 9 with the flag, not its row 2.
        EXPECT_EQ(uint32_t(s.GetWorkDoc()->GetDisplaySettings().m_selectedAsteroid.AsInt32()), 9u | USER_OBJECT_FLAG);
        // Keys: Home and End move only the view, Up and Down the selection.
        list.SendMessage(WM_KEYDOWN, VK_END, 0);
        EXPECT_EQ(list.GetCurSel(), 2);
        // From row 2 the three presses lead to 3, then 4, and the third stays at 4.
        list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(list.GetCurSel(), 4);   // the last item keeps the selection
        list.SetCurSel(-1);
        list.SendMessage(WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(list.GetCurSel(), 0);   // Up with no selection selects the first
        // A click below the last item clears the selection.
        CRect r;
        list.GetClientRect(&r);
        // Two pixels above the bottom edge is inside the window but below the fifth row.
        list.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, r.bottom - 2));
        EXPECT_EQ(list.GetCurSel(), -1);
        s.OnCancel();
    }));
}

TEST_F(AsteroidsPage, AUserFileWithOnlyItsHeaderIsAnEmptyListAndStoresNoSelection)
{
    WriteUserAsteroids({});
    // Id 6 isn't in the file, so the next store has to replace it with -1 rather than keep it.
    doc->GetDisplaySettings().m_selectedAsteroid.SetInt32(int32_t(6 | USER_OBJECT_FLAG));
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        EXPECT_EQ(p.GetList().GetCount(), 0);
        EXPECT_EQ(p.GetList().GetCurSel(), -1);
        Command(p, CAsteroidsFilterPage::kLabels);
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_selectedAsteroid.AsInt32(), -1);
        s.OnCancel();
    }));
}

TEST_F(AsteroidsPage, OnlyOneSmallBodyHasAPreciseOrbit)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_cometPreciseOrbit = 1;
    d.m_asteroidPreciseOrbit = 0;
    d.m_showSelectedAsteroid = 1;
    d.m_selectedAsteroid.SetCatalogueIndex(0);
    // Answers the message boxes with Cancel and records their texts, until the test changes
    // Answer.
    BoxRecorder boxes(IDCANCEL);
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage& p) {
        // A reference into the working copy, so each check below reads the current values.
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        // Without a selected row the check clears itself and asks nothing.
        p.GetList().SetCurSel(-1);
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        EXPECT_EQ(p.IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_TRUE(BoxRecorder::Texts().empty());
        p.GetList().SetCurSel(0);
        // Cancel: the comet keeps its precise orbit.
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        ASSERT_EQ(BoxRecorder::Texts().size(), 1u);
        // rfind from position 0 gives 0 only if the text begins with this sentence; whatever
        // follows it is left open.
        EXPECT_EQ(BoxRecorder::Texts()[0].rfind("You have a comet precise orbit calculation currently checked on.\n", 0), 0u);
        EXPECT_EQ(p.IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_EQ(w.m_cometPreciseOrbit, 1);
        EXPECT_EQ(w.m_asteroidPreciseOrbit, 0);
        // OK: the asteroid takes it over, also on the Comets page never opened.
        BoxRecorder::Answer() = IDOK;
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        EXPECT_EQ(w.m_cometPreciseOrbit, 0);
        EXPECT_EQ(w.m_asteroidPreciseOrbit, 1);
        EXPECT_TRUE(p.GetTimeStepField()->IsWindowEnabled());
        auto* comets = dynamic_cast<CCometsFilterPage*>(s.GetPage(3));
        ASSERT_NE(comets, nullptr);
        // -1 is what the page reports while it hasn't been opened. Activating it afterwards must
        // show the box unchecked and must not take the orbit back from the asteroid.
        EXPECT_EQ(comets->GetPreciseOrbitValue(), -1);
        s.ActivatePage(3, TRUE);
        NXPumpMessages(3);
        EXPECT_EQ(comets->IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_EQ(w.m_asteroidPreciseOrbit, 1);
        // Switching it off makes the time step manual.
        p.SendMessage(WM_COMMAND, CSmallBodyFilterPage::kFirstTimeStepItem + 1, 0);
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        EXPECT_EQ(w.m_asteroidPreciseOrbit, 0);
        EXPECT_EQ(w.m_asteroidIntegratorStep, 0);
        EXPECT_FALSE(p.GetTimeStepField()->IsWindowEnabled());
        s.OnCancel();
    }));
    // The comet lost its precise orbit only in the working copy; Cancel leaves the document's
    // setting at 1.
    EXPECT_EQ(doc->GetDisplaySettings().m_cometPreciseOrbit, 1);
}

TEST_F(AsteroidsPage, CancelPutsBackTheIntegrationContextOfAPreciseOrbit)
{
    doc->GetDisplaySettings().m_asteroidPreciseOrbit = 1;
    T_Sky* sky = GetSky();
    ASSERT_NE(sky, nullptr);
    auto* context = static_cast<uint8_t*>(sky->GetIntegrationData(4));
    ASSERT_NE(context, nullptr);
    std::vector<uint8_t> before(context, context + 1200);
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CAsteroidsFilterPage&) {
        // Taken again inside the script, since the state to be restored is the one at opening and
        // not the one before Open.
        before.assign(context, context + 1200);   // as the box opened
        // Bytes 600 to 699 get a recognisable pattern in place of a real integration, so the
        // comparison after Cancel fails unless the context was put back.
        std::memset(context + 600, 0x5A, 100);   // an integration run meanwhile
        s.OnCancel();
    }));
    EXPECT_EQ(std::memcmp(context, before.data(), 1200), 0);
}
