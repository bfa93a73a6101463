// Replacing a whole file in one step. Every file the program writes goes through here:
// the bytes go to a temporary file in the target's folder, are flushed to the disk, and
// the temporary file is then renamed over the target, so that the target holds either
// its old contents or the new ones, never a part of either.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// 0 on success. Else the errno of the step that failed (ENOSPC, EFBIG, EACCES ...); the
// target is then as it was and no temporary file is left behind. A target that is a
// symbolic link keeps the link: the file it points to is replaced (made, when the link
// names no file yet; links that never end in a name are refused with ELOOP). A new file gets
// mode 0644 less the umask, a replaced one keeps its mode. Any name the folder takes can be
// replaced: the temporary file's name is shortened to fit.
int NXReplaceFile(const std::string& path, const void* data, size_t size);
// The same, but the new bytes are put in the target's place only when unchanged() (asked
// last, once they are written and flushed) says the target is still as the caller read it;
// else nothing is replaced and the result is EAGAIN.
int NXReplaceFileIf(const std::string& path, const void* data, size_t size, const std::function<bool()>& unchanged);

// Removes what replaces of this file left when the program was ended between a write and
// its rename (killed, the machine stopped). A temporary file is hidden and named
// ".<name>.XXXXXX.nxpart" (six letters or digits; a long name is cut and followed by "~" and
// eight hex digits), and while it is being written it carries an extended attribute of the
// program's own: only a regular file of this user with that name AND that attribute, that no
// replace holds now, is removed. A file that only looks alike stays, whatever its name; on a
// file system without extended attributes nothing is removed. A replace does so itself; an
// open of the file may. The count removed. A temporary file has its name only once it is
// held and marked (where the file system makes files without a name, as the common Linux
// ones do): a program ended at any moment of a replace leaves nothing a later one keeps.
int NXRemoveReplaceLeftovers(const std::string& path);

// Makes a new file for a write that may be cut short, held (locked) and carrying `mark`, an
// extended attribute of value "1", from before it has its name: `path` is the name to give
// it, whose six 'X' before its last `suffix` characters are filled in with free random
// letters or digits. A program ended at any moment leaves nothing, or a marked file that no
// one holds, which NXRemoveUnheldMarkedFile removes. Where the file system makes no file
// without a name, the file is named as it is made and marked just after: a program ended
// between the two leaves an unmarked file. Mode 0600; the descriptor, or -1 with errno.
int NXMakeMarkedFile(std::string& path, size_t suffix, const char* mark);

// Whether the open file carries `mark`, an extended attribute of value "1" that marks a
// file an unfinished write of this program's holds.
bool NXCarriesMark(int fd, const char* mark);
// Removes a file an unfinished write left: only a regular file of this user (never a link)
// that carries `mark` and that no one holds locked (a write going on keeps its file locked
// until it ends), and only while its name still leads to it. True when removed.
bool NXRemoveUnheldMarkedFile(const std::string& path, const char* mark);

// For tests: called by a replace with its temporary file's path once the bytes are written
// and flushed, just before the rename (null: nothing is called).
using NXReplaceTestHook = void (*)(const std::string& temporary);
void NXSetReplaceTestHook(NXReplaceTestHook hook);
// For tests: called by a replace (and by NXMakeMarkedFile) with its temporary file's path as
// soon as the file has that name in the folder, before anything is written to it (null:
// nothing is called).
void NXSetReplaceNamedTestHook(NXReplaceTestHook hook);
// For tests: with true, files are made as on a file system that makes no file without a name.
void NXSetUnnamedFilesTestSwitch(bool unavailable);
