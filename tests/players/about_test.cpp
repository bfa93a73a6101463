// The About dialog: eight slides stepped round by ">>", area tips only on the last slide
// and only after the mouse rested in an area, areas above 40 without tips, a tip kept
// inside the dialog, and a hot-spot map that is no 8-bit bitmap giving no areas.
#include "mediaobjects/cachedbitmap.h"
#include "media/players/aboutdlg.h"
#include "tests/players/players_fixture.h"
#include "tools/lib/solar_pictures.h"

using namespace playertest;

namespace {

// An 8-bit bitmap file whose pixels are the values of fill(x, y).
template <class Fill>
std::vector<uint8_t> AreaBitmap(int w, int h, Fill fill)
{
    solar_pictures::Indexed map;
    map.width = w;
    map.height = h;
    map.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(fill(x, y));
    return solar_pictures::BmpBytes(map);
}

class About : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        for (int n = 0; n < 8; ++n)
            WritePicture("MEDIA/About/About" + std::to_string(n) + ".pic", 320, 240, uint8_t(n * 30), 40, 90);
        // Areas: 3 at the top left, 4 beside it, 41 below, 5 in the bottom right corner.
        WriteBytes(File("MEDIA/About/Areas.bmp"), AreaBitmap(320, 240, [](int x, int y) {
                       if (y < 50)
                           return x < 100 ? 3 : (x < 200 ? 4 : 255);
                       if (y < 100 && x < 100)
                           return 41;
                       if (x >= 300 && y >= 220)
                           return 5;
                       return 255;
                   }));
        std::string text;
        for (int area = 0; area < 6; ++area)
            text += "Title " + std::to_string(area) + "\nText of area " + std::to_string(area) + "\nnot shown\n";
        WriteText("MEDIA/About/About.txt", text);
        dialog = new CAboutDialog(nullptr);
        ASSERT_TRUE(dialog->Create(IDD_ABOUT, nullptr));
    }
    void TearDown() override
    {
        if (::IsWindow(dialog->m_hWnd))
            dialog->DestroyWindow();
        delete dialog;
        PlayerTest::TearDown();
    }
    void Next() { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT_NEXT, BN_CLICKED)); }
    void Move(int x, int y) { dialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            dialog->SendMessage(WM_TIMER, CAboutDialog::kTimerId);
    }
    void ToLastSlide()
    {
        while (dialog->GetSlideIndex() != 7)
            Next();
    }
    CAboutDialog* dialog = nullptr;
};

}  // namespace

TEST_F(About, EightPressesGoRoundTheSlidesAndTheDialogTakesTheirSize)
{
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 320);
    EXPECT_EQ(client.Height(), 240);
    for (int i = 1; i <= 8; ++i) {
        Next();
        EXPECT_EQ(dialog->GetSlideIndex(), i % 8);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(About, ATipOpensOnlyOnTheLastSlideAfterTheMouseRestsInAnArea)
{
    // Slides 0 to 6: never a tip.
    for (int slide = 0; slide < 7; ++slide) {
        Move(10, 10);
        Ticks(10);
        EXPECT_EQ(dialog->GetTip(), nullptr) << slide;
        Move(250, 150);
        Next();
    }
    ASSERT_EQ(dialog->GetSlideIndex(), 7);
    Move(10, 10);
    EXPECT_EQ(dialog->GetCurrentArea(), 3);
    Ticks(5);
    EXPECT_EQ(dialog->GetTip(), nullptr);   // about 600 ms: not yet
    Ticks(1);
    ASSERT_NE(dialog->GetTip(), nullptr);
    EXPECT_EQ(dialog->GetTip()->GetArea(), 3);
    EXPECT_EQ(dialog->GetTip()->GetTitle(), "Title 3");
    CRect tip;
    dialog->GetTip()->GetWindowRect(&tip);
    dialog->ScreenToClient(&tip);
    EXPECT_EQ(tip.TopLeft(), CPoint(10, 25));   // at the mouse, 15 pixels down
    Ticks(20);
    EXPECT_NE(dialog->GetTip(), nullptr);   // once per entry into an area

    // Straight into area 4: the wait starts again; out to no area: it is cancelled.
    Move(150, 10);
    EXPECT_EQ(dialog->GetTip(), nullptr);
    Ticks(3);
    Move(160, 10);   // still area 4: the wait goes on
    Ticks(3);
    ASSERT_NE(dialog->GetTip(), nullptr);
    EXPECT_EQ(dialog->GetTip()->GetArea(), 4);
    Move(10, 10);
    Ticks(3);
    Move(250, 150);   // no area
    EXPECT_EQ(dialog->GetCurrentArea(), -1);
    Ticks(10);
    EXPECT_EQ(dialog->GetTip(), nullptr);

    // ">>" takes the tip away.
    Move(10, 10);
    Ticks(6);
    ASSERT_NE(dialog->GetTip(), nullptr);
    Next();
    EXPECT_EQ(dialog->GetTip(), nullptr);
    EXPECT_EQ(dialog->GetSlideIndex(), 0);
}

TEST_F(About, AreasAbove40HaveNoTipAndATipStaysInsideTheDialog)
{
    ToLastSlide();
    Move(10, 70);
    EXPECT_EQ(dialog->GetCurrentArea(), 41);
    Ticks(10);
    EXPECT_EQ(dialog->GetTip(), nullptr);

    Move(310, 230);   // area 5 in the bottom right corner
    Ticks(6);
    ASSERT_NE(dialog->GetTip(), nullptr);
    CRect tip;
    dialog->GetTip()->GetWindowRect(&tip);
    dialog->ScreenToClient(&tip);
    EXPECT_EQ(tip.right, 320);
    EXPECT_EQ(tip.bottom, 240);
    EXPECT_GT(tip.Width(), 20);

    // The mouse over the tip goes on being tracked by the dialog.
    AreaMap map;
    ASSERT_TRUE(map.Read(File("MEDIA/About/Areas.bmp").c_str()));
    const int under = map.At(tip.left + 3, tip.top + 3);
    ASSERT_NE(under, 5);   // the tip reaches out of area 5
    dialog->GetTip()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(dialog->GetCurrentArea(), under == 255 ? -1 : under);
    EXPECT_EQ(dialog->GetTip(), nullptr);
}

TEST_F(About, AMapThatIsNoEightBitBitmapGivesNoAreas)
{
    AreaMap map;
    EXPECT_TRUE(map.Read(File("MEDIA/About/Areas.bmp").c_str()));
    EXPECT_EQ(map.At(10, 10), 3);
    EXPECT_EQ(map.At(-1, 10), 255);
    EXPECT_EQ(map.At(320, 10), 255);
    WriteText("MEDIA/About/bad.bmp", "BM not really a bitmap");
    EXPECT_FALSE(map.Read(File("MEDIA/About/bad.bmp").c_str()));
    EXPECT_EQ(map.width, 0);
    std::vector<uint8_t> cut = AreaBitmap(32, 32, [](int, int) { return 1; });
    cut.resize(cut.size() - 200);   // rows missing
    WriteBytes(File("MEDIA/About/cut.bmp"), cut);
    EXPECT_FALSE(map.Read(File("MEDIA/About/cut.bmp").c_str()));
    EXPECT_FALSE(map.Read(File("MEDIA/About/none.bmp").c_str()));

    std::string title, text;
    ReadAreaText(File("MEDIA/About/About.txt").c_str(), 5, &title, &text);
    EXPECT_EQ(title, "Title 5");
    EXPECT_EQ(text, "Text of area 5");
    ReadAreaText(File("MEDIA/About/About.txt").c_str(), 9, &title, &text);
    EXPECT_EQ(title, "");
}

// A map or text file past its size limit is not read (a damaged or hostile file of any size
// costs no more than the limit), and one at the limit is.
TEST_F(About, AMapOrTextFileLargerThanItsLimitCountsAsMissing)
{
    std::vector<uint8_t> bitmap = AreaBitmap(32, 32, [](int, int) { return 4; });
    bitmap.resize(kMaxAreaMapBytes);   // the map with padding after its rows
    WriteBytes(File("MEDIA/About/limit.bmp"), bitmap);
    bitmap.push_back(0);
    WriteBytes(File("MEDIA/About/over.bmp"), bitmap);
    AreaMap map;
    EXPECT_TRUE(map.Read(File("MEDIA/About/limit.bmp").c_str()));
    EXPECT_EQ(map.At(1, 1), 4);
    EXPECT_FALSE(map.Read(File("MEDIA/About/over.bmp").c_str()));
    EXPECT_EQ(map.width, 0);

    std::string texts = "Title 0\nText of area 0\n\n";
    texts.resize(kMaxAreaTextBytes, ' ');
    WriteText("MEDIA/About/limit.txt", texts);
    WriteText("MEDIA/About/over.txt", texts + " ");
    std::string title, text;
    ReadAreaText(File("MEDIA/About/limit.txt").c_str(), 0, &title, &text);
    EXPECT_EQ(title, "Title 0");
    EXPECT_EQ(text, "Text of area 0");
    ReadAreaText(File("MEDIA/About/over.txt").c_str(), 0, &title, &text);
    EXPECT_EQ(title, "");
    EXPECT_EQ(text, "");
}
