// Tools > Add Object From File: merges the records of another user catalogue file into
// the user's own file of the same kind, skipping names the user's file already holds.
#pragma once
#include <string>

// Asks for the file, checks it, asks before it writes, and reports what it added; every
// outcome is told in a message box.
void AddUserObjectsFromFile();

// The merge itself, after the file dialog: source is the chosen file. Exposed for tests.
void AddUserObjectsFromPath(const std::string& source);
