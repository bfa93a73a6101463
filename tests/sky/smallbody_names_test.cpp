// The names the program shows for catalogue comets (the Ephemerides' "Object:", the
// information window's title): a comet's own name, or, for a comet known only by its
// designation, that designation.
#include "framework/codes.h"
#include "framework/fw.h"
#include "framework/objectnames.h"
#include "sky/comets.h"
#include "sky/smallbody_file.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_folder;
const char* InFolder(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    const size_t colon = v.rfind(':');
    path = g_folder + "/" + (colon == std::string::npos ? v : v.substr(colon + 1));
    return path.c_str();
}

}  // namespace

TEST(SmallBodyNames, ACometWithoutANameIsCalledByItsDesignation)
{
    g_folder = MakeTestFolder("nx_comet_names_");
    ASSERT_FALSE(g_folder.empty());
    struct Comet {
        const char* name;
        const char* designation;
        const char* shown;
    };
    const Comet comets[] = {
        {"Halley", "1P", "Halley"},
        {"", "P/2010 A2", "P/2010 A2"},  // known only by its designation
        {"Encke", "", "Encke"},
    };
    std::vector<uint8_t> file;
    for (const Comet& c : comets) {
        CometDescription d{};
        std::strncpy(d.name, c.name, sizeof d.name - 1);
        std::strncpy(d.designation, c.designation, sizeof d.designation - 1);
        uint8_t bytes[kCometDescriptionSize];
        EncodeCometDescription(d, bytes);
        file.insert(file.end(), bytes, bytes + sizeof bytes);
    }
    std::ofstream(g_folder + "/COM_DESC.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    FW_SetMediaResolver(InFolder);
    {
        T_Comets layer;
        layer.Init(nullptr, nullptr, nullptr);  // the source of the comets' names
        for (int id = 0; id < int(std::size(comets)); ++id) {
            char name[64] = "stale";
            EXPECT_EQ(1, GetObjectName(OBJ_COMET, id, name, sizeof name)) << id;
            EXPECT_STREQ(comets[id].shown, name) << id;
        }
        char name[64] = "stale";
        EXPECT_EQ(0, GetObjectName(OBJ_COMET, 3, name, sizeof name));  // beyond the file
        EXPECT_STREQ("", name);
    }
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(g_folder);
}
