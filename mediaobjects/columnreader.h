// Line reader of the page lists of the hypertext books: skips blank and comment lines,
// knows the line that ends a section, counts a section's lines without losing its
// place and finds a line by its text.
#pragma once
#include <cstdio>
#include <string>

// Removes white space at both ends of a text in place.
void TrimSpaces(char* text);
void TrimSpaces(std::string& text);

class ColumnTextReader {
public:
    // A file that cannot be opened shows "Can't open file %s" (string 3081) unless quiet;
    // the reader then reads nothing (IsOpen false).
    ColumnTextReader(const char* path, int skipColumns, char commentChar, char endChar, int lineSize,
                     bool quiet = false);
    ~ColumnTextReader();
    ColumnTextReader(const ColumnTextReader&) = delete;
    ColumnTextReader& operator=(const ColumnTextReader&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The current line is empty, white space only, or a comment.
    bool IsSkippedLine() const;
    // The next line that is not skipped, as read (line end included), at most len
    // characters into dst (which holds len + 1): 1; -2 for an end-character line (used
    // up); -1 at the end of the file.
    int ReadLine(char* dst, int len);
    // From the start of the file, the first line that is not skipped and equals the
    // text once trimmed; the file then stands after it.
    bool FindLine(const char* text, bool caseSensitive);
    // Lines of the section ahead (to the end-character line, or to the end of the file),
    // without moving.
    int CountLines(bool toEndChar);
    // Back to the start of the file.
    void Rewind();

private:
    bool ReadRaw();   // one physical line (or a piece of a long one) into m_line
    std::string m_path;
    FILE* m_file = nullptr;
    int m_skipColumns = 0;
    char m_commentChar = 0;
    char m_endChar = 0;
    std::string m_line;
    int m_lineSize = 0;
};
