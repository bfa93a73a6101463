// What the panels record goes through the command language: each change made from a panel
// is undone by replaying its statements, which brings the value back.
#include "document/command.h"
#include "tests/panels/running_panels.h"

#include <functional>

using namespace paneltest;

namespace {
class PanelStatements : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        ShowSection(kPanelControl);
        ShowSection(kPanelTrackAim);
    }
};
}  // namespace

// Each row sends its commands to its panel's window, reads the value before and after the last
// one, then undoes that one and compares. All rows share one document, so a row's scene commands
// carry over: the {38096, 39063} row leaves 38096 chosen, and the next must send 38094 first for
// 38096 to change anything.
TEST_F(PanelStatements, EveryChangeFromAPanelIsUndoneByItsStatements)
{
    struct Case {
        int panel;
        std::vector<UINT> commands;   // the first ones set the scene
        std::function<double(CNX3Doc*)> value;
        // Zero where the value is a whole-number code. The time gets 1e-9 because day and fraction
        // share one double: with a day in the millions, neighbouring values lie about 5e-10 apart.
        double tolerance;
    } cases[] = {
        {kPanelControl, {38097, 39079}, [](CNX3Doc* d) { return d->GetRollStep(); }, 1e-12},
        {kPanelControl, {38098, 39101}, [](CNX3Doc* d) { return d->GetZoomStep(); }, 1e-12},
        {kPanelControl, {38094, 39031}, [](CNX3Doc* d) { return d->GetPositionStep(); }, 1e-12},
        {kPanelControl, {38096, 39063}, [](CNX3Doc* d) { return d->GetDirectionStep(); }, 1e-12},
        {kPanelControl, {38094, 38096}, [](CNX3Doc* d) { return double(d->GetControlledQuantity()); }, 0},
        {kPanelControl, {38096, 38114}, [](CNX3Doc* d) { return double(d->GetDirectionCoordSys()); }, 0},
        {kPanelControl, {38095, 39053}, [](CNX3Doc* d) { return d->GetDistanceStep(); }, 1e-12},
        {kPanelControlTime, {37973}, [](CNX3Doc* d) { return d->GetTimeStep(); }, 1e-12},
        {kPanelControlTime, {37967}, [](CNX3Doc* d) { return double(d->GetTimeUnit()); }, 0},
        {kPanelTime, {37665}, [](CNX3Doc* d) {
             int32_t day;
             double fraction;
             d->GetTimeValue(day, fraction);
             return day + fraction;
         }, 1e-9},
        {kPanelTrackAim, {38019}, [](CNX3Doc* d) { return double(d->GetDirectionType()); }, 0},
    };
    for (const Case& c : cases) {
        PanelWnd* w = pm->GetPanelUI(c.panel)->GetPanelWnd();
        ASSERT_NE(w, nullptr) << c.panel;
        // Stops before the last command; a row with a single command sends nothing here.
        for (size_t i = 0; i + 1 < c.commands.size(); ++i)
            Command(w, c.commands[i]);
        // Closes the scene's group, so that the undo below takes back the last command alone.
        Refresh();
        const double before = c.value(doc);
        Command(w, c.commands.back());
        if (doc->GetHistory()->m_groupOpen)
            Refresh();   // closes the change's group (commands that refresh closed it)
        const double after = c.value(doc);
        // Without this, a command that did nothing would pass the undo check.
        EXPECT_NE(after, before) << c.commands.back();
        doc->GetHistory()->Undo(doc);
        // The undo's statements may run over several steps; the limit turns an endless block into
        // a failed comparison instead of a hang.
        for (int i = 0; i < 100 && IsBlockRunning(); ++i)
            StepBlock();
        EXPECT_NEAR(c.value(doc), before, c.tolerance) << c.commands.back();
    }
}
