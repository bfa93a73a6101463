// A user star as the stars layer describes it to its information window: the values the
// star's editor took, read back as typed.
#include "framework/displaysettings.h"
#include "objinfo/stars/starrecord.h"
#include "sky/stars.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/recordunits.h"

#include <gtest/gtest.h>

using namespace usercattest;

namespace {
class UserStarInfo : public CatalogueFixture {};
}  // namespace

// The colour index B - V is held in hundredths of a magnitude, as the information window
// reads it: typed 1.00 it shows +1.00 (and B = V + 1.00), not +0.01.
TEST_F(UserStarInfo, AUserStarsColourIndexReadsBackAsTyped)
{
    const UserKindInfo& stars = UserKindAt(3);
    const struct {
        double typed;
        int16_t hundredths;
    } cases[] = {{1.00, 100}, {-0.25, -25}, {2.5, 250}, {0.29, 29}, {-5.0, -500}};
    // The stars as the Stars page stores them: V 5.00 and the colour index typed.
    std::vector<std::vector<uint8_t>> records;
    int32_t id = 1;
    for (const auto& c : cases) {
        std::vector<uint8_t> r(kMaxUserRecordSize);
        FillNewUserRecord(UserCatalogKind::Star, r.data());
        std::memcpy(r.data(), "Star", 4);
        PutF64(r.data(), 36, 5.0);
        PutF64(r.data(), 68, c.typed);
        RecordToStoredUnits(UserCatalogKind::Star, r.data(), 0);
        PutI32(r, 16, id++);
        r.resize(stars.recordSize);
        records.push_back(r);
    }
    MakeUserFolder();
    const auto path = userFolder / "user_Stars.ctl";
    WriteBytes(path, File(5, records));

    T_Stars layer;
    layer.SetUserStarFile(path.string());
    ASSERT_EQ(layer.LoadUserStars(), 1);
    ASSERT_EQ(layer.UserStarCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].typed);
        const uint8_t* info = nullptr;
        ASSERT_TRUE(layer.GetInfoRecord(int32_t(USER_OBJECT_FLAG | uint32_t(i + 1)), 0, &info));
        const StarInfoRecord r = ReadStarInfoRecord(info);
        EXPECT_EQ(r.magnitude, 500);
        EXPECT_EQ(r.colorIndex, cases[i].hundredths);
    }
}
