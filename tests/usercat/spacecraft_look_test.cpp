// A user's spacecraft in the running program, looked at and locked on through its page of
// Tools > Add User Object: added from a file a moment ago or in the file since the start,
// with the spacecraft shown or hidden in the filter since the start (when hidden, no frame
// has drawn the spacecraft layer before the link is followed).
#include "framework/skyutil.h"
#include "platform/doc_filedialog.h"
#include "sky/sky.h"
#include "sky/spacecraft_file.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/userobjects.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace usercattest;

namespace {

constexpr UINT kAddUserObject = 32913, kAddObjectFromFile = 33170;
constexpr int kList = 1877, kSpacecraftPage = 2;

std::function<void(CUserObjectsDialog&)>& Script()
{
    static std::function<void(CUserObjectsDialog&)> s;
    return s;
}

// A spacecraft about the Sun as another user's file holds it (native order, angles in
// radians, its id fields still 0: the import gives the id).
std::vector<uint8_t> ProbeRecord()
{
    SpacecraftDescription d{};
    std::snprintf(d.name, sizeof d.name, "Probe");
    d.kind = kTrajectoryAboutSun;
    d.basePlane = 0;
    d.equinoxCode = 2;
    d.anomalyCode = 1;
    d.angleUnit = 1;
    d.centralBody = 10;
    d.epochDay = 2460000;
    d.epochFraction = 0.5;
    d.validFrom = 2415020.5;
    d.validTo = 2488069.5;
    d.distance = 1.5;
    d.e = 0.1;
    d.i = 0.1;
    d.node = 0.5;
    d.anomaly = 1.0;
    d.peri = 0.8;
    d.magnitudeClass = 20;
    std::vector<uint8_t> r(sizeof d);
    std::memcpy(r.data(), &d, sizeof d);
    return r;
}

class UserSpacecraftLinks : public viewtest::DataTreeFixture {
protected:
    // Starts the program with the spacecraft shown or hidden in the filter and a user
    // catalogue of its own, holding Probe from the start when told.
    void Start(bool shown, bool probeInFile)
    {
        DocumentState d;
        d.InitNewDocument();
        d.m_display.m_spacecraftOn = shown ? 1 : 0;
        StartInDataTree("nx_craftlinks_", d);
        userFolder = base / "Works" / "User_Catalog";
        std::filesystem::create_directories(userFolder);
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (base / "Works").c_str(), "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
        if (probeInFile) {
            std::vector<uint8_t> probe = ProbeRecord();
            PutI32(probe, 100, HashObjectName("Probe"));
            PutI32(probe, 230, HashObjectName("Probe"));
            WriteBytes(userFolder / "user_Spacecraft.ctl", File(4, {probe}));
        }
        NXSetMessageBoxTestHook(ScriptedBox);
        Boxes().clear();
        Answers().clear();
        SetAfterInit<CUserObjectsDialog>([](CUserObjectsDialog* dialog) { Script()(*dialog); });
        FillScreenAndSetTime(2460000.5);
        NXPumpMessages(10);
    }
    void TearDown() override
    {
        SetAfterInit<CUserObjectsDialog>(nullptr);
        Script() = nullptr;
        DataTreeFixture::TearDown();
    }
    // Tools > Add Object From File with a file holding Probe.
    void AddProbeFromFile()
    {
        static std::string chosen;
        chosen = (base / "friend.ctl").string();
        WriteBytes(chosen, File(4, {ProbeRecord()}));
        const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* dialog) {
            dialog->m_strPath = chosen.c_str();
            return IDOK;
        });
        frame->SendMessage(WM_COMMAND, kAddObjectFromFile, 0);
        NXSetFileDialogHook(old);
        NXPumpMessages(5);
    }
    // Follows a link of the first spacecraft of the page, from a view turned to the Moon.
    void Follow(const std::string& link)
    {
        doc->SetCenterOn(OBJ_BODY, 9);
        doc->SetDirectionType(DirectionType::RelativeToFrame);
        Script() = [link](CUserObjectsDialog& d) {
            d.m_pSheet->SetActivePage(kSpacecraftPage);
            auto* p = dynamic_cast<CUserCatalogPage*>(d.m_pSheet->GetActivePage());
            if (p && p->GetSafeHwnd()) {
                p->m_objectList.SetCurSel(0);
                p->SendMessage(WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), LPARAM(p->m_objectList.GetSafeHwnd()));
                for (int i = 0; i < p->m_linkList.GetCount(); ++i) {
                    CString text;
                    p->m_linkList.GetText(i, text);
                    if (link == (LPCSTR)text)
                        p->m_linkList.SetCurSel(i);
                }
                p->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(p->GetDlgItem(IDOK)->GetSafeHwnd()));
            }
            if (d.GetSafeHwnd() && d.m_nModalResult == -1)
                d.EndDialog(IDCANCEL);
        };
        frame->SendMessage(WM_COMMAND, kAddUserObject, 0);
        NXPumpMessages(5);
    }
    // Probe as the view holds and draws it: the view holds it and it is drawn in the
    // middle of the window.
    void ExpectProbeInTheMiddle(int32_t directionType)
    {
        const int32_t probe = int32_t(USER_OBJECT_FLAG | uint32_t(HashObjectName("Probe")));
        EXPECT_EQ(doc->m_centerOn[0], OBJ_SPACECRAFT) << "the view let go of the spacecraft";
        EXPECT_EQ(doc->m_centerOn[1], probe);
        EXPECT_EQ(doc->GetDirectionType(), directionType);
        view->RedrawWindow();
        NXPumpMessages(5);
        const SkyItem* drawn = DrawnItem(OBJ_SPACECRAFT, probe);
        ASSERT_NE(drawn, nullptr) << "Probe is not drawn";
        EXPECT_NEAR(drawn->m_x, doc->m_view.m_screenSize[0] / 2.0, 2.0);
        EXPECT_NEAR(drawn->m_y, doc->m_view.m_screenSize[1] / 2.0, 2.0);
    }

    std::filesystem::path userFolder;
};

}  // namespace

struct LinkCase {
    const char* name;
    bool shown, inFileAtStart, lock;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class UserSpacecraftLink : public UserSpacecraftLinks, public ::testing::WithParamInterface<LinkCase> {};

// Look at and Lock at turn the view to the spacecraft, and a lock keeps it in the middle
// as the time goes on: whether or not the spacecraft were shown since the start, and
// whether it was added a moment ago or was in the file at the start (as after a restart).
TEST_P(UserSpacecraftLink, TurnsTheViewToTheSpacecraft)
{
    const LinkCase& c = GetParam();
    Start(c.shown, c.inFileAtStart);
    if (!c.inFileAtStart) {
        AddProbeFromFile();
        ASSERT_EQ(Boxes().size(), 2u);   // the question, then what was added
        EXPECT_NE(Boxes()[1].find("1 new Spacecraft"), std::string::npos) << Boxes()[1];
    }
    Boxes().clear();
    Follow(c.lock ? "Lock at" : "Look at");
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ExpectProbeInTheMiddle(c.lock ? DirectionType::Locked : DirectionType::RelativeToFrame);
    if (c.lock) {
        SCOPED_TRACE("ten days on");
        FillScreenAndSetTime(2460010.5);
        ExpectProbeInTheMiddle(DirectionType::Locked);
    }
}

INSTANTIATE_TEST_SUITE_P(, UserSpacecraftLink,
                         ::testing::Values(LinkCase{"HiddenAddedNowLookAt", false, false, false},
                                           LinkCase{"HiddenAddedNowLockAt", false, false, true},
                                           LinkCase{"HiddenAfterARestartLookAt", false, true, false},
                                           LinkCase{"HiddenAfterARestartLockAt", false, true, true},
                                           LinkCase{"ShownAddedNowLookAt", true, false, false},
                                           LinkCase{"ShownAfterARestartLockAt", true, true, true}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });
