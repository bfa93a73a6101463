// The command language: every change of the viewing state can be written as a
// statement ("SET ZOOM VALUE\t0.5;", "MOVE DIRECTION RIGHT;"), and undo, redo, the
// recent lists, tours, links and the Find dialog run such text through ExecuteString.
//
// Words are separated by blanks, tabs, CR and LF; ';' ends a statement and is never
// part of a word; '{' is a word of its own; '}' sticks to an adjacent word. Keywords
// are upper case and matched exactly. A block "{ statements }" runs one statement per
// idle pass; a single statement runs at once.
//
// The interpreter state (the running block, the running motion, the modes) is one for
// the whole program, whatever document it acts on.
#pragma once
#include <cstdint>
#include <string>

class CNX3Doc;
struct DocumentState;

// Keyword ids.
enum KeyWordId : int32_t {
    KW_NONE = 0, KW_LOAD = 1, KW_MOVE = 2, KW_SET = 3, KW_PLAY = 4, KW_TIME = 7, KW_SETTINGS = 8,
    KW_ROLLANGLE = 9, KW_ZOOM = 10, KW_DIRECTION = 11, KW_POSITION = 12, KW_DISTANCE = 13,
    KW_PICT = 14, KW_WAVE = 15, KW_DIALOG = 16, KW_PANEL = 17, KW_FORMAT = 20, KW_VALUE = 21,
    KW_COORDSYS = 22, KW_OWNER = 23, KW_CENTERON = 24, KW_LOCK = 25, KW_UNLOCK = 26,
    KW_REFPLANE = 27, KW_STEP = 28, KW_FORWARD = 29, KW_BACKWARD = 30, KW_UP = 31, KW_DOWN = 32,
    KW_RA_DEC = 33, KW_AZM_ALT = 34, KW_LEFT = 35, KW_RIGHT = 36, KW_TYPE = 37, KW_FILTER = 38,
    KW_DICTIONARY = 39, KW_PHOTOGAL = 40, KW_REPORT = 41, KW_EPHEMER = 42, KW_INFO = 43,
    KW_DELAY = 44, KW_REFRESH = 45, KW_ON = 46, KW_OFF = 47, KW_MAX = 48, KW_MIN = 49,
    KW_CTIME = 50, KW_AIM = 51, KW_ACTIVITY = 52, KW_PERIOD = 53, KW_UNIT = 54, KW_FACTOR = 55,
};

constexpr int kMaxWordLength = 127;    // longer argument words are cut
constexpr int kMaxKeyWordLength = 15;

// Keyword table shared by the whole program; every user holds one use of it.
struct KeyWordEntry {
    int32_t id;
    char name[16];
};
class KeyWordTable {
public:
    KeyWordTable();
    ~KeyWordTable();
    KeyWordTable(const KeyWordTable&) = delete;
    KeyWordTable& operator=(const KeyWordTable&) = delete;
    // Takes one use; the first fills the table with its 53 entries.
    static void Init();
    // The id of a word that equals a keyword exactly, else 0.
    static int32_t Find(const char* word);
    static void Add(int32_t id, const char* word);
    static int Count();
};

// Up to three arguments of a statement: doubles (kind 0), int32 (kind 1) or words
// (kind 2). A target reads each at the type it expects; the other numeric kind is
// converted, a word reads as 0.
enum ArgKind : int32_t { ARG_REAL = 0, ARG_INT = 1, ARG_WORD = 2 };
struct ArgumentSlots {
    int count = 0;
    int32_t kind[3] = {ARG_WORD, ARG_WORD, ARG_WORD};
    double real[3] = {0, 0, 0};
    int32_t integer[3] = {0, 0, 0};
    std::string word[3];
    // A number no value can take: a real that is not finite ("1e999", and the words
    // "nan" and "inf"), or a whole number outside 32 bits.
    bool invalid[3] = {false, false, false};
    bool AnyInvalid() const { return (count > 0 && invalid[0]) || (count > 1 && invalid[1]) || (count > 2 && invalid[2]); }

    double Real(int i) const;
    int32_t Int(int i) const;
    const char* Word(int i) const { return i >= 0 && i < 3 && i < count && kind[i] == ARG_WORD ? word[i].c_str() : ""; }
};

// A step of a timed motion: a stepper of the document taking no argument.
using StepFunction = void (DocumentState::*)();

// The object that applies the statements of one target keyword to a document.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void Set(CNX3Doc* doc, const char*& rest);
    virtual void Move(CNX3Doc* doc, const char*& rest);   // MOVE and PLAY
    virtual void Reserved(CNX3Doc* doc, const char*& rest);
    virtual void Load(CNX3Doc* doc, const char*& rest);
    // The timed motion this target started has ended.
    virtual int MotionDone(CNX3Doc* doc);

    // Reads up to three arguments; 0 after "Too many argumenrts".
    static int16_t ParseArguments(ArgumentSlots& args, const char*& text);
    // Runs one step of a motion this target started. 0: the step met a limit that the
    // document reported (the clock at the end of the calendar, a distance out of its
    // range); the motion and the frame that runs it stop there.
    virtual int Step(CNX3Doc* doc, StepFunction step);
    // Converts one word: a digit or '-' first and '.', 'e' or 'E' in it: a double;
    // a digit or '-' first otherwise: an int32; anything else stays a word. Returns
    // the kind and sets g_ArgKind.
    static int ParseNumber(const char* word, double& real, int32_t& integer);
    static int IsPlayMode();
    // Runs the first step at once and the rest every g_MotionPeriod ms. A negative count
    // counts as 0 (the first step and one more).
    static void StartMotion(CNX3Doc* doc, StepFunction step, int32_t count, CommandTarget* target);
    // Waits on the idle passes until the commentary sound has ended (or
    // g_SoundWaitTimeoutMs has passed), then calls the target's MotionDone.
    static void StartSoundWait(CNX3Doc* doc, CommandTarget* target);
    // The next word of the text as a keyword id (0 when it is none or there is none).
    static int32_t NextKeyWord(const char*& text);
};

// Verb functions take the document and the rest of the statement.
using VerbFunction = void (*)(CNX3Doc* doc, const char*& rest);

struct CommandHandlerEntry {
    int32_t id;
    VerbFunction verb;        // one of the two is set
    CommandTarget* target;
};

// The dispatch table of verbs and targets; every user of the interpreter holds one.
class CommandHandlerTable {
public:
    CommandHandlerTable();
    ~CommandHandlerTable();
    CommandHandlerTable(const CommandHandlerTable&) = delete;
    CommandHandlerTable& operator=(const CommandHandlerTable&) = delete;
    static void Init();
    static const CommandHandlerEntry* Find(int32_t id);
    static void Add(int32_t id, VerbFunction verb, CommandTarget* target);
    static CommandTarget* Target(int32_t id);  // the target of a target keyword
};

// Lexer. Takes the next word (at most kMaxWordLength characters kept; the buffer must
// hold kMaxWordLength + 1) off the front of the text: returns 1 and advances the text
// past it, or 0 and leaves the text unchanged (at a ';' or at the end).
int GetToken(const char*& text, char* word);
// Deletes every blank and tab of the string in place.
void RemoveBlanks(char* text);
void RemoveBlanks(std::string& text);

// Runs command text for a document: text starting with "{" (or holding no word) is a
// block run one statement per idle pass; any other text is one statement run at once.
void ExecuteString(CNX3Doc* doc, const char* text);
// Runs one statement (firstWord: the first word when the caller took it already).
void ParseString(CNX3Doc* doc, const char*& text, const char* firstWord);
// Idle steps: the next statement of the running block; the running motion.
int16_t StepBlock();
int16_t TickMotion();
void BeginBlock(CNX3Doc* doc, std::string text);
// Rewrites a block (the text after its '{') with its statements in reverse order.
void ReverseBlock(std::string& text);
// True while a command block runs.
int IsBlockRunning();
int IsMotionActive();
// Stops a running block and motion without running anything more (a document that
// goes away, tests).
void CancelCommands(CNX3Doc* doc = nullptr);
// Stops a running block and motion and puts the interpreter's modes back as they are
// when the program starts (forwards, relative, no tour): the program's end.
void ResetCommands();
// Ends a running block and motion now with their end work (the motion's target
// restores its saved step, the block's absolute mode is restored, the document is
// refreshed) but without the frame-done call: the tour window's Close.
void FinishCommands();

// A fault in the statement that runs: shows the message and stops the running block
// and motion, with their end work, so that the rest of a tour frame (or of a group)
// does not run and report again; automatic play of a tour stops too.
void ReportCommandError(const char* text);
// The same stop without a message, after a message the document showed.
void StopAfterError();
// The statement that runs now (its first words), for messages.
const std::string& CurrentStatement();

void SetAbsoluteMode(int mode);
void RestoreAbsoluteMode();
int IsAbsoluteMode();
void SetReplayDirection(int direction);
int GetReplayDirection();
void SetPlayMode(int mode);

// A link the user follows runs its statements forwards, whatever direction the last undo
// or redo left; the history's direction is given back when the link is done.
class ForwardReplay {
public:
    ForwardReplay() : m_saved(GetReplayDirection()) { SetReplayDirection(1); }
    ~ForwardReplay() { SetReplayDirection(m_saved); }
    ForwardReplay(const ForwardReplay&) = delete;
    ForwardReplay& operator=(const ForwardReplay&) = delete;

private:
    int m_saved;
};

// Verbs.
void SetVerb(CNX3Doc* doc, const char*& rest);
void MoveVerb(CNX3Doc* doc, const char*& rest);
void PlayVerb(CNX3Doc* doc, const char*& rest);
void MotionVerb(CNX3Doc* doc, const char*& rest);
void LoadVerb(CNX3Doc* doc, const char*& rest);
void FilterVerb(CNX3Doc* doc, const char*& rest);
void RefreshVerb(CNX3Doc* doc, const char*& rest);

// Interpreter globals.
extern int32_t g_MotionPeriod;       // ms between motion steps (10)
extern int32_t g_DelayMs;
extern int32_t g_FastForward;        // 1: motion steps are not drawn
extern int32_t g_FastForwardSticky;  // cleared by the tour player while it plays a frame
extern int32_t g_TourRunning;        // set while the guided-tour player exists
extern int32_t g_AutoAdvance;        // set while the tour bar advances by its timer
extern int32_t g_ArgKind;            // kind of the last argument converted
struct CommandLanguageServices {
    // The millisecond clock of motions (GetTickCount; tests replace it).
    uint32_t (*clock)();
    // Called when a block or motion ends outside a tour frame (the recorder or tour
    // window's FrameDone); null when there is none.
    void (*frameDone)();
};
extern CommandLanguageServices g_CommandLanguageServices;
// The wait for a commentary sound to end gives up after this many ms.
extern int32_t g_SoundWaitTimeoutMs;
