// The panels' entry fields from outside: keys typed into real panel edits (the filters of
// digit and decimal fields, their length limits), then the texts read and corrected as the
// Time, Control Time and Control panels do before the document takes them. Every value
// that would be committed must lie within its range.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/calendar.h"
#include "panels/controls.h"
#include "panels/fieldrules.h"
#include "panels/panelmanager.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace fieldrules;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct FieldSpec {
    int flags, limit;
};
// day, month, year, hour, minute, Julian day, Julian fraction, time step, degrees, minutes,
// zoom or distance step (the flags and lengths of the layout's records).
const FieldSpec kFields[11] = {{1, 2}, {1, 2}, {1, 4}, {1, 2}, {1, 2}, {1, 7}, {1, 4}, {4, 4}, {1, 2}, {1, 2}, {4, 5}};

CWnd* Parent()
{
    static CWnd* parent = [] {
        auto* w = new CWnd;
        if (!w->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr))
            std::abort();
        return w;
    }();
    return parent;
}

// Types the bytes as keys into a fresh edit of the field's kind; returns what it holds.
std::string TypeInto(const FieldSpec& spec, const std::vector<uint8_t>& keys)
{
    auto* edit = new CPanelEdit;
    if (!edit->Create(100, Parent(), 0, 0, 60, 14, spec.flags))
        std::abort();
    edit->LimitText(spec.limit);
    for (uint8_t k : keys)
        edit->SendMessage(WM_CHAR, WPARAM(k), 0);
    CString text;
    edit->GetWindowText(text);
    edit->DestroyWindow();
    // The toolkit's widgets go at the next pass of the event loop, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::string(text);
}

long Corrected(const Correction& c, long typed) { return c.valid ? typed : c.value; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    std::vector<std::vector<uint8_t>> parts(1);
    for (size_t i = 1; i < size && parts.size() <= 11; ++i) {
        if (data[i] == 0xFF)
            parts.emplace_back();
        else
            parts.back().push_back(data[i]);
    }
    parts.resize(11);
    std::string text[11];
    for (int i = 0; i < 11; ++i) {
        text[i] = TypeInto(kFields[i], parts[size_t(i)]);
        Check(int(text[i].size()) <= kFields[i].limit);
    }
    auto number = [&](int i, long shown) { return text[i].empty() ? shown : ReadNumber(text[i].c_str()); };

    // ---- Time panel: the calendar fields in the order the panel checks them.
    const bool bc = flags & 1, twelve = flags & 2, pm = flags & 4;
    const long typedMonth = number(1, 1), typedYear = number(2, 2000);
    const long day = Corrected(CheckDay(number(0, 1), typedMonth, typedYear), number(0, 1));
    const long month = Corrected(CheckMonth(typedMonth), typedMonth);
    const long signedYear = bc ? -typedYear : typedYear;
    const Correction y = CheckYear(signedYear, PanelManager::GetEarliestYear());
    const long year = y.valid ? signedYear : (bc || signedYear < 0 ? -y.value : y.value);
    long hour = Corrected(CheckHour(number(3, 0), twelve), number(3, 0));
    const long minute = Corrected(CheckMinute(number(4, 0)), number(4, 0));
    Check(month >= 1 && month <= 12);
    Check(year != 0 && year >= -4713 && year <= 9999);
    Check(minute >= 0 && minute <= 59);
    if (twelve) {
        Check(hour >= 1 && hour <= 12);
        hour = (hour == 12 ? 0 : hour) + (pm ? 12 : 0);
    }
    Check(hour >= 0 && hour <= 23);
    // The day as the month's correction leaves it (the day field follows a lowered month).
    const long shownDay = std::min<long>(day, SafeDaysInMonth(year, month));
    Check(shownDay >= 1 && shownDay <= DaysInMonth(int(year), int(month)));
    int32_t jdDay;
    double jdFraction;
    Check(dj(&jdDay, &jdFraction, int16_t(year), int16_t(month), int16_t(shownDay), int16_t(hour), int16_t(minute), 0.0) == 1);
    Check(jdFraction >= 0 && jdFraction < 1 && double(jdDay) + jdFraction >= -1 && jdDay <= 5373485);

    // ---- Julian date: the fraction after the point.
    const double fraction = JulianFraction(text[6].c_str());
    Check(fraction >= 0 && fraction < 1);

    // ---- Control Time: the typed step in its unit, brought into 0.01 min to 9999 years.
    const int unit = (flags >> 3) & 3;
    double days = std::atof(text[7].c_str()) / TimeUnitFactor(unit);
    const int shownUnit = ChooseStepUnit(days, unit);
    const double shown = days * TimeUnitFactor(shownUnit);
    Check(std::isfinite(days) && shown >= 0.01 - 1e-12 && shown <= 9999.0 + 1e-9);
    Check(FormatSignificant(shown, 3).size() < 32);

    // ---- Control: degrees and minutes of an angle step (90 degrees, or 180 for the roll).
    const long maxDegrees = (flags & 0x20) ? 180 : 90;
    const long typedDegrees = number(8, 0), typedMinutes = number(9, 0);
    bool clearMinutes = false, lowerDegrees = false;
    long degrees = Corrected(CheckDegrees(typedDegrees, typedMinutes, maxDegrees, clearMinutes), typedDegrees);
    long minutes = clearMinutes ? 0 : typedMinutes;
    minutes = Corrected(CheckMinutes(minutes, degrees, maxDegrees, lowerDegrees), minutes);
    if (lowerDegrees)
        degrees = maxDegrees - 1;
    Check(degrees >= 0 && degrees <= maxDegrees && minutes >= 0 && minutes <= 59);
    Check(DegreesToAngleStep(degrees, minutes) <= maxDegrees * kPiRounded / 180 + 1e-12);
    int shownDegrees, shownMinutes;
    AngleStepToDegrees(DegreesToAngleStep(degrees, minutes), int(maxDegrees), shownDegrees, shownMinutes);
    Check(shownDegrees == degrees && shownMinutes == minutes);

    // ---- Control: the zoom factor and a distance step.
    double zoom;
    std::string zoomText;
    CheckZoomStep(std::atof(text[10].c_str()), zoom, zoomText);
    Check(zoom >= 1.01 && zoom <= 9.9);
    const double distance = std::atof(text[10].c_str()) / DistanceUnitFactor((flags >> 5) % 5);
    Check(std::isfinite(distance) && distance >= 0);
    Check(FormatSignificant(distance * DistanceUnitFactor(0), 4).size() < 400);
    return 0;
}
