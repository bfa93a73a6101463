// The command language: lexer, keyword table, dispatch, verbs, blocks and timed
// motions.
#include "document/command.h"
#include "document/cmdtargets.h"
#include "document/nx3doc.h"
#include "platform/afx.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Milliseconds that TickMotion lets pass between two steps. A negative value counts as 0, which
// runs a step on each tick.
int32_t g_MotionPeriod = 10;
// Read only by a motion without a step function, which is a plain wait: TickMotion ends it once
// more than this many ms have passed since its start.
int32_t g_DelayMs = 0;
int32_t g_FastForward = 1;
// While this is non-zero, StartMotion leaves g_FastForward as it is, so motions run undrawn. Once
// it is 0, each StartMotion turns drawing on for its own motion.
int32_t g_FastForwardSticky = 1;
int32_t g_TourRunning = 0;
int32_t g_AutoAdvance = 0;
int32_t g_ArgKind = ARG_REAL;
int32_t g_SoundWaitTimeoutMs = 120000;

namespace {

uint32_t SystemClock() { return uint32_t(GetTickCount()); }

void Report(const char* text) { AfxMessageBox(text, MB_OK); }

// ---- keyword table
std::vector<KeyWordEntry>* g_KeyWords = nullptr;
// Counts Init calls, not objects. The table is filled when this leaves 0 and deleted when a
// destructor brings it back to 0.
int g_KeyWordUses = 0;

// ROLLANGLE and ZOOM stand here twice with the same id. Find stops at the first match, so the
// repeats change nothing but the count.
const KeyWordEntry kKeyWords[] = {
    {1, "LOAD"}, {2, "MOVE"}, {3, "SET"}, {4, "PLAY"}, {7, "TIME"}, {14, "PICT"}, {15, "WAVE"},
    {8, "SETTINGS"}, {9, "ROLLANGLE"}, {10, "ZOOM"}, {11, "DIRECTION"}, {12, "POSITION"},
    {13, "DISTANCE"}, {16, "DIALOG"}, {17, "PANEL"}, {20, "FORMAT"}, {21, "VALUE"}, {22, "COORDSYS"},
    {23, "OWNER"}, {24, "CENTERON"}, {25, "LOCK"}, {26, "UNLOCK"}, {27, "REFPLANE"}, {9, "ROLLANGLE"},
    {10, "ZOOM"}, {28, "STEP"}, {29, "FORWARD"}, {30, "BACKWARD"}, {31, "UP"}, {32, "DOWN"},
    {33, "RA_DEC"}, {34, "AZM_ALT"}, {35, "LEFT"}, {36, "RIGHT"}, {37, "TYPE"}, {38, "FILTER"},
    {39, "DICTIONARY"}, {40, "PHOTOGAL"}, {41, "REPORT"}, {42, "EPHEMER"}, {43, "INFO"}, {44, "DELAY"},
    {45, "REFRESH"}, {46, "ON"}, {47, "OFF"}, {48, "MAX"}, {49, "MIN"}, {50, "CTIME"}, {51, "AIM"},
    {52, "ACTIVITY"}, {53, "PERIOD"}, {54, "UNIT"}, {55, "FACTOR"},
};
// 53 rows, repeats included, for 51 different ids. A new keyword needs this number raised as well.
static_assert(sizeof kKeyWords / sizeof kKeyWords[0] == 53);

// ---- dispatch table
std::vector<CommandHandlerEntry>* g_Handlers = nullptr;
int g_HandlerUses = 0;
// Counts living CommandHandlerTable objects, apart from g_HandlerUses, which counts Init calls.
// The last object to go frees the handlers and the targets.
int g_HandlerTables = 0;
struct Targets {
    DistanceTarget distance;
    PositionTarget position;
    RollAngleTarget roll;
    DirectionTarget direction;
    ZoomTarget zoom;
    TimeTarget time;
    WaveTarget wave;
    SettingsTarget settings;
    PictTarget pict;
    DialogTarget dialog;
    PanelTarget panel;
};
// Owns every built-in target. Handler entries and g_MotionTarget point into this object, so it
// must outlive both.
Targets* g_Targets = nullptr;

// ---- block and motion
std::string g_BlockText;
// Index in g_BlockText where the next StepBlock goes on. Between statements it stands on the ';'
// just passed or at the end of the text.
size_t g_BlockPos = 0;
int32_t g_BlockRunning = 0;
// The running block is an undo or redo group (set for the next block by the history).
int32_t g_BlockFromHistory = 0;
// A one-shot flag: BeginBlock moves it into g_BlockFromHistory and clears it, and a single
// statement clears it too, so it can't mark a later, unrelated block.
int32_t g_NextBlockFromHistory = 0;
CNX3Doc* g_BlockDoc = nullptr;

int32_t g_MotionActive = 0;
// Null for a sound wait or a plain delay, where time passes but no document step runs.
StepFunction g_MotionStep = nullptr;
// Steps still to run after the current one. It can drop to -1 at the end, so the end test is "not
// above 0" rather than "equal to 0".
int32_t g_MotionStepsLeft = 0;
CNX3Doc* g_MotionDoc = nullptr;
CommandTarget* g_MotionTarget = nullptr;
int32_t g_MotionWaitSound = 0;
uint32_t g_MotionLastTick = 0;
// Start of the whole motion, for the delay and the sound timeout. g_MotionLastTick moves on with
// each step, this one stays.
uint32_t g_MotionStartTick = 0;

// The statement that runs now, for messages.
std::string g_Statement;

int32_t g_AbsoluteMode = 0;
// Holds one earlier mode only, so pairs of SetAbsoluteMode and RestoreAbsoluteMode must not be
// nested.
int32_t g_SavedAbsoluteMode = 0;
// Either 1 or -1. FilterVerb multiplies its changes by it, and BeginBlock reverses a tour block
// when it is -1.
int32_t g_ReplayDirection = 1;
int32_t g_PlayMode = 0;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void RefreshDoc(CNX3Doc* doc)
{
    if (doc)
        doc->Refresh(nullptr, 0, nullptr);
}

void CallFrameDone()
{
    if (g_CommandLanguageServices.frameDone)
        g_CommandLanguageServices.frameDone();
}

// One step of the running motion, through the target that started it.
int RunStep(CommandTarget* target, CNX3Doc* doc, StepFunction step)
{
    if (target)
        return target->Step(doc, step);
    (static_cast<DocumentState*>(doc)->*step)();
    return 1;
}

}  // namespace

// The motion code calls clock without testing it, so a replacement must never be null. frameDone
// may be null, as CallFrameDone tests it.
CommandLanguageServices g_CommandLanguageServices = {.clock = SystemClock, .frameDone = nullptr};

// ------------------------------------------------------------------- lexer --

int GetToken(const char*& text, char* word)
{
    const char* p = text;
    while (IsSeparator(*p))
        ++p;
    if (*p == '\0' || *p == ';') {
        word[0] = '\0';
        return 0;
    }
    // '{' is split off only at the start of a word, so "{SET" gives "{" and then "SET", while
    // "A{B" stays one word.
    if (*p == '{') {
        word[0] = '{';
        word[1] = '\0';
        text = p + 1;
        return 1;
    }
    int n = 0;
    while (*p && !IsSeparator(*p) && *p != ';') {
        // The rest of an overlong word is still read past, so its tail does not come back as the
        // next word.
        if (n < kMaxWordLength)
            word[n++] = *p;
        ++p;
    }
    word[n] = '\0';
    text = p;
    return 1;
}

void RemoveBlanks(char* text)
{
    // The write position never passes the read position, which makes the in-place copy work. CR
    // and LF are kept.
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t')
            *out++ = *p;
    *out = '\0';
}

void RemoveBlanks(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    text.swap(out);
}

// ----------------------------------------------------------- keyword table --

KeyWordTable::KeyWordTable()
{
    // Only makes an empty table. Find returns 0 for every word until Init has filled it.
    if (!g_KeyWords)
        g_KeyWords = new std::vector<KeyWordEntry>;
}

KeyWordTable::~KeyWordTable()
{
    // The test for a use above 0 keeps the count from going negative when an object is destroyed
    // without a matching Init.
    if (g_KeyWordUses > 0 && --g_KeyWordUses == 0) {
        delete g_KeyWords;
        g_KeyWords = nullptr;
    }
}

void KeyWordTable::Init()
{
    if (!g_KeyWords)
        g_KeyWords = new std::vector<KeyWordEntry>;
    if (g_KeyWordUses++ == 0) {
        g_KeyWords->clear();
        for (const KeyWordEntry& e : kKeyWords)
            g_KeyWords->push_back(e);
    }
}

int32_t KeyWordTable::Find(const char* word)
{
    // A stored name has at most 15 characters, so a longer word can't match and is turned away
    // first. An empty word matches none of the built-in names and also gives 0.
    if (!g_KeyWords || !word || std::strlen(word) > size_t(kMaxKeyWordLength))
        return 0;
    for (const KeyWordEntry& e : *g_KeyWords)
        if (e.name[0] == word[0] && std::strcmp(e.name, word) == 0)
            return e.id;
    return 0;
}

void KeyWordTable::Add(int32_t id, const char* word)
{
    if (!g_KeyWords || !word)
        return;
    // The entry starts zeroed and at most 15 of its 16 characters are copied, so the name stays
    // terminated. A longer name is cut, and the full word will then not be found.
    KeyWordEntry e{id, {}};
    std::strncpy(e.name, word, kMaxKeyWordLength);
    g_KeyWords->push_back(e);
}

int KeyWordTable::Count() { return g_KeyWords ? int(g_KeyWords->size()) : 0; }

// -------------------------------------------------------- dispatch table --

CommandHandlerTable::CommandHandlerTable()
{
    // Targets are made with the first object, before Init, because Init stores their addresses.
    if (g_HandlerTables++ == 0 && !g_Targets) {
        g_Handlers = new std::vector<CommandHandlerEntry>;
        g_Targets = new Targets;
    }
}

CommandHandlerTable::~CommandHandlerTable()
{
    if (g_HandlerUses > 0)
        --g_HandlerUses;
    if (--g_HandlerTables <= 0) {
        g_HandlerTables = 0;
        g_HandlerUses = 0;
        // g_MotionTarget may point into g_Targets, even after its motion has ended. It is cleared
        // before the targets are deleted, so no later tick calls a dead object.
        if (g_MotionTarget)
            CancelCommands();
        delete g_Handlers;
        g_Handlers = nullptr;
        delete g_Targets;
        g_Targets = nullptr;
    }
}

void CommandHandlerTable::Init()
{
    if (!g_Handlers || !g_Targets)
        return;
    // Only the first use fills the table. Each entry gets either a verb or a target, and
    // ParseString and the verbs tell the two apart by which pointer is null.
    if (g_HandlerUses++ == 0) {
        g_Handlers->clear();
        Add(KW_MOVE, MoveVerb, nullptr);
        Add(KW_SET, SetVerb, nullptr);
        Add(KW_PLAY, PlayVerb, nullptr);
        Add(KW_LOAD, LoadVerb, nullptr);
        Add(KW_FILTER, FilterVerb, nullptr);
        Add(KW_REFRESH, RefreshVerb, nullptr);
        Add(KW_TIME, nullptr, &g_Targets->time);
        Add(KW_ZOOM, nullptr, &g_Targets->zoom);
        Add(KW_DIRECTION, nullptr, &g_Targets->direction);
        Add(KW_ROLLANGLE, nullptr, &g_Targets->roll);
        Add(KW_POSITION, nullptr, &g_Targets->position);
        Add(KW_DISTANCE, nullptr, &g_Targets->distance);
        Add(KW_SETTINGS, nullptr, &g_Targets->settings);
        Add(KW_WAVE, nullptr, &g_Targets->wave);
        Add(KW_PICT, nullptr, &g_Targets->pict);
        Add(KW_DIALOG, nullptr, &g_Targets->dialog);
        Add(KW_PANEL, nullptr, &g_Targets->panel);
    }
}

// The pointer leads into the vector, so it holds only until the next Add, which may move the
// entries. With equal ids the first entry wins, so adding an id again does not replace it.
const CommandHandlerEntry* CommandHandlerTable::Find(int32_t id)
{
    if (!g_Handlers)
        return nullptr;
    for (const CommandHandlerEntry& e : *g_Handlers)
        if (e.id == id)
            return &e;
    return nullptr;
}

void CommandHandlerTable::Add(int32_t id, VerbFunction verb, CommandTarget* target)
{
    if (g_Handlers)
        g_Handlers->push_back({id, verb, target});
}

// Null both for an unknown id and for a verb's id, so "SET MOVE" finds no target.
CommandTarget* CommandHandlerTable::Target(int32_t id)
{
    const CommandHandlerEntry* e = Find(id);
    return e ? e->target : nullptr;
}

// ---------------------------------------------------------------- arguments --

double ArgumentSlots::Real(int i) const
{
    if (i < 0 || i >= count)
        return 0;
    return kind[i] == ARG_REAL ? real[i] : kind[i] == ARG_INT ? double(integer[i]) : 0;
}

int32_t ArgumentSlots::Int(int i) const
{
    if (i < 0 || i >= count)
        return 0;
    if (kind[i] == ARG_INT)
        return integer[i];
    if (kind[i] == ARG_REAL) {
        const double r = real[i];
        // Written as a negated range test so that NaN, which fails both comparisons, gives 0 too.
        // Converting a double outside the int32 range would be undefined. In range the fraction is
        // cut: 2.9 gives 2 and -2.9 gives -2.
        if (!(r > -2147483648.0 && r < 2147483647.0))
            return 0;
        return int32_t(r);
    }
    return 0;
}

void CommandTarget::Set(CNX3Doc*, const char*&) {}
void CommandTarget::Move(CNX3Doc*, const char*&) {}
void CommandTarget::Reserved(CNX3Doc*, const char*&) {}
void CommandTarget::Load(CNX3Doc*, const char*&) {}
int CommandTarget::MotionDone(CNX3Doc*) { return 0; }

int CommandTarget::Step(CNX3Doc* doc, StepFunction step)
{
    (static_cast<DocumentState*>(doc)->*step)();
    return 1;
}

namespace {
// A number that no value can take. Words are numbers only when they start with a digit or
// '-', but the C library reads "nan" and "inf" too: those count as numbers out of range
// wherever a statement reads a number.
bool IsInvalidNumber(const char* word, int kind, double real)
{
    char* end = nullptr;
    const double v = std::strtod(word, &end);
    // The whole word must be used up, so a word that merely begins like "inf" is not caught. A
    // number too small for a double comes out finite and passes.
    if (end != word && *end == '\0' && !std::isfinite(v))
        return true;   // "nan", "-inf", "1e999" ...
    if (kind == ARG_REAL)
        return !std::isfinite(real);
    if (kind == ARG_INT) {
        // strtoll sets errno only on failure, so an old ERANGE has to be cleared before the call.
        errno = 0;
        const long long n = std::strtoll(word, nullptr, 10);
        return errno == ERANGE || n < INT32_MIN || n > INT32_MAX;
    }
    return false;
}
}  // namespace

int CommandTarget::ParseNumber(const char* word, double& real, int32_t& integer)
{
    real = 0;
    integer = 0;
    const char c = word[0];
    if (!((c >= '0' && c <= '9') || c == '-')) {
        g_ArgKind = ARG_WORD;
        return ARG_WORD;
    }
    // A point or an exponent makes the word a real: "5" is an integer, "5." and "5e0" are reals.
    if (std::strpbrk(word, ".eE")) {
        // The C locale's conversion: '.' is the decimal point whatever the user's locale.
        real = std::strtod(word, nullptr);
        g_ArgKind = ARG_REAL;
        return ARG_REAL;
    }
    const long long v = std::strtoll(word, nullptr, 10);
    // Keeps the low 32 bits, so 4294967297 becomes 1. ParseArguments marks such a value in
    // args.invalid, and a caller that uses ParseNumber directly gets no such mark.
    integer = int32_t(uint32_t(uint64_t(v)));
    g_ArgKind = ARG_INT;
    return ARG_INT;
}

int16_t CommandTarget::ParseArguments(ArgumentSlots& args, const char*& text)
{
    // Clears what an earlier call left, so slots beyond count read as 0 or "".
    args = ArgumentSlots();
    char word[kMaxWordLength + 1];
    for (;;) {
        if (!GetToken(text, word))
            return 1;
        // Checked only once a fourth word has been read, so exactly three arguments pass. The
        // report also stops a running block and motion before 0 is returned.
        if (args.count == 3) {
            ReportCommandError("Too many argumenrts");
            return 0;
        }
        const int i = args.count++;
        args.kind[i] = ParseNumber(word, args.real[i], args.integer[i]);
        args.invalid[i] = IsInvalidNumber(word, args.kind[i], args.real[i]);
        if (args.kind[i] == ARG_WORD)
            args.word[i] = word;
    }
}

int32_t CommandTarget::NextKeyWord(const char*& text)
{
    char word[kMaxWordLength + 1];
    if (!GetToken(text, word))
        return 0;
    return KeyWordTable::Find(word);
}

int CommandTarget::IsPlayMode() { return g_PlayMode; }

// Runs the first step itself and leaves the others to TickMotion. With count 3, one step runs here
// and two on ticks. With count 1 nothing is left, and the next tick just ends the motion.
void CommandTarget::StartMotion(CNX3Doc* doc, StepFunction step, int32_t count, CommandTarget* target)
{
    g_MotionWaitSound = 0;
    g_MotionStep = step;
    g_MotionActive = 1;
    // Whatever the statement says, the count of steps left stays far from the end of
    // the 32-bit range as it goes down.
    g_MotionStepsLeft = count < 0 ? 0 : count;
    g_MotionDoc = doc;
    if (!g_FastForwardSticky)
        g_FastForward = 0;
    g_MotionTarget = target;
    g_MotionLastTick = g_MotionStartTick = g_CommandLanguageServices.clock();
    if (step && doc) {
        // The motion is already marked active here, so StopAfterError reaches the target's
        // MotionDone even when the very first step fails.
        if (!RunStep(target, doc, step)) {
            StopAfterError();
            return;
        }
        RefreshDoc(doc);
    }
    g_MotionStepsLeft -= 1;
}

void CommandTarget::StartSoundWait(CNX3Doc* doc, CommandTarget* target)
{
    g_MotionWaitSound = 1;
    g_MotionStep = nullptr;
    g_MotionActive = 1;
    // Not counted down during the wait. It only has to differ from 0, or TickMotion would end the
    // motion before looking at the sound.
    g_MotionStepsLeft = 1;
    g_MotionDoc = doc;
    g_MotionTarget = target;
    g_MotionLastTick = g_MotionStartTick = g_CommandLanguageServices.clock();
}

// -------------------------------------------------------------------- modes --

void SetAbsoluteMode(int mode)
{
    g_SavedAbsoluteMode = g_AbsoluteMode;
    g_AbsoluteMode = mode;
}
void RestoreAbsoluteMode() { g_AbsoluteMode = g_SavedAbsoluteMode; }
int IsAbsoluteMode() { return g_AbsoluteMode; }
void SetReplayDirection(int direction) { g_ReplayDirection = direction < 0 ? -1 : 1; }
int GetReplayDirection() { return g_ReplayDirection; }
void SetPlayMode(int mode) { g_PlayMode = mode; }
int IsBlockRunning() { return g_BlockRunning; }
void MarkNextBlockAsHistoryReplay() { g_NextBlockFromHistory = 1; }
int IsHistoryReplay() { return g_BlockRunning && g_BlockFromHistory; }
int IsMotionActive() { return g_MotionActive; }

// ---------------------------------------------------------------- statements --

void ParseString(CNX3Doc* doc, const char*& text, const char* firstWord)
{
    char word[kMaxWordLength + 1];
    // StepBlock passes null and the verb is read here. ExecuteString has already taken the first
    // word and hands it over.
    if (!firstWord) {
        if (!GetToken(text, word))
            word[0] = '\0';
        firstWord = word;
    }
    // The statement as messages show it: its words up to its ';', on one line.
    g_Statement = firstWord;
    for (const char* p = text; *p && *p != ';' && g_Statement.size() < 200; ++p)
        g_Statement += IsSeparator(*p) ? ' ' : *p;
    while (!g_Statement.empty() && g_Statement.back() == ' ')
        g_Statement.pop_back();
    const int32_t id = KeyWordTable::Find(firstWord);
    // A keyword that has an id but no entry here, such as UP, leads to neither a report nor a
    // call.
    const CommandHandlerEntry* e = id ? CommandHandlerTable::Find(id) : nullptr;
    // A statement must start with a verb: a target keyword first (or no keyword) is
    // reported alike.
    if (!id || (e && !e->verb)) {
        ReportCommandError("Can't find KeyWord ID in ParseString\n");
        return;
    }
    if (e)
        e->verb(doc, text);
}

void ExecuteString(CNX3Doc* doc, const char* text)
{
    if (!text)
        text = "";
    char word[kMaxWordLength + 1];
    const char* p = text;
    const int got = GetToken(p, word);
    // Text without any word becomes an empty block, whose first StepBlock only does the end work,
    // including the refresh.
    if (!got || std::strcmp(word, "{") == 0) {
        BeginBlock(doc, got ? std::string(p) : std::string());
        return;
    }
    // A single statement runs at once on its own copy; a running block keeps its text.
    g_NextBlockFromHistory = 0;
    const std::string copy(p);
    const char* q = copy.c_str();
    ParseString(doc, q, word);
    // An absolute mode set for this one statement ends with it. In a block the mode lasts until
    // the block's end.
    RestoreAbsoluteMode();
}

// Replaces the text and position of a block that is still running. The text comes by value, so the
// reversal below never touches the caller's string.
void BeginBlock(CNX3Doc* doc, std::string text)
{
    g_BlockRunning = 1;
    g_BlockPos = 0;
    g_BlockFromHistory = g_NextBlockFromHistory;
    g_NextBlockFromHistory = 0;
    if (g_ReplayDirection == -1 && g_TourRunning)
        ReverseBlock(text);
    g_BlockText = std::move(text);
    g_BlockDoc = doc;
}

int16_t StepBlock()
{
    if (!g_BlockRunning)
        return 0;
    const std::string& t = g_BlockText;
    size_t pos = g_BlockPos;
    while (pos < t.size() && (IsSeparator(t[pos]) || t[pos] == ';'))
        ++pos;
    // '}' ends the block only where a statement would start, so the last statement needs its own
    // ';' before it.
    if (pos >= t.size() || t[pos] == '}') {
        CNX3Doc* doc = g_BlockDoc;
        g_BlockText.clear();
        g_BlockPos = 0;
        // A motion still under way makes this call itself when it ends, as the block no longer
        // runs by then.
        if (!g_MotionActive && !g_AutoAdvance)
            CallFrameDone();
        // g_BlockRunning is still 1 during this refresh and drops only afterwards, so code reached
        // from it sees a running block.
        RefreshDoc(doc);
        RestoreAbsoluteMode();
        g_BlockRunning = 0;
        g_BlockDoc = nullptr;
        return 0;
    }
    // The statement works on a view of the block text; the block keeps its own text
    // whatever the statement runs (a single statement, even a new block).
    const std::string statement = t.substr(pos, t.find(';', pos) == std::string::npos ? std::string::npos
                                                                                       : t.find(';', pos) - pos);
    const size_t next = t.find(';', pos);
    // Moved on before the statement runs. If the statement starts a new block, BeginBlock sets the
    // position to 0, and a later write here would spoil that. In "A;B;}" the position goes to 1
    // and then to 3.
    g_BlockPos = next == std::string::npos ? t.size() : next;
    const char* q = statement.c_str();
    ParseString(g_BlockDoc, q, nullptr);
    return 1;
}

// "A;B;C;}" becomes "C;B;A;}". Only statements closed by ';' before the first '}' are carried
// over, and text with no such ';' is left as it is.
void ReverseBlock(std::string& text)
{
    size_t end = text.find('}');
    if (end == std::string::npos)
        end = text.size();
    const size_t last = text.rfind(';', end == 0 ? 0 : end - 1);
    if (last == std::string::npos || last >= end)
        return;
    // Statements: the characters after the previous ';' up to each ';'.
    std::vector<std::string> statements;
    size_t start = 0;
    for (;;) {
        const size_t semi = text.find(';', start);
        if (semi == std::string::npos || semi > last)
            break;
        statements.push_back(text.substr(start, semi - start));
        start = semi + 1;
    }
    std::string out;
    for (size_t i = statements.size(); i-- > 0;) {
        out += statements[i];
        out += ';';
    }
    out += '}';
    text = out;
}

// Null stops everything; otherwise the block and the motion are each stopped only if they belong
// to this document. Neither MotionDone nor the restore of the absolute mode runs here.
void CancelCommands(CNX3Doc* doc)
{
    if (!doc || g_BlockDoc == doc) {
        g_BlockRunning = 0;
        g_BlockText.clear();
        g_BlockPos = 0;
        g_BlockDoc = nullptr;
    }
    if (!doc || g_MotionDoc == doc) {
        g_MotionActive = 0;
        g_MotionWaitSound = 0;
        g_MotionStepsLeft = 0;
        g_MotionDoc = nullptr;
        g_MotionTarget = nullptr;
        g_MotionStep = nullptr;
        // Back to the resting value, in case StartMotion had turned drawing on for the motion that
        // is dropped.
        g_FastForward = 1;
    }
}

void ResetCommands()
{
    CancelCommands();
    g_AbsoluteMode = g_SavedAbsoluteMode = 0;
    g_ReplayDirection = 1;
    g_PlayMode = 0;
    g_FastForwardSticky = 1;
    g_TourRunning = 0;
    g_AutoAdvance = 0;
}

void StopAfterError()
{
    // Both states are read first, because FinishCommands and the line after it clear them and the
    // frame-done test below still needs them.
    const bool running = g_BlockRunning || g_MotionActive;
    const bool autoPlay = g_AutoAdvance != 0;
    if (running)
        FinishCommands();
    g_AutoAdvance = 0;
    // The tour window takes its bar back as at the end of a frame (and out of automatic
    // play).
    if (running || autoPlay)
        CallFrameDone();
}

void ReportCommandError(const char* text)
{
    // Stopped first: nothing of the frame runs on while the message is up.
    StopAfterError();
    Report(text);
}

const std::string& CurrentStatement() { return g_Statement; }

void FinishCommands()
{
    // Document, target and block state are copied before CancelCommands wipes them. The wipe comes
    // before MotionDone, so the target already finds the old motion gone.
    CNX3Doc* doc = g_MotionActive ? g_MotionDoc : g_BlockDoc;
    // A wait for the commentary to end is dropped without its end work: the commentary
    // that waited does not start once the frame has been ended.
    CommandTarget* target = g_MotionActive && !g_MotionWaitSound ? g_MotionTarget : nullptr;
    CNX3Doc* motionDoc = g_MotionDoc;
    const bool block = g_BlockRunning != 0;
    CancelCommands();
    if (target)
        target->MotionDone(motionDoc);
    if (block) {
        // As at the block's own end: the refresh runs while the block still counts as
        // running, so that the history records nothing for it.
        g_BlockRunning = 1;
        RefreshDoc(doc);
        g_BlockRunning = 0;
        RestoreAbsoluteMode();
    } else {
        RefreshDoc(doc);
    }
}

// -------------------------------------------------------------------- motion --

int16_t TickMotion()
{
    if (!g_MotionActive)
        return 0;
    // Reached when StartMotion has already run the only step. Only the target's end work is left.
    if (g_MotionStepsLeft == 0) {
        g_MotionActive = 0;
        if (g_MotionTarget)
            g_MotionTarget->MotionDone(g_MotionDoc);
        return 0;
    }
    // Differences of the unsigned clock stay right when it wraps: from 0xFFFFFFFA to 5 is 11 ms,
    // which is past a period of 10.
    const uint32_t now = g_CommandLanguageServices.clock();
    if (g_MotionWaitSound) {
        // Waiting for the commentary sound: the window stays live, and a sound that
        // never ends is given up after the timeout.
        const bool playing = g_CommentaryWave && g_CommentaryWave->IsPlaying();
        if (playing && int64_t(now - g_MotionStartTick) < int64_t(g_SoundWaitTimeoutMs))
            return 1;
        g_MotionWaitSound = 0;
        // Cleared before MotionDone, so that a motion the target starts from there is not switched
        // off again.
        g_MotionActive = 0;
        g_MotionStepsLeft = 0;
        if (g_MotionTarget)
            g_MotionTarget->MotionDone(g_MotionDoc);
        return 1;
    }
    if (now - g_MotionLastTick < uint32_t(g_MotionPeriod < 0 ? 0 : g_MotionPeriod))
        return 1;
    g_MotionLastTick = now;
    CNX3Doc* doc = g_MotionDoc;
    if (g_MotionStep && doc && !RunStep(g_MotionTarget, doc, g_MotionStep)) {
        // The document has said why the step could go no further: the motion and its
        // frame end here, drawn as they are.
        StopAfterError();
        return 1;
    }
    if (!g_FastForward) {
        if (g_MotionStep) {
            RefreshDoc(doc);
        } else {
            // A delay can also end by its count, since g_MotionStepsLeft goes down on each timed
            // tick as well. Whichever comes first ends it.
            if (int64_t(now - g_MotionStartTick) > int64_t(g_DelayMs))
                g_MotionStepsLeft = 0;
            if (doc)
                doc->RecomputeState();
        }
    } else {
        // Fast forward skips a delay: it ends on its first timed tick, whatever g_DelayMs says.
        if (!g_MotionStep) {
            g_MotionStepsLeft = 0;
            if (doc)
                doc->RecomputeState();
        }
        if (g_CommentaryWave && g_CommentaryWave->IsPlaying())
            g_CommentaryWave->Stop();
    }
    g_MotionStepsLeft -= 1;
    if (g_MotionStepsLeft > 0)
        return 1;
    g_MotionActive = 0;
    // Steps run in fast forward were not drawn, so the final state is drawn once here.
    if (g_FastForward)
        RefreshDoc(doc);
    CommandTarget* target = g_MotionTarget;
    if (target)
        target->MotionDone(doc);
    // Inside a block the frame goes on with the next statement, and StepBlock makes this call at
    // the block's end.
    if (!g_BlockRunning && !g_AutoAdvance)
        CallFrameDone();
    g_FastForward = 1;
    return 1;
}

// --------------------------------------------------------------------- verbs --

void SetVerb(CNX3Doc* doc, const char*& rest)
{
    const int32_t id = CommandTarget::NextKeyWord(rest);
    // A known keyword that has no target is passed over without a message. Only a word that is no
    // keyword is an error.
    CommandTarget* target = id ? CommandHandlerTable::Target(id) : nullptr;
    if (!id) {
        ReportCommandError("Can't find KeyWord ID\n");
        return;
    }
    if (target)
        target->Set(doc, rest);
}

void LoadVerb(CNX3Doc* doc, const char*& rest)
{
    const int32_t id = CommandTarget::NextKeyWord(rest);
    CommandTarget* target = id ? CommandHandlerTable::Target(id) : nullptr;
    if (!id) {
        ReportCommandError("Can't find KeyWord ID in Loads\n");
        return;
    }
    if (target)
        target->Load(doc, rest);
}

void MoveVerb(CNX3Doc* doc, const char*& rest)
{
    // The mode stays set after the statement. MOVE and PLAY share MotionVerb and the target's
    // Move, which can tell them apart only through IsPlayMode.
    SetPlayMode(0);
    MotionVerb(doc, rest);
}

void PlayVerb(CNX3Doc* doc, const char*& rest)
{
    SetPlayMode(1);
    MotionVerb(doc, rest);
}

void MotionVerb(CNX3Doc* doc, const char*& rest)
{
    const int32_t id = CommandTarget::NextKeyWord(rest);
    CommandTarget* target = id ? CommandHandlerTable::Target(id) : nullptr;
    if (!id) {
        ReportCommandError("Can't find KeyWord ID in PlayS\n");
        return;
    }
    if (target)
        target->Move(doc, rest);
}

void RefreshVerb(CNX3Doc* doc, const char*&) { RefreshDoc(doc); }

// Each line holds a byte offset into DisplaySettings and a change to add to that byte. Saved text
// thus depends on the layout of that struct, and moving a field changes what old lines act on.
void FilterVerb(CNX3Doc* doc, const char*& rest)
{
    if (!doc)
        return;
    uint8_t* block = reinterpret_cast<uint8_t*>(&doc->GetDisplaySettings());
    constexpr long kSize = long(sizeof(DisplaySettings));
    const int d = GetReplayDirection();
    const char* p = rest;
    while (*p) {
        while (*p == '\r' || *p == '\n')
            ++p;
        if (!*p || *p == ';')
            break;
        const char* lineEnd = p;
        while (*lineEnd && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // Each line is parsed on its own copy. strtol skips line breaks as blanks, so on the full
        // text a line with only an offset would take the next line's number as its change.
        const std::string line(p, lineEnd);
        p = lineEnd;
        char* end = nullptr;
        const long index = std::strtol(line.c_str(), &end, 10);
        if (end == line.c_str())
            continue;
        const char* second = end;
        const long delta = std::strtol(second, &end, 10);
        if (end == second)
            continue;
        // Lines naming a byte outside the block are ignored.
        if (index < 0 || index >= kSize)
            continue;
        // The sum wraps at 256, which makes the step reversible: 10 with a change of 250 gives
        // 260, stored as 4, and replayed with d = -1 it gives 4 - 250 = -246, stored as 10 again.
        block[index] = uint8_t(int(block[index]) + d * int(delta & 0xFF));
    }
}
