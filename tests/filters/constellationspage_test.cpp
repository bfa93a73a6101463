// The filter box's Constellations page: its switches and kind fields against the working
// copy, how stored kinds are read back, the quick group buttons, and the picture of the
// constellation last checked (with the message for a picture that cannot be read).
#include "document/mediapaths.h"
#include "mediaobjects/cachedbitmap.h"
#include "filters/constellationspage.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

using namespace filtertest;

namespace {

// Drives the page through the messages its controls send and compares the result with the settings
// of the box's working copy. A test writes its starting values into the document first, because
// the working copy is filled from it when the box opens. Open then runs the test's script while
// the box is up; the script acts on the page, reads the working copy through the sheet and ends
// with OnCancel, so the document keeps the starting values. The picture test also rebuilds the
// run's MEDIA folder before opening the box.
class ConstellationsPage : public FilterBoxFixture {
protected:
    bool Open(std::function<void(CFiltersSheet&, CConstellationsFilterPage&)> script)
    {
        // 7 is the page's index in the sheet. OpenPage casts the page found there to this type and
        // returns false without running the script when that fails, so the ASSERT_TRUE around Open
        // catches a changed page order.
        return OpenPage<CConstellationsFilterPage>(7, std::move(script));
    }
};

void Command(CWnd& p, int id)
{
    // With a zero high word and no window handle this arrives as a menu choice does, which suits
    // both the kind fields' items and the quick buttons. The pump lets posted notices be handled
    // before the caller reads the working copy.
    p.SendMessage(WM_COMMAND, WPARAM(id), 0);
    NXPumpMessages(2);
}

// The constellations switched on in the working copy.
std::vector<int> OnSet(const DisplaySettings& d)
{
    // Filled in ascending index order, so a test can compare the result directly with a sorted
    // list.
    std::vector<int> on;
    for (int i = 0; i < kConstellationCount; ++i)
        if (d.m_constellationOn[i])
            on.push_back(i);
    return on;
}

}  // namespace

TEST_F(ConstellationsPage, SwitchesAndKindFieldsWriteTheConstellationOptions)
{
    using D = const DisplaySettings&;
    struct Case {
        const char* what;
        std::function<void(CConstellationsFilterPage&)> act;
        std::function<void(D)> check;
    };
    // The cases run in this order on one open page and build on each other. Images are stored as
    // the kind, plus 10 while shown: kind 1 gives 11, and hiding it leaves 1. Names are stored as
    // the kind plus 1, plus 10 while shown: kind 2 gives 13, and hiding it leaves 3. Moving a case
    // changes what the later ones expect.
    const Case cases[] = {
        {"boundaries", [](CConstellationsFilterPage& p) { ClickBox(p, 1754); },
         [](D d) { EXPECT_EQ(d.m_constellationBoundaries, 1); }},
        {"patterns", [](CConstellationsFilterPage& p) { ClickBox(p, 1755); },
         [](D d) { EXPECT_EQ(d.m_constellationPatterns, 1); }},
        {"drawn images shown",
         [](CConstellationsFilterPage& p) {
             ClickBox(p, 1756);
             Command(p, CConstellationsFilterPage::kFirstImageItem + 1);
         },
         [](D d) { EXPECT_EQ(d.m_constellationImages, 11); }},
        {"images hidden keep their kind", [](CConstellationsFilterPage& p) { ClickBox(p, 1756); },
         [](D d) { EXPECT_EQ(d.m_constellationImages, 1); }},
        {"English names shown",
         [](CConstellationsFilterPage& p) {
             ClickBox(p, 1757);
             Command(p, CConstellationsFilterPage::kFirstNameItem + 2);
         },
         [](D d) { EXPECT_EQ(d.m_constellationNames, 13); }},
        {"names hidden: kind + 1", [](CConstellationsFilterPage& p) { ClickBox(p, 1757); },
         [](D d) { EXPECT_EQ(d.m_constellationNames, 3); }},
        {"Orion's box", [](CConstellationsFilterPage& p) { ClickBox(p, CConstellationsFilterPage::kFirstBox + 59); },
         [](D d) { EXPECT_EQ(d.m_constellationOn[59], 1); }},
    };
    DisplaySettings& d = doc->GetDisplaySettings();
    // ClickBox flips whatever state it finds, so the switches must start off for the first click
    // to mean on. Names start at 1, which is kind 0 hidden.
    d.m_constellationBoundaries = d.m_constellationPatterns = 0;
    d.m_constellationImages = 0;
    d.m_constellationNames = 1;
    std::fill(std::begin(d.m_constellationOn), std::end(d.m_constellationOn), int16_t(0));
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CConstellationsFilterPage& p) {
        for (const Case& c : cases) {
            c.act(p);
            // Placed after the action, so the case's name is attached to failures of the check
            // that follows.
            SCOPED_TRACE(c.what);
            c.check(s.GetWorkDoc()->GetDisplaySettings());
        }
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_constellationsOn, 1);   // a change switches the category on
        s.OnCancel();
    }));
    EXPECT_EQ(doc->GetDisplaySettings().m_constellationNames, 1);   // Cancel keeps the document
}

TEST_F(ConstellationsPage, StoredKindsReadBackAsTheFieldsShowThem)
{
    struct Case {
        int16_t images, names;
        bool imagesOn, namesOn;
        int imageKind, nameKind;
    };
    // Taking off the 10, and for names the 1 as well, gives the kind before it is limited: images
    // 12 give 2, shown as 1; names 20 give 9, shown as 2; names 12 give 1, which is kept.
    const Case cases[] = {
        {0, 1, false, false, 0, 0},     // names 1: off, full Latin
        {12, 20, true, true, 1, 2},     // an image kind above 1 reads as drawing; name kind 9 as English
        {11, 12, true, true, 1, 1},
        {5, 0, false, false, 1, 2},     // names 0: kind -1, read unsigned as English
    };
    for (const Case& c : cases) {
        doc->GetDisplaySettings().m_constellationImages = c.images;
        doc->GetDisplaySettings().m_constellationNames = c.names;
        // The box is opened anew for each row, since the stored words are read into the fields
        // when the page is made.
        ASSERT_TRUE(Open([&](CFiltersSheet& s, CConstellationsFilterPage& p) {
            EXPECT_EQ(p.IsDlgButtonChecked(1756) == BST_CHECKED, c.imagesOn) << c.images;
            EXPECT_EQ(p.IsDlgButtonChecked(1757) == BST_CHECKED, c.namesOn) << c.names;
            EXPECT_EQ(p.GetImagesField()->GetCurrentItem(), c.imageKind) << c.images;
            EXPECT_EQ(p.GetNamesField()->GetCurrentItem(), c.nameKind) << c.names;
            // A kind field can be used only while its switch is on, though it still shows the
            // stored kind when disabled.
            EXPECT_EQ(p.GetImagesField()->IsWindowEnabled() != FALSE, c.imagesOn);
            EXPECT_EQ(p.GetNamesField()->IsWindowEnabled() != FALSE, c.namesOn);
            s.OnCancel();
        }));
    }
}

TEST_F(ConstellationsPage, QuickButtonsCheckTheirGroups)
{
    const std::vector<int> zodiac = {3, 6, 11, 15, 37, 45, 48, 65, 71, 72, 77, 85};
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CConstellationsFilterPage& p) {
        // A reference into the working copy, so each OnSet call below sees the effect of the last
        // button.
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        Command(p, CConstellationsFilterPage::kNone);
        EXPECT_TRUE(OnSet(w).empty());
        Command(p, CConstellationsFilterPage::kZodiacal);
        EXPECT_EQ(OnSet(w), zodiac);
        // The 12 zodiacal ones stay on and 28 more join them, making 40; the southern group then
        // adds 47, making 87. Inverting that leaves just the one constellation outside the groups.
        Command(p, CConstellationsFilterPage::kNorthern);
        EXPECT_EQ(OnSet(w).size(), 40u);   // the groups add up
        Command(p, CConstellationsFilterPage::kSouthern);
        EXPECT_EQ(OnSet(w).size(), 87u);
        EXPECT_EQ(w.m_constellationOn[75], 0);   // Serpens belongs to no group
        Command(p, CConstellationsFilterPage::kInvert);
        EXPECT_EQ(OnSet(w), std::vector<int>{75});
        Command(p, CConstellationsFilterPage::kAll);
        EXPECT_EQ(OnSet(w).size(), 88u);
        s.OnCancel();
    }));
}

TEST_F(ConstellationsPage, CheckingABoxShowsItsPictureAndAMissingPictureIsReported)
{
    // The data tree of this run without the picture of constellation 5.
    const std::filesystem::path prog = std::filesystem::current_path();
    // The link's target must be read before the link is removed, as the copies below are taken
    // from there.
    const std::filesystem::path media = std::filesystem::read_symlink(prog / "MEDIA");
    // Removes the link itself; the data tree it points to is left alone.
    std::filesystem::remove(prog / "MEDIA");
    std::filesystem::create_directory(prog / "MEDIA");
    // Dialogs is left out so that it can be a real folder here; linked, it would lead back to the
    // full set of pictures.
    for (const auto& e : std::filesystem::directory_iterator(media))
        if (e.path().filename() != "Dialogs")
            std::filesystem::create_directory_symlink(e.path(), prog / "MEDIA" / e.path().filename());
    const std::filesystem::path pictures = prog / "MEDIA" / "Dialogs" / "ConstInf";
    std::filesystem::create_directories(pictures);
    // Picture 0 is the one shown when the page opens; 7 and 8 are loaded by the clicks below.
    for (int i : {0, 7, 8})
        std::filesystem::copy_file(media / "Dialogs" / "ConstInf" / ("Cs_0" + std::to_string(i) + ".pic"),
                                   pictures / ("Cs_0" + std::to_string(i) + ".pic"));
    DisplaySettings& d = doc->GetDisplaySettings();
    std::fill(std::begin(d.m_constellationOn), std::end(d.m_constellationOn), int16_t(0));
    // Made before the box opens, so that a message shown while the page is being created would be
    // recorded too.
    BoxRecorder boxes;
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CConstellationsFilterPage& p) {
        EXPECT_TRUE(BoxRecorder::Texts().empty());
        ASSERT_NE(p.GetPicture(), nullptr);
        EXPECT_EQ(p.GetPicturePath(), CString("Media:Dialogs:ConstInf:Cs_00.pic"));
        EXPECT_EQ(p.GetPicture()->GetWidth(), 172);
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 8);   // Bootes
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 7);   // Auriga, the last checked
        EXPECT_EQ(p.GetPicturePath(), CString("Media:Dialogs:ConstInf:Cs_07.pic"));
        ASSERT_NE(p.GetPicture(), nullptr);
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 8);   // unchecking changes no picture
        EXPECT_EQ(p.GetPicturePath(), CString("Media:Dialogs:ConstInf:Cs_07.pic"));
        EXPECT_TRUE(BoxRecorder::Texts().empty());
        // The file is absent, so this check brings up the message and also drops the picture of
        // constellation 7 instead of leaving it on show.
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 5);
        ASSERT_EQ(BoxRecorder::Texts().size(), 1u);
        EXPECT_EQ(BoxRecorder::Texts()[0], "Error loading file Media:Dialogs:ConstInf:Cs_05.pic");
        EXPECT_EQ(p.GetPicture(), nullptr);
        // This click unchecks the box and attempts no load; the next one checks it again and fails
        // a second time, hence two messages in all.
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 5);
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 5);   // once per attempt
        EXPECT_EQ(BoxRecorder::Texts().size(), 2u);
        // Box 8 was unchecked above, so this click checks it.
        ClickBox(p, CConstellationsFilterPage::kFirstBox + 8);   // a later picture loads again
        ASSERT_NE(p.GetPicture(), nullptr);
        EXPECT_EQ(p.GetPicturePath(), CString("Media:Dialogs:ConstInf:Cs_08.pic"));
        s.OnCancel();
    }));
}
