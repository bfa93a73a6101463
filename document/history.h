// Undo and redo: the document's list of command groups. A group is "{", the statements
// one user action recorded (each followed by a line feed), "}" and a line feed. The
// first statement after a refresh opens a group, later ones join it, and the refresh
// closes it. Undo runs the current group with the replay direction -1, redo the next
// one with +1. CRecentCommands keeps the panels' recent lists, replayed with absolute
// values.
#pragma once
#include "document/command.h"
#include <cstdint>
#include <string>
#include <vector>

class CNX3Doc;
class CMenu;
struct DisplaySettings;

class CCommandHistory {
public:
    // A document's history: capacity 20, recording suspended until Reset.
    CCommandHistory();
    // A list of the given capacity (recent lists); recording is not suspended.
    explicit CCommandHistory(int capacity);
    virtual ~CCommandHistory();
    CCommandHistory(const CCommandHistory&) = delete;
    CCommandHistory& operator=(const CCommandHistory&) = delete;

    // Records one statement (ignored while a block runs or recording is suspended).
    virtual void AddCommand(const char* statement);
    // Records a change of the display settings as a group of its own: "{FILTER", one
    // "index delta" line per changed byte, ";". Records even while suspended.
    void AddFilterChange(const DisplaySettings& oldBlock, const DisplaySettings& newBlock);
    void AddFilterChange(const uint8_t* oldBlock, const uint8_t* newBlock, size_t size);
    int16_t Undo(CNX3Doc* doc);
    int16_t Redo(CNX3Doc* doc);
    int16_t CanUndo(int* result = nullptr) const;
    int16_t CanRedo(int* result = nullptr) const;
    // Frees every group.
    void Clear();
    // Empties the list and lets it record.
    void Reset();
    void SetAt(int index, const char* text);
    int GetTop() const { return m_top; }
    int GetCurrent() const { return m_current; }
    int GetSize() const { return int(m_groups.size()); }
    const char* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_groups[size_t(index)].c_str() : nullptr;
    }
    // True when AddCommand would keep a statement now.
    bool WantsStatements() const { return !m_suspended && !IsBlockRunning(); }

    int16_t m_groupOpen = 0;
    int16_t m_recording = 0;    // the macro recorder records: nothing is dropped, no undo
    int16_t m_suspended = 0;
    int16_t m_afterUndo = 0;

protected:
    // Steps that make room for a new group: the index it gets and the drop of the oldest.
    void OpenSlot();
    void InsertGroup(std::string text);

    KeyWordTable m_keyWords;
    CommandHandlerTable m_handlers;
    std::vector<std::string> m_groups;
    int32_t m_current = -1;
    int32_t m_top = 0;
    int32_t m_capacity;
};

// The panels' lists of recent commands, newest first.
class CRecentCommands : public CCommandHistory {
public:
    CRecentCommands(int capacity, CMenu* menu, int32_t tag, int32_t firstId);
    // Pushes a text (up to 255 characters) at the top.
    void AddCommand(const char* text) override;
    // Shows a new first entry with this label in the menu.
    void UpdateMenu(const char* label);
    // Runs entry index with absolute values.
    void Execute(int index, CNX3Doc* doc);
    int32_t GetTag() const { return m_tag; }
    // The command id of the menu item at a position (newest first).
    // The labels the menu shows, newest first (kept here as well as in the menu).
    const std::vector<std::string>& GetLabels() const { return m_labels; }

private:
    CMenu* m_pMenu;
    int32_t m_tag;
    int32_t m_firstId;
    std::vector<std::string> m_labels;
};

constexpr size_t kRecentCommandLength = 255;

// A real as recorded statements write it: seventeen significant digits, so that it reads
// back to the same double, and always with a decimal point ("39.0", "-0.0", "1.0e+20"), so
// that every reader of the command language takes it for a real.
std::string RecordedReal(double value);

// Undo and redo replay a group against the values its differences were taken from: the
// block they start is marked, and while it runs IsHistoryReplay is true (the command
// module keeps the mark with its block).
void MarkNextBlockAsHistoryReplay();
int IsHistoryReplay();
