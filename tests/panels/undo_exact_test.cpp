// Undo and redo bring the view back exactly: after a change of each kind made as a user
// makes it (the panels, the menus, the keys), undo shows the sky and the panels as they
// were before it and redo as they were after it, pixel for pixel and text for text, with
// no message on the way.
#include "document/nx3doc.h"
#include "framework/raster.h"
#include "panels/locationui.h"
#include "panels/objectmenus.h"
#include "platform/doc_menu.h"
#include "tests/panels/running_panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

// Menu and key commands of the main window.
constexpr UINT kZoomIn = 32840, kRight = 34201, kStarsItem = 32875, kCenterOnJupiter = 32891,
               kControlDirection = 38096, kControlRoll = 38097;
constexpr UINT kPositionTypeFirst = 37736;   // the Location panel's position types, Surface first
constexpr UINT kShowLocalTime = 37653;       // the TIME panel's mode menu: local time
constexpr UINT kBasePlaneHorizon = 37784, kBasePlaneEquator = 37785;   // the AIM panel's roll planes

class UndoExact : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        // The layers the shipped settings show, on an evening in London.
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "Default.NX3", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DocumentState shipped;
        shipped.InitNewDocument();
        ASSERT_TRUE(shipped.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3").Ok()) << "build the data first";
        doc->m_display = shipped.m_display;
        SetUniversal(2026, 12, 18, 21, 0);
        // South, above the horizon: no edge of the picture stands on a pixel's boundary.
        doc->SetDirectionAzmAlt(M_PI, 20 * M_PI / 180);
        Refresh();
        NXSetMessageBoxTestHook(viewtest::RecordBox);
        viewtest::RecordedBoxes().clear();
        ShowSection(kPanelControl);
        ShowSection(kPanelTrackAim);
        Refresh();
    }

    // What the user sees: the sky picture and the text of every control of every panel.
    struct Seen {
        std::vector<uint16_t> sky;
        std::vector<std::string> texts;
    };
    Seen Look()
    {
        Seen s;
        view->RenderSky();
        RasterInfo info;
        if (view->GetSurface().Lock(0, info)) {
            for (int y = 0; y < info.height; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(info.pixels + ptrdiff_t(y) * info.pitch);
                s.sky.insert(s.sky.end(), row, row + info.width);
            }
            view->GetSurface().Unlock();
        }
        for (int panel = 0; panel < kPanelCount; ++panel) {
            PanelUI* ui = pm->GetPanelUI(panel);
            PanelWnd* w = ui ? ui->GetPanelWnd() : nullptr;
            if (!w || !w->GetSafeHwnd())
                continue;
            for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
                if (!(c->GetStyle() & WS_VISIBLE))
                    continue;
                CString text;
                c->GetWindowText(text);
                s.texts.push_back(std::to_string(panel) + "/" + std::to_string(c->GetDlgCtrlID()) + " " + std::string(text));
            }
        }
        return s;
    }
    static size_t PixelsDiffering(const Seen& a, const Seen& b)
    {
        if (a.sky.size() != b.sky.size())
            return std::max(a.sky.size(), b.sky.size());
        size_t n = 0;
        for (size_t i = 0; i < a.sky.size(); ++i)
            n += a.sky[i] != b.sky[i];
        return n;
    }
    static std::string TextsDiffering(const Seen& a, const Seen& b)
    {
        std::string out;
        for (size_t i = 0; i < std::max(a.texts.size(), b.texts.size()); ++i) {
            const std::string x = i < a.texts.size() ? a.texts[i] : "", y = i < b.texts.size() ? b.texts[i] : "";
            if (x != y)
                out += "\n  was \"" + x + "\" is \"" + y + "\"";
        }
        return out;
    }
    void RunBlock()
    {
        for (int i = 0; i < 10000 && (IsBlockRunning() || IsMotionActive()); ++i) {
            StepBlock();
            TickMotion();
        }
    }
    // A menu command or key of the main window, its menu's marks brought up to date first
    // as opening the menu does.
    void FrameCommand(UINT id)
    {
        NXUpdateFrameMenu(frame->m_hWnd, -1);
        frame->SendMessage(WM_COMMAND, id);
        if (doc->GetHistory()->m_groupOpen)
            Refresh();
    }
    // The command of the Location panel's city menu that names the city.
    UINT CityCommand(const char* city)
    {
        CMenu* menu = pm->GetObjectMenus().GetSiteMenu(kEarthCities);
        if (!menu)
            return 0;
        for (UINT id = 39115; id < 39146; ++id) {
            CString name;
            if (menu->GetMenuString(id, name, MF_BYCOMMAND) > 0 && std::string(name) == city)
                return id;
        }
        return 0;
    }
};

}  // namespace

TEST_F(UndoExact, EachKindOfChangeIsUndoneAndRedoneToTheSameViewAndPanels)
{
    PanelWnd* location = pm->GetPanelUI(kPanelLocation)->GetPanelWnd();
    PanelWnd* time = pm->GetPanelUI(kPanelTime)->GetPanelWnd();
    PanelWnd* aim = pm->GetPanelUI(kPanelAim)->GetPanelWnd();
    ASSERT_NE(location, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(aim, nullptr);
    const UINT newYork = CityCommand("New York");
    ASSERT_NE(newYork, 0u) << "no New York in the city menu";
    struct Case {
        const char* what;
        std::function<void()> setUp;   // what the arrow keys control
        std::function<void()> change;
    } cases[] = {
        {"the time, a day on", {}, [&] { Command(time, 37665); }},
        {"the place, a city from the menu", {}, [&] { Command(location, newYork); }},
        {"the direction, a turn to the right", [&] { FrameCommand(kControlDirection); }, [&] { FrameCommand(kRight); }},
        {"the zoom, one step in", {}, [&] { FrameCommand(kZoomIn); }},
        {"a display item, the stars off", {}, [&] { FrameCommand(kStarsItem); }},
        {"the centring, on Jupiter", {}, [&] { FrameCommand(kCenterOnJupiter); }},
        // The time shown as local, which the TIME panel gives up in space.
        {"the observer, into space tracking the Earth", [&] { Command(time, kShowLocalTime); },
         [&] { Command(location, kPositionTypeFirst + PositionType::TrackBody); }},
        // As the shipped settings keep it: the roll against the horizon (the AIM panel's
        // base plane), for the roll's row too.
        {"the observer, into space tracking the Earth, the roll against the horizon",
         [&] { Command(aim, kBasePlaneHorizon); },
         [&] { Command(location, kPositionTypeFirst + PositionType::TrackBody); }},
        {"the observer, heliocentric, the roll against the horizon", {},
         [&] { Command(location, kPositionTypeFirst + PositionType::Heliocentric); }},
        {"the roll, one step", [&] { FrameCommand(kControlRoll); }, [&] { FrameCommand(kRight); }},
        // A change that lets the centred object go records the release with it: undo and
        // redo must not let it go a second time.
        {"the place, a city, with Jupiter centred",
         [&] { Command(aim, kBasePlaneEquator); FrameCommand(kCenterOnJupiter); }, [&] { Command(location, newYork); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setUp)
            c.setUp();
        const Seen before = Look();
        c.change();
        if (doc->GetHistory()->m_groupOpen)
            Refresh();
        const Seen after = Look();
        ASSERT_GT(PixelsDiffering(before, after), 0u) << "the change showed nothing";

        doc->GetHistory()->Undo(doc);
        RunBlock();
        const Seen undone = Look();
        EXPECT_EQ(PixelsDiffering(before, undone), 0u) << "pixels differ after undo";
        EXPECT_EQ(TextsDiffering(before, undone), "") << "after undo";

        doc->GetHistory()->Redo(doc);
        RunBlock();
        const Seen redone = Look();
        EXPECT_EQ(PixelsDiffering(after, redone), 0u) << "pixels differ after redo";
        EXPECT_EQ(TextsDiffering(after, redone), "") << "after redo";

        doc->GetHistory()->Undo(doc);   // the next change starts from the first state
        RunBlock();
        // and stays there at the next refresh: what undo restored is the state itself,
        // not only the picture it left.
        Refresh();
        EXPECT_EQ(PixelsDiffering(before, Look()), 0u) << "pixels differ after undo and a refresh";
        EXPECT_TRUE(viewtest::RecordedBoxes().empty()) << viewtest::RecordedBoxes().front();
        EXPECT_TRUE(PanelBoxes().empty()) << PanelBoxes().front();
        viewtest::RecordedBoxes().clear();
        PanelBoxes().clear();
    }
}

// What a redo leaves is what the change left: a later change made on top of a redone one
// undoes to the same view, panels and centred object as when it is made on top of the
// change itself, and each of those undoes on to the start. The replay block ends with the
// program's own refresh, as after the keys.
TEST_F(UndoExact, ALaterChangeUndoesToTheStateARedoLeft)
{
    PanelWnd* location = pm->GetPanelUI(kPanelLocation)->GetPanelWnd();
    ASSERT_NE(location, nullptr);
    struct Case {
        const char* what;
        std::function<void()> first, later;
    } cases[] = {
        // The heliocentric change lets the centred Earth go and centres the Sun; its undo
        // gives the Earth back, and the next undo the surface of the start.
        {"into space tracking the Earth, then heliocentric",
         [&] { Command(location, kPositionTypeFirst + PositionType::TrackBody); },
         [&] { Command(location, kPositionTypeFirst + PositionType::Heliocentric); }},
        {"into space tracking the surface, then heliocentric",
         [&] { Command(location, kPositionTypeFirst + PositionType::TrackSurface); },
         [&] { Command(location, kPositionTypeFirst + PositionType::Heliocentric); }},
        {"into space tracking the Earth, then a zoom step",
         [&] { Command(location, kPositionTypeFirst + PositionType::TrackBody); },
         [&] { FrameCommand(kZoomIn); }},
    };
    auto centred = [&] {
        int32_t type = 0, index = 0;
        doc->GetCenterOn(type, index, 0);
        return std::to_string(type) + " " + std::to_string(index);
    };
    for (const Case& c : cases) {
        Seen undoneOnce;
        for (const bool redone : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (redone ? ", after an undo and a redo" : ", made once"));
            const Seen start = Look();
            const std::string startCentred = centred();
            c.first();
            if (doc->GetHistory()->m_groupOpen)
                Refresh();
            const Seen changed = Look();
            const std::string changedCentred = centred();
            ASSERT_GT(PixelsDiffering(start, changed), 0u) << "the first change showed nothing";
            if (redone) {
                doc->GetHistory()->Undo(doc);
                RunBlock();
                doc->GetHistory()->Redo(doc);
                RunBlock();
                const Seen again = Look();
                EXPECT_EQ(PixelsDiffering(changed, again), 0u) << "pixels differ after undo and redo";
                EXPECT_EQ(TextsDiffering(changed, again), "") << "after undo and redo";
                EXPECT_EQ(centred(), changedCentred) << "the centred object after undo and redo";
            }

            c.later();
            if (doc->GetHistory()->m_groupOpen)
                Refresh();
            ASSERT_GT(PixelsDiffering(changed, Look()), 0u) << "the later change showed nothing";
            doc->GetHistory()->Undo(doc);
            RunBlock();
            const Seen undone = Look();
            // Two groups' differences summed back and forth round in the last digits: the
            // view may differ by a few edge pixels (fewer than a row holds), the panels not.
            EXPECT_LT(PixelsDiffering(changed, undone), size_t(view->GetSurface().GetWidth()))
                << "pixels differ after the later change's undo";
            EXPECT_EQ(TextsDiffering(changed, undone), "") << "after the later change's undo";
            EXPECT_EQ(centred(), changedCentred) << "the centred object after the later change's undo";
            if (redone)
                EXPECT_EQ(PixelsDiffering(undoneOnce, undone), 0u)
                    << "the later change's undo differs from the one made without the undo and redo";
            else
                undoneOnce = undone;
            EXPECT_TRUE(viewtest::RecordedBoxes().empty()) << viewtest::RecordedBoxes().front();
            EXPECT_TRUE(PanelBoxes().empty()) << PanelBoxes().front();
            viewtest::RecordedBoxes().clear();
            PanelBoxes().clear();

            doc->GetHistory()->Undo(doc);   // back to the start for the next row
            RunBlock();
            EXPECT_TRUE(viewtest::RecordedBoxes().empty()) << "the first change's undo: " << viewtest::RecordedBoxes().front();
            viewtest::RecordedBoxes().clear();
            ASSERT_EQ(TextsDiffering(start, Look()), "") << "the first change's undo";
            ASSERT_EQ(PixelsDiffering(start, Look()), 0u) << "the first change's undo";
            ASSERT_EQ(centred(), startCentred) << "the first change's undo";
        }
    }
}
