// Data folders and the resolver of virtual paths ("MEDIA:Start:Loading.pic",
// ":MEDIA:ToolTips.txt", "PLANDATA:KEPLTABL.DAT"): a name is tried under the program
// folder, then under the second base folder (the "CDPath" of TOLVAR.INI, or the
// installed data tree when the program folder holds none).
#pragma once
#include <cstddef>

extern char g_ProgramFolder[512];   // first base of the resolver, ends in '/'
extern char g_CDFolder[512];        // second base, ends in '/'
extern char g_ResolvedPath[520];    // the last resolved name (overwritten by every call)

// Copies length characters of text into g_ProgramFolder.
void SetProgramFolder(const char* text, size_t length);
void SetCDFolder(const char* text, size_t length);

// Fills both folders from the running program's file name and TOLVAR.INI.
// Returns 1 on success, 0 when the program's name has no folder (nothing is shown here).
int InitDataFolders(const char* moduleFileName, char* programFolder, char* cdFolder, size_t size);

// The folder part of a module file name including its last separator; 0 when the name
// has no separator above position 0.
size_t FolderLength(const char* moduleFileName);

// Normalises a "CDPath" value: a separator is appended when it has none.
void NormaliseFolder(char* folder, size_t size);

// Turns a virtual path into a file name. Names that would leave the data roots (a ".."
// segment, or a symbolic link in the data tree that leads out of both folders) resolve to
// an empty name that opens nothing. Never returns null.
const char* ResolveMediaPath(const char* virtualPath);

// True when the text, converted as the resolver does, stays inside a data root.
bool IsContainedVirtualPath(const char* text);

// Rewrites a file name into a "file://" URL in place; the buffer has room for 7 more.
void MakeFileUrl(char* buffer);

// Tooltip text (at most 79 characters) and help page ("MEDIA:HELP_MANUAL:" + page) of a
// control; empty when the table or the row is missing.
void GetToolTipText(int controlId, char* buffer, int variant);
void GetHelpTopicPath(int controlId, char* buffer, int variant);
