// Undo, redo and the recent lists.
#include "document/history.h"
#include "framework/displaysettings.h"
#include "document/nx3doc.h"
#include <cstdio>

CCommandHistory::CCommandHistory() : m_suspended(1), m_capacity(20)
{
    KeyWordTable::Init();
    CommandHandlerTable::Init();
}

CCommandHistory::CCommandHistory(int capacity) : m_capacity(capacity < 1 ? 1 : capacity)
{
    KeyWordTable::Init();
    CommandHandlerTable::Init();
}

CCommandHistory::~CCommandHistory() { Clear(); }

void CCommandHistory::OpenSlot()
{
    // The groups after the current one are the ones undone. A new group takes their
    // place: they can no longer be redone, so they go now, before the list is counted,
    // and none of them takes the room of a group that can still be undone.
    if (m_current < -1)
        m_current = -1;
    if (m_current + 1 < int(m_groups.size()))
        m_groups.erase(m_groups.begin() + (m_current + 1), m_groups.end());
    // The new group goes at the end. A full list (capacity + 1 groups) lets its oldest go
    // first, unless the macro recorder records, which keeps every group.
    m_current = int(m_groups.size());
    if (m_current > m_capacity && !m_recording) {
        m_groups.erase(m_groups.begin());
        --m_current;
    }
}

void CCommandHistory::InsertGroup(std::string text)
{
    m_groups.push_back(std::move(text));
    // Redo reaches no further than the newest group, the one just added.
    m_top = int(m_groups.size());
    m_groupOpen = 1;
}

void CCommandHistory::AddCommand(const char* statement)
{
    if (IsBlockRunning() || m_suspended || !statement)
        return;
    if (m_groupOpen && m_current >= 0 && m_current < int(m_groups.size())) {
        std::string& g = m_groups[size_t(m_current)];
        g += statement;
        g += '\n';
    } else {
        OpenSlot();
        std::string g = "{";
        g += statement;
        g += '\n';
        InsertGroup(std::move(g));
    }
    m_afterUndo = 0;
}

void CCommandHistory::AddFilterChange(const DisplaySettings& oldBlock, const DisplaySettings& newBlock)
{
    AddFilterChange(reinterpret_cast<const uint8_t*>(&oldBlock), reinterpret_cast<const uint8_t*>(&newBlock),
                    sizeof(DisplaySettings));
}

void CCommandHistory::AddFilterChange(const uint8_t* oldBlock, const uint8_t* newBlock, size_t size)
{
    OpenSlot();
    std::string g = "{FILTER\n";
    char line[32];
    for (size_t i = 0; i < size; ++i) {
        const int a = int8_t(oldBlock[i]), b = int8_t(newBlock[i]);
        if (a != b) {
            std::snprintf(line, sizeof line, "%d %d%c", int(i), b - a, '\n');
            g += line;
        }
    }
    g += ";\n";
    InsertGroup(std::move(g));
}

int16_t CCommandHistory::Undo(CNX3Doc* doc)
{
    if (IsBlockRunning())
        return 1;
    if (m_current < 0 || m_current >= int(m_groups.size()))
        return 1;
    m_afterUndo = 1;
    SetReplayDirection(-1);
    SetAbsoluteMode(0);
    const std::string text = m_groups[size_t(m_current)];
    --m_current;
    MarkNextBlockAsHistoryReplay();
    ExecuteString(doc, text.c_str());
    m_suspended = 0;
    return 1;
}

int16_t CCommandHistory::Redo(CNX3Doc* doc)
{
    if (IsBlockRunning())
        return 1;
    // Only up to the newest group: none that a new change has replaced.
    if (m_current + 1 < 0 || m_current + 1 >= m_top || m_current + 1 >= int(m_groups.size()))
        return 1;
    SetReplayDirection(1);
    SetAbsoluteMode(0);
    const std::string text = m_groups[size_t(m_current + 1)];
    ++m_current;
    MarkNextBlockAsHistoryReplay();
    ExecuteString(doc, text.c_str());
    m_suspended = 0;
    return 1;
}

int16_t CCommandHistory::CanUndo(int* result) const
{
    const int can = m_current != -1;
    if (result)
        *result = can;
    return int16_t(can && !m_recording);
}

int16_t CCommandHistory::CanRedo(int* result) const
{
    const int can = m_afterUndo && m_current != m_top - 1;
    if (result)
        *result = can;
    return int16_t(can && !m_recording);
}

void CCommandHistory::Clear()
{
    m_groups.clear();
    m_top = 0;
    m_current = -1;
    m_groupOpen = 0;
}

void CCommandHistory::Reset()
{
    // The texts go with the list (they used to stay allocated on every file open).
    m_groups.clear();
    m_current = -1;
    m_top = 0;
    m_suspended = m_afterUndo = m_groupOpen = m_recording = 0;
}

void CCommandHistory::SetAt(int index, const char* text)
{
    if (index >= 0 && index < int(m_groups.size()))
        m_groups[size_t(index)] = text ? text : "";
}

std::string RecordedReal(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    std::string s = text;
    // "inf" and "nan" are left as they are: a reader refuses them either way.
    if (s.find('.') == std::string::npos && s.find_first_of("0123456789") != std::string::npos) {
        const size_t exponent = s.find_first_of("eE");
        s.insert(exponent == std::string::npos ? s.size() : exponent, ".0");
    }
    return s;
}

// ------------------------------------------------------------- recent lists --

CRecentCommands::CRecentCommands(int capacity, CMenu* menu, int32_t tag, int32_t firstId)
    : CCommandHistory(capacity), m_pMenu(menu), m_tag(tag), m_firstId(firstId)
{
}

void CRecentCommands::AddCommand(const char* text)
{
    if (m_current < m_capacity)
        ++m_current;
    if (int(m_groups.size()) < m_capacity)
        m_groups.emplace_back();
    for (size_t i = m_groups.size() - 1; i >= 1; --i)
        m_groups[i] = m_groups[i - 1];
    std::string t = text ? text : "";
    if (t.size() > kRecentCommandLength)
        t.resize(kRecentCommandLength);
    m_groups[0] = t;
}

void CRecentCommands::UpdateMenu(const char* label)
{
    // The menu model: labels newest first, ids first id + position.
    m_labels.insert(m_labels.begin(), label ? label : "");
    if (int(m_labels.size()) > m_capacity)
        m_labels.resize(size_t(m_capacity));
}

void CRecentCommands::Execute(int index, CNX3Doc* doc)
{
    if (index < 0 || index >= int(m_groups.size()))
        return;
    SetAbsoluteMode(1);
    const std::string text = m_groups[size_t(index)];
    ExecuteString(doc, text.c_str());
}
