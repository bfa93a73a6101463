// The user's own folders when the environment does not name them: the home folder from the
// password database, and folders of the run's own where the user has none.
#pragma once
#include <string>

// The user's home folder: $HOME when it is an absolute path, else this user's entry in the
// password database; empty when there is neither.
std::string NXHomeFolder();
// Tests: the user id whose password entry is looked up (-1: the real one).
void NXSetHomeUserForTest(long uid);

// A folder of this run's own: made on first use with mkdtemp under $TMPDIR (when absolute)
// or /tmp, mode 0700, and removed with all it holds when the program ends, also when TERM,
// INT or HUP ends it. Empty when it cannot be made. Nothing in it outlives the run, and no
// other run ever reads it.
std::string NXRunFolder();

// A file of this run's own outside the run's folder (the running copy's socket) that goes
// when TERM, INT or HUP ends the program: removed then while it is still the file that was
// there when it was named (a later run may have put its own in its place). Null forgets it.
// A process forked later does not remove it.
void NXRemoveWhenSignalled(const char* path);

// Gives the program a private runtime folder when the user has none ($XDG_RUNTIME_DIR
// unset, empty or not an absolute path): a folder in NXRunFolder(), set as
// $XDG_RUNTIME_DIR so that the libraries loaded later (the sound server's) keep their
// files there and not in a shared or the root folder. Called once, at the start, before any
// other thread runs. True when the variable was set so.
bool NXEnsureRuntimeFolder();

// The runtime folder the user has ($XDG_RUNTIME_DIR when absolute, as it was before
// NXEnsureRuntimeFolder set one for the run); empty when none. Folders shared between runs
// (the running copy's socket) go here.
std::string NXUserRuntimeFolder();

// The settings' folder when it outlives the run: $XDG_CONFIG_HOME/nimbolux when absolute,
// else <home>/.config/nimbolux; empty for a user with no home (NXConfigFolder() is then a
// folder in NXRunFolder()).
std::string NXKeptConfigFolder();

// The folder for the user's own data: $XDG_DATA_HOME/nimbolux when absolute, else
// <home>/.local/share/nimbolux, else (no home) a folder in NXRunFolder(), kept for the run
// only. (The settings' folder, the same way: NXConfigFolder().)
std::string NXUserDataFolder();
