// The degree, minute and second signs of every kind of information window, on every
// page: the program's text is Windows-1252 from the resources, the data files and the
// formatted values alike, so a degree sign is the one byte 0xB0 and no text holds the
// two bytes of a UTF-8 form (which the windows would show as "Â°").
#include "objinfo/deepsky/deepskyinfo.h"
#include "objinfo/objectinfo.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/gui_testing.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class InfoSigns : public infotest::InfoWindowFixture {
protected:
    InfoSigns() : InfoWindowFixture("nx_infosigns_") {}

};

void Collect(HWND h, std::vector<std::string>& out)
{
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char text[512] = "";
        ::GetWindowText(c, text, sizeof text);
        if (*text)
            out.push_back(text);
        Collect(c, out);
    }
}

// The texts of the window's strip and of every page of its sheet.
std::vector<std::string> AllTexts(CObjectInfoDialog* dialog)
{
    std::vector<std::string> texts;
    Collect(dialog->GetSafeHwnd(), texts);
    if (CPropertySheet* sheet = dialog->m_pSheet)
        for (int p = 0; p < sheet->GetPageCount(); ++p) {
            sheet->SetActivePage(p);
            NXPumpMessages(3);
            if (CWnd* page = sheet->GetActivePage())
                Collect(page->GetSafeHwnd(), texts);
        }
    return texts;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TEST_F(InfoSigns, EveryKindOfWindowShowsItsAngleSignsAsSingleBytes)
{
    const int32_t sirius = BrightestStarNear(101.287, -16.716);
    const int32_t m42 = DeepSkyWhere([](const DeepSkyRecord& r) { return r.messier == 42; });
    const int32_t m45 = DeepSkyWhere([](const DeepSkyRecord& r) { return r.messier == 45; });
    const int32_t m31 = DeepSkyWhere([](const DeepSkyRecord& r) { return r.messier == 31; });
    ASSERT_GE(sirius, 0) << "no star catalogue in the data tree";
    ASSERT_GE(m42, 0) << "no deep-sky catalogue in the data tree";
    const struct {
        const char* kind;
        std::string statement;
    } windows[] = {
        {"planet", "LOAD DIALOG INFO 6 4;"},
        {"Sun", "LOAD DIALOG INFO 6 10;"},
        {"Moon", "LOAD DIALOG INFO 6 9;"},
        {"moon of a planet", "LOAD DIALOG INFO 6 13;"},
        {"asteroid", "LOAD DIALOG INFO 4 0;"},
        {"star", "LOAD DIALOG INFO 2 " + std::to_string(sirius) + ";"},
        {"nebula", "LOAD DIALOG INFO 1 " + std::to_string(m42) + ";"},
        {"open cluster", "LOAD DIALOG INFO 1 " + std::to_string(m45) + ";"},
        {"galaxy", "LOAD DIALOG INFO 1 " + std::to_string(m31) + ";"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.kind);
        CObjectInfoDialog* dialog = Unfold(w.statement.c_str());
        ASSERT_NE(dialog, nullptr);
        int degrees = 0;
        for (const std::string& t : AllTexts(dialog)) {
            for (size_t i = 0; i < t.size(); ++i) {
                const unsigned char c = (unsigned char)t[i], next = i + 1 < t.size() ? (unsigned char)t[i + 1] : 0;
                EXPECT_FALSE(c >= 0xC2 && c <= 0xDF && next >= 0x80 && next <= 0xBF) << "UTF-8 form in \"" << t << "\"";
                if (c == 0xB0) {
                    ++degrees;
                    EXPECT_TRUE(i > 0 && IsDigit(t[i - 1])) << "\"" << t << "\"";
                }
            }
        }
        EXPECT_GT(degrees, 0) << "no degree sign shown";
    }
}

// The planet window as the screen shows it, its strip and its first page: the signs of
// "+13° 19' 08"", "0°0'40"" and "1°18'" against the golden picture, which was checked
// by eye.
TEST_F(InfoSigns, ThePlanetWindowShowsItsSignsAsInItsGoldenPicture)
{
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    dialog->m_pSheet->SetActivePage(0);
    NXPumpMessages(10);
    int w = 0, h = 0;
    const std::vector<DWORD> shown = NXGrabWindowAsShown(dialog->GetSafeHwnd(), &w, &h);
    ASSERT_GT(w, 400);
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(shown, w, h, NX_TEST_DATA "/../golden/objinfo_jupiter_signs.png", 8, 0.001,
                                    NX_BUILD_DIR "/tests/objinfo_jupiter_signs_actual.png", &why))
        << why;
}
