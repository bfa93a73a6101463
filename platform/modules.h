// Modules of the program's own, loaded with dlopen on first use so that the libraries
// they need are not loaded when the program starts (moviecodecs/, soundout/).
#pragma once
#include <string>

// Loads the module and calls its entry through `call` (which knows the entry's type),
// giving what it returns, or null when the module cannot be loaded or has no such entry;
// the reason is then in *error. Where the module is looked for: the file the environment
// variable names when the user set it to an absolute path, else `file` beside the running
// program (where `make install` puts it), and nowhere else. A relative path in the variable
// is refused, with a line on the error output that names the variable. A module once loaded stays for the rest of
// the run.
const void* NXLoadModule(const char* file, const char* environmentVariable, const char* entry,
                         const void* (*call)(void* entry), std::string* error);

// Says on the error output, and in *error, that `what` (the module `file`) cannot be used,
// why, and what follows from it (`consequence`).
void NXTellModuleUnusable(const char* file, const char* what, const char* consequence, const std::string& why,
                          std::string* error);

// The same for a module whose entry takes nothing and hands out a table of its functions that
// starts with its version: a table of another version is refused. When the module cannot be
// used, NXTellModuleUnusable tells it.
template <typename Table>
const Table* NXLoadModuleTable(const char* file, const char* environmentVariable, const char* entry, int version,
                               const char* what, const char* consequence, std::string* error)
{
    std::string why;
    auto* table = static_cast<const Table*>(NXLoadModule(
        file, environmentVariable, entry,
        [](void* symbol) -> const void* { return reinterpret_cast<const Table* (*)()>(symbol)(); }, &why));
    if (table && table->version == version)
        return table;   // the module stays loaded for the rest of the run
    if (table)
        why = "the module is of another version";
    NXTellModuleUnusable(file, what, consequence, why, error);
    return nullptr;
}
