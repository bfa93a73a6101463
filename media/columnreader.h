// Reads a text file line by line for the hypertext books' page lists: blank and comment
// lines are skipped, a line whose first non-white character is the end character ends
// a section, the lines of a section can be counted without losing the place, and a line
// can be found by its text.
#pragma once
#include <cstdio>

class ColumnTextReader {
public:
    // Opens the file (text mode). One that cannot be opened shows "Can't open file %s"
    // and reads as an empty file.
    ColumnTextReader(const char* path, int skipColumns, char commentChar, char endChar, int lineSize);
    ~ColumnTextReader();
    ColumnTextReader(const ColumnTextReader&) = delete;
    ColumnTextReader& operator=(const ColumnTextReader&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The line buffer is empty, white space only, or a comment line.
    bool IsSkippedLine() const;
    // The next line that is not skipped, as read (leading white space and line end
    // included), at most len characters; dst holds len + 1 characters. 1 for a line, -2
    // for an end-of-section line (consumed), -1 at the end of the file. A line longer
    // than the line size less one arrives in pieces.
    int ReadLine(char* dst, int len);
    // From the start of the file: the first line that, trimmed, equals text (exactly or
    // ignoring case); the file then stands after it.
    bool FindLine(const char* text, bool caseSensitive);
    // Lines up to the end-of-section line or the end of the file (toEndChar), or while
    // ReadLine gives lines; the place in the file is kept.
    int CountLines(bool toEndChar);

private:
    bool NextRawLine();
    const char* FirstNonWhite() const;

    char* m_path = nullptr;
    std::FILE* m_file = nullptr;
    unsigned char m_skipColumns;
    char m_commentChar;
    char m_endChar;
    char* m_line = nullptr;
    int m_lineSize;
};
