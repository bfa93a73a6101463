// The command targets.
#include "document/cmdtargets.h"
#include "document/framelink.h"
#include "document/history.h"
#include "document/panellink.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "document/startupservices.h"
#include "ephemeris/kosmil32.h"
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

CommentarySound* g_CommentaryWave = nullptr;
int32_t g_CommentaryOff = 0;

namespace {

CommentarySound* NewWaveSound() { return new CommentarySound; }
void InitWaveOutputNotConnected() {}
void EndWaveOutputNotConnected() {}
void ShowDictionaryNotConnected(const char*) {}
void ShowPhotoGalleryNotConnected(const char*) {}
// The main frame takes the object as its pending object, used once by the command.
void SetPendingObject(int32_t type, int32_t id)
{
    if (FrameLink* f = MainFrameLink()) {
        f->SetPendingObject(type, id);
    }
}

// REPORT and EPHEMER: the object becomes the main window's pending object and the
// command goes to the main window.
void PostObjectCommand(int command, int32_t type, int32_t id)
{
    SetPendingObject(type, id);
    if (CWnd* main = AfxGetMainWnd())
        if (main->GetSafeHwnd())
            main->PostMessage(WM_COMMAND, WPARAM(command), 0);
}
// LOAD DIALOG INFO: the main window opens the object's window as for a picked object,
// with the list index -2000.
void OpenObjectInfo(int32_t type, int32_t id)
{
    SetPendingObject(type, id);
    if (FrameLink* f = MainFrameLink())
        if (f->FrameWindow()->GetSafeHwnd())
            f->OnObjectInfo(0);
}
void LoadTourPictureNotConnected(const char*, int, int32_t, int32_t) {}

// current + d x argument for whole numbers, wrapping as the recorded differences do.
int32_t Sum(int32_t current, int d, int32_t argument)
{
    return int32_t(uint32_t(current) + uint32_t(d) * uint32_t(argument));
}

// A statement that reads a number no value can take is refused with this message (and
// the frame that runs it stops).
void RefuseNumber()
{
    const std::string text = "Invalid number in command:\n" + CurrentStatement();
    ReportCommandError(text.c_str());
}

// Whether argument i, read as a whole number, is one: a real beyond 32 bits is not.
bool FitsInt(const ArgumentSlots& a, int i)
{
    if (i < 0 || i >= a.count || a.kind[i] != ARG_REAL)
        return true;
    return a.real[i] > -2147483648.0 && a.real[i] < 2147483647.0;
}

// The sub-keyword and the arguments of a statement; false when the statement ends
// here (no keyword, too many arguments, or a number out of range).
bool TakeKeyAndArgs(const char*& rest, int32_t& key, ArgumentSlots& args)
{
    key = CommandTarget::NextKeyWord(rest);
    if (!key)
        return false;
    if (!CommandTarget::ParseArguments(args, rest))
        return false;
    if (args.AnyInvalid()) {
        RefuseNumber();
        return false;
    }
    return true;
}

// A SET statement: its sub-keyword, arguments and replay direction. An absolute
// value replaces the current one; a relative one adds direction x argument. A value
// that comes out of range (a real that overflows, a whole number read from a real
// beyond 32 bits) marks the statement, which Refused() then reports.
struct SetStatement {
    int32_t key = 0;
    ArgumentSlots a;
    int d = 1;
    bool absolute = false;
    mutable bool fault = false;
    double Real(int i, double current) const { return Check(absolute ? a.Real(i) : current + d * a.Real(i)); }
    int32_t Int(int i, int32_t current) const
    {
        fault = fault || !FitsInt(a, i);
        return absolute ? a.Int(i) : Sum(current, d, a.Int(i));
    }
    double Check(double v) const
    {
        fault = fault || !std::isfinite(v);
        return v;
    }
    // True (after the message) when a value read so far is out of range: the statement
    // changes nothing.
    bool Refused() const
    {
        if (fault)
            RefuseNumber();
        return fault;
    }
};

// Whether the document will say that this distance is out of the range of the current
// kind of position when it is set (it then puts the distance at the end of the range).
bool DistanceWarns(CNX3Doc* doc, double distance)
{
    const int16_t unit = doc->m_distanceUnit;
    const bool warns = doc->CheckDistance(distance, 0) != 0;
    doc->m_distanceUnit = unit;
    return warns;
}

// Whether the document will say that this date is out of the calendar's range when it is
// set (it then puts the clock at the end of the range).
bool DateWarns(CNX3Doc* doc, int32_t day, double fraction)
{
    adjust_JD(&day, &fraction);
    const int16_t activity = doc->m_timeActivity;
    const bool warns = doc->CheckJulianDate(day, fraction, 0) != 0;
    doc->m_timeActivity = activity;
    return warns;
}

// Reads a SET statement; false when it ends here or there is no document.
// relativeOnly: the target ignores the absolute mode.
bool TakeSet(const char*& rest, CNX3Doc* doc, SetStatement& s, bool relativeOnly = false)
{
    if (!TakeKeyAndArgs(rest, s.key, s.a) || !doc)
        return false;
    s.d = GetReplayDirection();
    s.absolute = !relativeOnly && IsAbsoluteMode() != 0;
    return true;
}

// The resolved file of a virtual name, or empty when there is none. A name that leaves
// the data roots or is too long for the program's name buffers is refused with a message
// that names it as the statement wrote it (`written`, else the name), and the frame that
// runs it stops there.
std::string Resolve(const std::string& name, const std::string& written = std::string())
{
    if (name.empty())
        return std::string();
    const std::string& shown = written.empty() ? name : written;
    if (name.size() > kMaxLoadName) {
        ReportCommandError(("Refused a path longer than 255 characters:\n" + shown.substr(0, 300)).c_str());
        return std::string();
    }
    if (!IsContainedVirtualPath(name[0] == ':' ? name.c_str() + 1 : name.c_str())) {
        ReportCommandError(("Refused a path outside the program's data:\n" + shown).c_str());
        return std::string();
    }
    const char* r = ResolveMediaPath(name.c_str());
    return r ? std::string(r) : std::string();
}

// True when the name is a regular file that can be read.
bool IsReadableFile(const std::string& file)
{
    struct stat st {};
    return !file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(file.c_str(), R_OK) == 0;
}

}  // namespace

CommandServices g_CommandServices = {
    .createWaveSound = NewWaveSound,
    .initWaveOutput = InitWaveOutputNotConnected,
    .endWaveOutput = EndWaveOutputNotConnected,
    .showDictionary = ShowDictionaryNotConnected,
    .showPhotoGallery = ShowPhotoGalleryNotConnected,
    .objectCommand = PostObjectCommand,
    .objectInfo = OpenObjectInfo,
    .loadTourPicture = LoadTourPictureNotConnected,
};

int CommentarySound::IsPlaying() { return m_playing; }
void CommentarySound::Stop() { m_playing = 0; }
void CommentarySound::Unload() { m_playing = 0; }
void CommentarySound::SetPath(const char* path) { m_path = path ? path : ""; }
int CommentarySound::Load() { return m_path.empty() ? 0 : 1; }
void CommentarySound::Play() { m_playing = 1; }

std::string TakeName(const char*& rest)
{
    std::string name;
    const char* p = rest;
    while (*p && *p != ';') {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            name += *p;
        ++p;
    }
    rest = p;
    return name;
}

// ---------------------------------------------------------------------- TIME --

void TimeTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s))
        return;
    const int d = s.d;
    const ArgumentSlots& a = s.a;
    switch (s.key) {
    case KW_VALUE: {
        int32_t jd;
        double fraction;
        doc->GetTimeValue(jd, fraction);
        s.fault = !FitsInt(a, 0);
        const int64_t day64 = int64_t(jd) + int64_t(d) * a.Int(0);
        int32_t day = int32_t(day64 < INT32_MIN ? INT32_MIN : day64 > INT32_MAX ? INT32_MAX : day64);
        double f = s.Check(fraction + d * a.Real(1));
        if (s.Refused())
            return;
        // A date out of the calendar's range is put at its end with the document's own
        // message; the rest of the frame does not run.
        const bool outside = DateWarns(doc, day, f);
        doc->SetTimeValue(day, f, 1);
        if (outside)
            StopAfterError();
        break;
    }
    case KW_STEP: {
        const double v = s.Real(0, doc->GetTimeStep());
        if (!s.Refused())
            doc->SetTimeStep(v);
        break;
    }
    case KW_UNIT: {
        const int32_t v = s.Int(0, doc->GetTimeUnit());
        if (!s.Refused())
            doc->SetTimeUnit(int16_t(v));
        break;
    }
    case KW_FACTOR: {
        const double v = s.Check(a.Real(0));
        if (!s.Refused())
            doc->SetTimeFactor(v);
        break;
    }
    case KW_PERIOD:
        s.fault = !FitsInt(a, 0);
        if (!s.Refused())
            g_MotionPeriod = a.Int(0) < 0 ? 0 : a.Int(0);
        break;
    case KW_DELAY: {
        // Seconds whose milliseconds do not fit the delay's 32 bits are refused.
        const int64_t ms = int64_t(a.Int(0)) * 1000;
        s.fault = !FitsInt(a, 0) || ms > INT32_MAX;
        if (s.Refused())
            return;
        g_DelayMs = int32_t(ms < 0 ? 0 : ms);
        if (d == -1)
            break;
        // A 32-bit count: long delays no longer wrap to a negative count.
        const int32_t period = g_MotionPeriod > 0 ? g_MotionPeriod : 1;
        StartMotion(doc, nullptr, g_DelayMs / period, this);
        g_FastForward = 0;
        m_motionRunning = 0;
        break;
    }
    default:
        break;
    }
}

void TimeTarget::Move(CNX3Doc* doc, const char*& rest)
{
    int32_t key;
    ArgumentSlots a;
    if (!TakeKeyAndArgs(rest, key, a) || !doc)
        return;
    StepFunction step = key == KW_FORWARD    ? &DocumentState::StepTimeForwardOnce
                        : key == KW_BACKWARD ? &DocumentState::StepTimeBackwardOnce
                                             : nullptr;
    if (!step)
        return;
    if (IsPlayMode() && !FitsInt(a, 0)) {
        RefuseNumber();
        return;
    }
    const int32_t count = IsPlayMode() ? a.Int(0) : 1;
    m_savedStep = doc->GetTimeStep();
    if (GetReplayDirection() == -1)
        doc->m_timeStep = -m_savedStep;
    m_motionRunning = 1;
    StartMotion(doc, step, count, this);
}

int TimeTarget::Step(CNX3Doc* doc, StepFunction step)
{
    // A step that would take the clock out of the calendar's range: the document puts it
    // at the end with its message, and the motion goes no further.
    const double by = step == &DocumentState::StepTimeBackwardOnce ? -doc->m_timeStep : doc->m_timeStep;
    const bool outside = DateWarns(doc, doc->m_jd, doc->m_dayFraction + by);
    (static_cast<DocumentState*>(doc)->*step)();
    return outside ? 0 : 1;
}

int TimeTarget::MotionDone(CNX3Doc* doc)
{
    if (m_motionRunning && GetReplayDirection() == -1 && doc)
        doc->m_timeStep = m_savedStep;
    m_motionRunning = 0;
    return 0;
}

// ------------------------------------------------------------ motion targets --

void MotionTarget::MoveBy(CNX3Doc* doc, const char*& rest, std::initializer_list<MoveKey> keys)
{
    int32_t key;
    ArgumentSlots a;
    if (!TakeKeyAndArgs(rest, key, a) || !doc)
        return;
    for (const MoveKey& k : keys)
        if (k.key == key) {
            Start(doc, k.step, a);
            return;
        }
}

void MotionTarget::Start(CNX3Doc* doc, StepFunction step, const ArgumentSlots& args)
{
    if (IsPlayMode() && !FitsInt(args, 0)) {
        RefuseNumber();
        return;
    }
    const int32_t count = IsPlayMode() ? args.Int(0) : 1;
    double& current = doc->*m_step;
    m_savedStep = current;
    m_saved = 1;
    if (GetReplayDirection() == -1)
        current = m_reciprocal ? (m_savedStep != 0 ? 1.0 / m_savedStep : m_savedStep) : -m_savedStep;
    StartMotion(doc, step, count, this);
}

int MotionTarget::Step(CNX3Doc* doc, StepFunction step)
{
    const bool warns = StepWarns(doc, step);
    (static_cast<DocumentState*>(doc)->*step)();
    return warns ? 0 : 1;
}

int MotionTarget::MotionDone(CNX3Doc* doc)
{
    if (m_saved && GetReplayDirection() == -1 && doc)
        doc->*m_step = m_savedStep;
    m_saved = 0;
    return 0;
}

// ZOOM
ZoomTarget::ZoomTarget() : MotionTarget(&DocumentState::m_zoomStep, true) {}

void ZoomTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s))
        return;
    if (s.key == KW_VALUE) {
        const double v = s.Real(0, doc->GetZoomValue());
        if (!s.Refused())
            doc->SetZoomValue(v);
    } else if (s.key == KW_STEP) {
        const double v = s.Real(0, doc->GetZoomStep());
        if (!s.Refused())
            doc->SetZoomStep(v);
    }
}

void ZoomTarget::Move(CNX3Doc* doc, const char*& rest)
{
    MoveBy(doc, rest, {{KW_UP, &DocumentState::MoveZoomUp}, {KW_DOWN, &DocumentState::MoveZoomDown}});
}

// DIRECTION
DirectionTarget::DirectionTarget() : MotionTarget(&DocumentState::m_directionStep) {}

void DirectionTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s))
        return;
    double lon, lat;
    switch (s.key) {
    case KW_VALUE:
    case KW_RA_DEC:
    case KW_AZM_ALT: {
        if (s.key == KW_AZM_ALT)
            doc->GetDirectionAzmAlt(lon, lat);
        else
            doc->GetDirectionValue(lon, lat);
        const double a = s.Real(0, lon), b = s.Real(1, lat);
        if (s.Refused())
            return;
        if (s.key == KW_VALUE)
            doc->SetDirectionValue(a, b);
        else if (s.key == KW_RA_DEC)
            doc->SetDirectionRaDec(a, b);
        else
            doc->SetDirectionAzmAlt(a, b);
        break;
    }
    case KW_COORDSYS: {
        const int32_t v = s.Int(0, doc->GetDirectionCoordSys());
        if (!s.Refused())
            doc->SetDirectionCoordSys(v);
        break;
    }
    case KW_CENTERON: {
        int32_t type, index;
        doc->GetCenterOn(type, index, 0);
        const int32_t t = s.Int(0, type), i = s.Int(1, index);
        if (!s.Refused())
            doc->SetCenterOn(t, i);
        break;
    }
    case KW_STEP: {
        const double v = s.Real(0, doc->GetDirectionStep());
        if (!s.Refused())
            doc->SetDirectionStep(v);
        break;
    }
    case KW_TYPE: {
        const int32_t v = s.Int(0, doc->GetDirectionType());
        if (!s.Refused())
            doc->SetDirectionType(v);
        break;
    }
    case KW_ACTIVITY: {
        const int32_t v = s.Int(0, doc->GetControlledQuantity());
        if (!s.Refused())
            doc->SetControlledQuantity(v);
        break;
    }
    default:
        break;
    }
}

void DirectionTarget::Move(CNX3Doc* doc, const char*& rest)
{
    MoveBy(doc, rest,
           {{KW_UP, &DocumentState::MoveDirectionUp},
            {KW_DOWN, &DocumentState::MoveDirectionDown},
            {KW_LEFT, &DocumentState::MoveDirectionLeft},
            {KW_RIGHT, &DocumentState::MoveDirectionRight}});
}

// POSITION
PositionTarget::PositionTarget() : MotionTarget(&DocumentState::m_positionStep) {}

void PositionTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s))
        return;
    int32_t type, index;
    switch (s.key) {
    case KW_VALUE: {
        doc->GetPositionOwner(type, index);
        double lon, lat, dist;
        doc->GetPositionValue(lon, lat, dist);
        const double a = s.Real(0, lon), b = s.Real(1, lat), c = s.Real(2, dist);
        if (s.Refused())
            return;
        const bool warns = DistanceWarns(doc, c);
        doc->SetPositionValue(a, b, c, 1);
        if (doc->GetPositionType() == 0 && type == OBJ_BODY && index == 2)
            doc->SetTimeZone(1);
        if (warns)
            StopAfterError();
        break;
    }
    case KW_COORDSYS: {
        const int32_t v = s.Int(0, doc->GetPositionCoordSys());
        if (!s.Refused())
            doc->SetPositionCoordSys(v);
        break;
    }
    case KW_OWNER: {
        doc->GetPositionOwner(type, index);
        const int32_t t = s.Int(0, type), i = s.Int(1, index);
        if (!s.Refused())
            doc->SetPositionOwner(t, i, 1);
        break;
    }
    case KW_STEP: {
        const double v = s.Real(0, doc->GetPositionStep());
        if (!s.Refused())
            doc->SetPositionStep(v);
        break;
    }
    case KW_TYPE: {
        const int32_t v = s.Int(0, doc->GetPositionType());
        if (!s.Refused())
            doc->SetPositionType(v);
        break;
    }
    default:
        break;
    }
}

bool PositionTarget::StepWarns(CNX3Doc* doc, StepFunction)
{
    // A step keeps the distance: it is out of range only when it is already.
    return DistanceWarns(doc, doc->m_positionValue[2]);
}

void PositionTarget::Move(CNX3Doc* doc, const char*& rest)
{
    MoveBy(doc, rest,
           {{KW_UP, &DocumentState::MovePositionUp},
            {KW_DOWN, &DocumentState::MovePositionDown},
            {KW_LEFT, &DocumentState::MovePositionLeft},
            {KW_RIGHT, &DocumentState::MovePositionRight}});
}

// DISTANCE: always relative.
DistanceTarget::DistanceTarget() : MotionTarget(&DocumentState::m_distanceStep) {}

void DistanceTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s, true))
        return;
    if (s.key == KW_VALUE) {
        double lon, lat, dist;
        doc->GetPositionValue(lon, lat, dist);
        const double v = s.Real(0, dist);
        if (s.Refused())
            return;
        const bool warns = DistanceWarns(doc, v);
        doc->SetPositionValue(lon, lat, v, 1);
        if (warns)
            StopAfterError();
    } else if (s.key == KW_STEP) {
        const double v = s.Real(0, doc->GetDistanceStep());
        if (!s.Refused())
            doc->SetDistanceStep(v);
    }
}

bool DistanceTarget::StepWarns(CNX3Doc* doc, StepFunction step)
{
    const double by = step == &DocumentState::MoveDistanceDown ? -doc->m_distanceStep : doc->m_distanceStep;
    const double d = doc->m_positionValue[2] + by;
    return DistanceWarns(doc, d < 0 ? 0 : d);
}

void DistanceTarget::Move(CNX3Doc* doc, const char*& rest)
{
    MoveBy(doc, rest, {{KW_UP, &DocumentState::MoveDistanceUp}, {KW_DOWN, &DocumentState::MoveDistanceDown}});
}

// ROLLANGLE: always relative.
RollAngleTarget::RollAngleTarget() : MotionTarget(&DocumentState::m_rollStep) {}

void RollAngleTarget::Set(CNX3Doc* doc, const char*& rest)
{
    SetStatement s;
    if (!TakeSet(rest, doc, s, true))
        return;
    switch (s.key) {
    case KW_VALUE: {
        // Undo and redo take the roll the difference was recorded against, the stored
        // degrees: the view's roll of the moment, halfway through a group, is another
        // quantity (the aim and the frames are not yet those of the group's end).
        const int32_t v = s.Int(0, IsHistoryReplay() ? doc->m_rollAngleDeg : doc->UpdateRollAngle());
        if (!s.Refused())
            doc->SetRollAngle(v);
        break;
    }
    case KW_LOCK: {
        const int32_t v = s.Int(0, doc->GetRollLock());
        if (!s.Refused())
            doc->SetRollLock(v);
        break;
    }
    case KW_REFPLANE:
        if (!FitsInt(s.a, 0)) {
            RefuseNumber();
            return;
        }
        // Undo and redo recompute the view once, at the group's end: halfway through it
        // would aim at the object in the middle of the view and re-level the roll for a
        // direction the group has not finished restoring.
        if (!IsHistoryReplay())
            doc->RecomputeState();
        doc->SetRollRefPlane(s.Int(0, doc->GetRollRefPlane()));
        break;
    case KW_STEP: {
        const double v = s.Real(0, doc->GetRollStep());
        if (!s.Refused())
            doc->SetRollStep(v);
        break;
    }
    default:
        break;
    }
}

void RollAngleTarget::Move(CNX3Doc* doc, const char*& rest)
{
    MoveBy(doc, rest, {{KW_LEFT, &DocumentState::MoveRollLeft}, {KW_RIGHT, &DocumentState::MoveRollRight}});
}

// ---------------------------------------------------------------------- PANEL --

void PanelTarget::Set(CNX3Doc* doc, const char*& rest)
{
    PanelLink* pm = doc ? doc->m_pPanelLink : nullptr;
    if (!pm)
        return;
    PanelLayoutState layout;
    pm->GetLayoutState(layout);
    int32_t key;
    ArgumentSlots a;
    if (!TakeKeyAndArgs(rest, key, a))
        return;
    if (a.count >= 1 && a.kind[0] != ARG_WORD) {
        if (!FitsInt(a, 0) || !FitsInt(a, 1)) {
            RefuseNumber();
            return;
        }
        int column = 2;   // the single column of the one-column arrangements
        if (layout.m_alignment != 1 && layout.m_alignment != 2)
            column = key <= 4 ? 0 : 1;
        layout.m_columnPos[column][0] = a.Int(0);
        layout.m_columnPos[column][1] = a.Int(1);
    } else if (a.count >= 1) {
        const int32_t state = KeyWordTable::Find(a.Word(0));
        int32_t bit = 0;
        switch (key) {
        case KW_TIME: bit = 4; break;
        case KW_POSITION: bit = 8; break;
        case KW_DIRECTION: bit = 16; break;
        case KW_CTIME: bit = 64; break;
        case KW_AIM: bit = 128; break;
        case KW_ACTIVITY: bit = 256; break;
        default: break;
        }
        const int large = key == KW_DIRECTION ? 0 : key == KW_POSITION ? 1 : key == KW_ACTIVITY ? 2 : -1;
        if (state == KW_ON)
            layout.m_sectionMask |= bit;
        else if (state == KW_OFF)
            layout.m_sectionMask &= ~bit;
        else if ((state == KW_MAX || state == KW_MIN) && large >= 0)
            layout.m_largePanels[large] = state == KW_MAX ? 1 : 0;
    }
    pm->SetLayoutState(layout);
}

// ---------------------------------------------------------------------- LOADs --

void DialogTarget::Load(CNX3Doc*, const char*& rest)
{
    const int32_t key = NextKeyWord(rest);
    switch (key) {
    case KW_DICTIONARY:
    case KW_PHOTOGAL: {
        const std::string name = TakeName(rest);
        if (name.empty())
            return;
        const std::string path = key == KW_DICTIONARY ? "Media:AstDict:" + name.substr(0, 1) + ":" + name
                                                      : "Media:PHOTOGAL:" + name;
        const std::string file = Resolve(path, name);
        if (file.empty())
            return;
        if (key == KW_DICTIONARY)
            g_CommandServices.showDictionary(file.c_str());
        else
            g_CommandServices.showPhotoGallery(file.c_str());
        break;
    }
    case KW_REPORT:
    case KW_EPHEMER:
    case KW_INFO: {
        ArgumentSlots a;
        if (!ParseArguments(a, rest))
            return;
        if (a.AnyInvalid() || !FitsInt(a, 0) || !FitsInt(a, 1)) {
            RefuseNumber();
            return;
        }
        if (key == KW_INFO)
            g_CommandServices.objectInfo(a.Int(0), a.Int(1));
        else
            g_CommandServices.objectCommand(key == KW_REPORT ? 32919 : 32918, a.Int(0), a.Int(1));
        break;
    }
    default:
        break;
    }
}

void SettingsTarget::Load(CNX3Doc* doc, const char*& rest)
{
    if (GetReplayDirection() == -1 || !doc)
        return;
    const std::string file = Resolve(TakeName(rest));
    if (file.empty())
        return;
    // The document takes the name only once the file has opened: a refused file never
    // becomes the place the next Save writes to.
    if (doc->OnOpenDocument(file.c_str()))
        doc->SetPathName(file.c_str(), FALSE);
    else
        StopAfterError();   // the document has said why it could not read the file
}

void PictTarget::Load(CNX3Doc*, const char*& rest)
{
    // The picture's name is taken whole, however long: a name too long for the program is
    // refused by its full length, never cut into another name.
    const char* p = rest;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    const char* const start = p;
    while (*p && *p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
        ++p;
    const std::string word(start, p);
    rest = p;
    if (word.empty())
        return;
    ArgumentSlots a;
    if (!ParseArguments(a, rest))
        return;
    if (a.AnyInvalid() || !FitsInt(a, 0) || !FitsInt(a, 1)) {
        RefuseNumber();
        return;
    }
    const std::string file = Resolve(word);
    if (file.empty())
        return;
    g_CommandServices.loadTourPicture(file.c_str(), a.count >= 1, a.Int(0), a.Int(1));
}

WaveTarget::WaveTarget()
{
    g_CommentaryWave = g_CommandServices.createWaveSound ? g_CommandServices.createWaveSound() : nullptr;
    if (g_CommandServices.initWaveOutput)
        g_CommandServices.initWaveOutput();
}

WaveTarget::~WaveTarget()
{
    if (g_CommandServices.endWaveOutput)
        g_CommandServices.endWaveOutput();
    delete g_CommentaryWave;
    g_CommentaryWave = nullptr;
}

void WaveTarget::Load(CNX3Doc* doc, const char*& rest)
{
    if (g_CommentaryOff)
        return;
    std::string file;
    if (GetReplayDirection() != -1) {
        const std::string name = TakeName(rest);
        file = Resolve(name);
        if (file.empty())
            return;
        // In the tour window (a tour, or a macro the recorder opened) a commentary that
        // is not there is said once, as a missing picture is, and the frame stops there.
        if (g_CommandLanguageServices.frameDone && !IsReadableFile(file)) {
            ReportCommandError(("Can't open file " + name).c_str());
            return;
        }
    }
    if (g_CommentaryWave && g_CommentaryWave->IsPlaying()) {
        // The sound playing ends first; the wait runs on the idle passes.
        m_pendingPath = file;
        StartSoundWait(doc, this);
        return;
    }
    if (!file.empty())
        Play(file);
}

int WaveTarget::MotionDone(CNX3Doc*)
{
    std::string file;
    file.swap(m_pendingPath);
    if (!file.empty())
        Play(file);
    return 0;
}

void WaveTarget::Play(const std::string& file)
{
    if (!g_CommentaryWave)
        return;
    g_CommentaryWave->Unload();
    if (g_CommandServices.initWaveOutput)
        g_CommandServices.initWaveOutput();
    g_CommentaryWave->SetPath(file.c_str());
    if (!g_CommentaryWave->Load())
        return;
    g_FastForward = 0;
    g_CommentaryWave->Play();
}
