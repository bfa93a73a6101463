// The filter box's Spacecraft page: the craft of the built-in catalogue and of a user
// file, the phases of a mission dated in the user's date format, "Change time to:" moving
// the working time and back, the precise orbit allowed only with it, and what choosing
// another craft undoes.
#include "document/preferences.h"
#include "filters/picturewnd.h"
#include "filters/spacecraftpage.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace filtertest;

namespace {

// Runs a script against the open Spacecraft page. The scripts change the sheet's working document
// and end with Cancel, so the fixture's own document can be compared afterwards.
class SpacecraftPage : public FilterBoxFixture {
protected:
    bool Open(std::function<void(CFiltersSheet&, CSpacecraftFilterPage&)> script)
    {
        return OpenPage<CSpacecraftFilterPage>(4, std::move(script));
    }
};

// Sends the notice a control would send, then lets whatever it posted run before the checks.
void Command(CWnd& p, int id, int code = 0)
{
    p.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
    NXPumpMessages(3);
}

// Row -1, which a list box returns when nothing is selected, gives an empty text.
std::string Text(CListBox& list, int row)
{
    CString t;
    if (row >= 0)
        list.GetText(row, t);
    return std::string(t);
}

// SetCurSel sends no notice of its own, so the selection change is sent by hand; without it the
// page would not learn of the new row. The search from -1 begins at the top of the list.
void SelectRow(CSpacecraftFilterPage& p, const char* name)
{
    p.GetList().SetCurSel(p.GetList().FindStringExact(-1, name));
    Command(p, CSpacecraftFilterPage::kList, LBN_SELCHANGE);
}

}  // namespace

// Julian days begin at noon, so a fraction of 0.1040293537 is 149.8 minutes after 12:00, or
// 14:29.8. The text says 14:29: minutes are cut, not rounded. Format 0 puts the month first, 1 the
// day and 2 the year.
TEST(SpacecraftPhases, ThePhaseTextFollowsTheDateFormat)
{
    // Voyager 2's launch: JD 2443376.104 is 1977 August 20, 14:29.
    struct Case {
        int format;
        const char* text;
    };
    for (const Case& c : {Case{0, "Voyager 2     08.20.1977  14:29 "}, Case{1, "Voyager 2     20.08.1977  14:29 "},
                          Case{2, "Voyager 2     1977.08.20  14:29 "}})
        EXPECT_EQ(CSpacecraftFilterPage::PhaseText("Voyager 2", 2443376, 0.1040293537, c.format), c.text) << c.format;
}

TEST_F(SpacecraftPage, TheDocumentsCraftIsSelectedWithItsPhasesInFileOrder)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_selectedSpacecraft.SetCatalogueIndex(1);   // Voyager 2
    // -1 stands for no phase chosen, and the page then opens with Change time off.
    d.m_selectedSpacecraftIndex = -1;
    g_Preferences.m_dateFormat = 2;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CSpacecraftFilterPage& p) {
        CListBox& list = p.GetList();
        ASSERT_EQ(list.GetCount(), 8);
        EXPECT_EQ(Text(list, 0), "Cassini");   // sorted by the list
        EXPECT_EQ(Text(list, list.GetCurSel()), "Voyager 2");
        // The row differs from the catalogue index: the sorted list has at least Cassini and New
        // Horizons ahead of Voyager 2, so the page has to translate the row to index 1.
        EXPECT_EQ(p.GetSpacecraftId(list.GetCurSel()), 1);
        CListBox& phases = p.GetPhaseList();
        ASSERT_EQ(phases.GetCount(), 5);
        EXPECT_EQ(Text(phases, 0), "Voyager 2     1977.08.20  14:29 ");
        // The phases are filled in for reading, but cannot be chosen until Change time is on.
        EXPECT_FALSE(phases.IsWindowEnabled());
        EXPECT_EQ(p.GetMissionTime(4).startDay, 2447763);   // the last phase starts at Neptune
        EXPECT_EQ(p.IsDlgButtonChecked(CSpacecraftFilterPage::kChangeTime), BST_UNCHECKED);
        s.OnCancel();
    }));
    // The preferences are global and outlive this test, so the format is put back for the others.
    g_Preferences.m_dateFormat = 0;
}

// The order of the clicks matters: the same precise orbit box is refused before Change time is on,
// accepted after it, and cleared again when Change time goes off.
TEST_F(SpacecraftPage, ChangeTimeMovesTheWorkingTimeAndThePreciseOrbitNeedsIt)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_selectedSpacecraft.SetCatalogueIndex(2);   // Pioneer 10
    d.m_selectedSpacecraftIndex = -1;
    d.m_spacecraftPreciseOrbit = 0;
    int32_t docDay = 0;
    double docFraction = 0;
    // The document's own time is noted first, for comparison once Change time is off and again
    // after Cancel.
    doc->GetTimeValue(docDay, docFraction);
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CSpacecraftFilterPage& p) {
        CNX3Doc& work = *s.GetWorkDoc();
        // A reference into the working document, so each check below sees the page's latest
        // change.
        const DisplaySettings& w = work.GetDisplaySettings();
        // The precise orbit without Change time clears itself.
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        EXPECT_EQ(p.IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_EQ(w.m_spacecraftPreciseOrbit, 0);
        // Change time on: the first phase, and the working time at its start.
        ClickBox(p, CSpacecraftFilterPage::kChangeTime);
        EXPECT_EQ(p.GetPhaseList().GetCurSel(), 0);
        EXPECT_TRUE(p.GetPhaseList().IsWindowEnabled());
        int32_t day = 0;
        double fraction = 0;
        work.GetTimeValue(day, fraction);
        // This is 1972 March 3, about 01:49. The tolerance of 1e-6 day is under a tenth of a
        // second, well above the roughly 5e-10 day a double can resolve at this size.
        EXPECT_NEAR(day + fraction, 2441379.5761851324, 1e-6);
        EXPECT_EQ(w.m_selectedSpacecraftIndex, 0);
        // The second phase.
        p.GetPhaseList().SetCurSel(1);
        // Selecting the row by code sends nothing, so the phase change has to be announced.
        Command(p, CSpacecraftFilterPage::kPhases, LBN_SELCHANGE);
        EXPECT_EQ(w.m_selectedSpacecraftIndex, 1);
        ClickBox(p, CSmallBodyFilterPage::kPreciseOrbit);
        EXPECT_EQ(w.m_spacecraftPreciseOrbit, 1);
        EXPECT_TRUE(p.GetTimeStepField()->IsWindowEnabled());
        // Change time off: the document's time again, and no precise orbit.
        ClickBox(p, CSpacecraftFilterPage::kChangeTime);
        work.GetTimeValue(day, fraction);
        EXPECT_EQ(day, docDay);
        EXPECT_NEAR(fraction, docFraction, 1e-9);
        EXPECT_EQ(w.m_spacecraftPreciseOrbit, 0);
        EXPECT_EQ(w.m_selectedSpacecraftIndex, -1);
        EXPECT_FALSE(p.GetPhaseList().IsWindowEnabled());
        s.OnCancel();
    }));
    int32_t day = 0;
    double fraction = 0;
    doc->GetTimeValue(day, fraction);
    EXPECT_EQ(day, docDay);   // Cancel: the document's time is untouched
}

TEST_F(SpacecraftPage, ChoosingAnotherCraftClearsChangeTimeAndThePreciseOrbit)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_selectedSpacecraft.SetCatalogueIndex(0);   // Voyager 1
    // Phase 0 is stored in the document, and that is what makes the page open with Change time
    // checked.
    d.m_selectedSpacecraftIndex = 0;
    d.m_spacecraftPreciseOrbit = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CSpacecraftFilterPage& p) {
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(p.IsDlgButtonChecked(CSpacecraftFilterPage::kChangeTime), BST_CHECKED);
        EXPECT_EQ(p.IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_CHECKED);
        SelectRow(p, "New Horizons");
        EXPECT_EQ(p.IsDlgButtonChecked(CSpacecraftFilterPage::kChangeTime), BST_UNCHECKED);
        EXPECT_EQ(p.IsDlgButtonChecked(CSmallBodyFilterPage::kPreciseOrbit), BST_UNCHECKED);
        EXPECT_FALSE(p.GetPhaseList().IsWindowEnabled());
        EXPECT_EQ(w.m_selectedSpacecraft.m_index, 4);
        // The phase belonged to the previous craft, so it is dropped along with the precise orbit
        // that depended on it.
        EXPECT_EQ(w.m_selectedSpacecraftIndex, -1);
        EXPECT_EQ(w.m_spacecraftPreciseOrbit, 0);
        // A search backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(Text(p.GetPhaseList(), 0).rfind("New Horizons", 0), 0u);
        // No craft selected: the index is stored as -1.
        p.GetList().SetCurSel(-1);
        // The notice comes from the phase list, yet the page stores the craft selection anew as
        // well: the index goes from 4 to -1.
        Command(p, CSpacecraftFilterPage::kPhases, LBN_SELCHANGE);
        EXPECT_EQ(w.m_selectedSpacecraft.m_kind, 0);
        EXPECT_EQ(w.m_selectedSpacecraft.m_index, -1);
        s.OnCancel();
    }));
}

// Both craft have an epoch that differs from the start of their validity, so the start time shows
// which of the two the page took.
TEST_F(SpacecraftPage, UserCraftStartAtTheirEpochOrValidity)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "work" / "User_Catalog";
    std::filesystem::create_directories(folder);
    // The page finds the user catalogue through these two entries, so they and the file must be in
    // place before it opens.
    WritePrivateProfileString("Nimbolux 3", "WorkDir", (std::filesystem::current_path() / "work").c_str(), "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
    {
        // The enclosing block closes the stream, so the file is completely written before the page
        // reads it.
        std::ofstream out(folder / "user_Spacecraft.ctl", std::ios::binary);
        const uint8_t header[4] = {4, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(header), 4);
        struct Craft {
            const char* name;
            int32_t id, body, epochDay;
            double epochFraction, validFrom, validTo;
        };
        for (const Craft& c : {Craft{"Orbiter", 42, 2, 2451545, 0.25, 2451000.5, 2452000.5},
                               Craft{"Mars probe", 43, 3, 2451700, 0.0, 2451600.75, 2451900.5}}) {
            // Starting from zeros leaves the unused fields 0 and, as at most 99 bytes of the name
            // are copied, keeps its closing zero at byte 99.
            uint8_t rec[314] = {};
            std::strncpy(reinterpret_cast<char*>(rec), c.name, 99);
            // The fields are copied bytewise because offsets such as 134 and 142 do not suit the
            // alignment of their types. The day of the epoch is at 138 but its fraction is far off
            // at 222.
            std::memcpy(rec + 100, &c.id, 4);
            std::memcpy(rec + 134, &c.body, 4);
            std::memcpy(rec + 138, &c.epochDay, 4);
            std::memcpy(rec + 142, &c.validFrom, 8);
            std::memcpy(rec + 150, &c.validTo, 8);
            std::memcpy(rec + 222, &c.epochFraction, 8);
            out.write(reinterpret_cast<const char*>(rec), sizeof rec);
        }
    }
    // A user craft is stored by its id with a flag added, not by its row; the flag makes the page
    // open on the user catalogue.
    doc->GetDisplaySettings().m_selectedSpacecraft.SetInt32(int32_t(43 | USER_OBJECT_FLAG));
    doc->GetDisplaySettings().m_selectedSpacecraftIndex = -1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CSpacecraftFilterPage& p) {
        EXPECT_EQ(p.GetCatalogue(), 1);
        ASSERT_EQ(p.GetList().GetCount(), 2);
        EXPECT_EQ(Text(p.GetList(), p.GetList().GetCurSel()), "Mars probe");
        // 2451600.75 is split into day 2451600 and fraction 0.75; the epoch, 2451700, is passed
        // over.
        EXPECT_EQ(p.GetMissionTime(0).startDay, 2451600);   // not about the Earth: its validity
        EXPECT_DOUBLE_EQ(p.GetMissionTime(0).startFraction, 0.75);
        SelectRow(p, "Orbiter");
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(uint32_t(w.m_selectedSpacecraft.AsInt32()), 42u | USER_OBJECT_FLAG);
        EXPECT_EQ(p.GetMissionTime(0).startDay, 2451545);   // about the Earth: its epoch
        EXPECT_DOUBLE_EQ(p.GetMissionTime(0).startFraction, 0.25);
        // The end comes from the validity here too: 2452000.5 gives day 2452000.
        EXPECT_EQ(p.GetMissionTime(0).endDay, 2452000);
        // The main catalogue again.
        Command(p, CSmallBodyFilterPage::kFirstCatalogueItem);
        EXPECT_EQ(p.GetList().GetCount(), 8);
        // Changing the catalogue selects no craft, so there are no phases to list.
        EXPECT_EQ(p.GetPhaseList().GetCount(), 0);
        s.OnCancel();
    }));
}
