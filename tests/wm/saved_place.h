// The observer's place as the running program saves it: the settings Ctrl+S writes into the
// session's configuration folder, read back.
#pragma once
#include "wm_session.h"

#include "document/settingsfile.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>

namespace nxwm {

struct Place {
    double lon = 0, lat = 0;   // degrees; the longitude in (-180, 180]
    bool read = false;
};

inline std::ostream& operator<<(std::ostream& out, const Place& p) { return out << p.lon << ", " << p.lat; }

// The observer's place in a saved settings file.
inline Place ReadPlace(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DisplaySettings display{};
    SettingsFileBody body{};
    Place p;
    if (DecodeSettingsFile(bytes.data(), bytes.size(), display, body) != SettingsReadResult::Ok)
        return p;
    constexpr double kDeg = 3.14159265358979323846 / 180;
    p.lon = std::remainder(body.m_positionValue[0], 2 * M_PI) / kDeg;
    p.lat = body.m_positionValue[1] / kDeg;
    p.read = true;
    return p;
}

// Clicks the main window's sky (so that the keys go to it), saves with Ctrl+S and reads the
// observer's place back; not read when nothing was saved in time.
inline Place SavedPlace(Session& s, const Window& main)
{
    const fs::path file = s.Dir() / "config" / "nimbolux" / "Default.NX3";
    std::error_code ec;
    fs::remove(file, ec);
    s.Click(main.client.x + 20, main.client.Bottom() - 8);
    s.Settle();
    s.Key("ctrl+s");
    if (!s.WaitFor([&] { return fs::exists(file) && fs::file_size(file) == kSettingsFileSize; }, milliseconds(60000)))
        return {};
    return ReadPlace(file);
}

// The program started for a test that reads the observer's place back.
class PlaceSession {
public:
    explicit PlaceSession(Session& s) : m_s(s) {}

    std::string Start()
    {
        std::string why = m_s.Start();
        if (!why.empty())
            return why;
        const std::optional<Window> main = m_s.Main();
        if (!main)
            return "no main window";
        m_main = *main;
        return {};
    }
    // The observer's place now, from the settings Ctrl+S saves.
    Place Saved() { return SavedPlace(m_s, m_main); }

protected:
    Session& m_s;
    Window m_main;
};

}  // namespace nxwm
