// Media objects and the items' own millisecond clock, with which a still picture plays
// for a given time exactly like a movie.
#include "mediaobjects/cachedbitmap.h"
#include "tests/mediaobjects/media_fixture.h"

#include <string>

using namespace mediatest;

namespace {

// An item with the default playback (a picture that has not been given a file).
class StillItem : public MediaItem {
public:
    int Draw(CDC*, int, int, int, int, int, int) override { return kMediaOk; }
    static int s_deleted;
    ~StillItem() override { ++s_deleted; }
};
int StillItem::s_deleted = 0;

}  // namespace

TEST(MediaObjects, PathsReferencesAndDefaults)
{
    StillItem* item = new StillItem;
    // Paths of any length are kept (a file deep in the user's folders plays like any other).
    for (const size_t length : {size_t(255), size_t(256), size_t(5000)}) {
        const std::string path(length, 'a');
        item->SetPath(path.c_str());
        EXPECT_EQ(std::string(item->GetPath()), path) << length;
    }
    item->SetPath(nullptr);
    EXPECT_STREQ(item->GetPath(), "");
    EXPECT_EQ(item->Load(), kMediaNotSupported);
    EXPECT_EQ(item->GetWidth(), 0);
    EXPECT_EQ(item->OnWindowMessage(nullptr, WM_PAINT, 0, 0), FALSE);
    EXPECT_EQ(item->AddRef(), 2);
    StillItem::s_deleted = 0;
    EXPECT_EQ(item->Release(), 1);
    EXPECT_EQ(StillItem::s_deleted, 0);
    EXPECT_EQ(item->Release(), 0);
    EXPECT_EQ(StillItem::s_deleted, 1);
}

TEST(MediaClock, AStillPicturePlaysForTheTimeItIsGiven)
{
    FakeClock clock;
    CachedBitmap picture;   // a picture is a media item with the default clock
    picture.SetLength(3000);
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_TRUE(picture.Play());
    clock.Advance(1200);
    EXPECT_EQ(picture.GetPosition(), 1200);
    clock.Advance(1800);
    EXPECT_TRUE(picture.IsPlaying());   // 3000 ms: still playing
    clock.Advance(1);
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(picture.GetPosition(), 0);   // where the clock was last started
    // A second Play runs it again from there.
    EXPECT_TRUE(picture.Play());
    clock.Advance(2999);
    EXPECT_TRUE(picture.IsPlaying());
    picture.Stop();
    EXPECT_EQ(picture.GetPosition(), 2999);
    clock.Advance(5000);
    EXPECT_EQ(picture.GetPosition(), 2999);   // stopped: the clock stands
}

TEST(MediaClock, SeekStopAndPositionFoldIntoTheLength)
{
    FakeClock clock;
    const struct {
        bool loop;
        int seek, runMs;
        int positionAfterSeek, positionAfterRun, afterStop;
    } cases[] = {
        {true, 5000, 0, 2000, 2000, 2000},      // Seek(5000) of a 3000 ms loop: 2000
        {false, 5000, 0, 3000, 3000, 3000},     // without looping: the end
        {true, 2500, 1000, 2500, 500, 500},     // running past the end wraps
        {false, 2500, 1000, 2500, 3000, 3000},  // or stops at the end
        {true, 0, 7000, 0, 1000, 1000},
    };
    for (const auto& c : cases) {
        StillItem item;
        item.SetLength(3000);
        item.SetLoop(c.loop);
        item.Seek(c.seek);
        EXPECT_EQ(item.GetPosition(), c.positionAfterSeek) << c.seek << (c.loop ? " loop" : "");
        item.Play();
        clock.Advance(DWORD(c.runMs));
        EXPECT_EQ(item.GetPosition(), c.positionAfterRun) << c.seek << (c.loop ? " loop" : "");
        item.Stop();
        EXPECT_EQ(item.GetPosition(), c.afterStop) << c.seek << (c.loop ? " loop" : "");
    }
    StillItem empty;   // length 0, looping: every fold gives 0
    empty.SetLoop(TRUE);
    empty.Seek(700);
    EXPECT_EQ(empty.GetPosition(), 0);
    empty.Play();
    clock.Advance(300);
    EXPECT_EQ(empty.GetPosition(), 0);
    EXPECT_TRUE(empty.IsPlaying());
    // A shorter length pulls a later position back to it.
    StillItem cut;
    cut.SetLength(3000);
    cut.Seek(2500);
    cut.SetLength(1000);
    EXPECT_EQ(cut.GetPosition(), 1000);
}
