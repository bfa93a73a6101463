// Replacing a whole file in one step. Every file the program writes goes through here:
// the bytes go to a temporary file in the target's folder, are flushed to the disk, and
// the temporary file is then renamed over the target, so that the target holds either
// its old contents or the new ones, never a part of either.
#pragma once
#include <cstddef>
#include <string>

// 0 on success. Else the errno of the step that failed (ENOSPC, EFBIG, EACCES ...); the
// target is then as it was and no temporary file is left behind. A target that is a
// symbolic link keeps the link: the file it points to is replaced. A new file gets mode
// 0644 less the umask, a replaced one keeps its mode.
int NXReplaceFile(const std::string& path, const void* data, size_t size);

// Removes what replaces of this file left when the program was ended between a write and
// its rename (killed, the machine stopped): the files beside it named as its temporary
// files (hidden, ".<name>.XXXXXX", six letters or digits), regular files of this user that no replace
// is writing now. A replace does so itself; an open of the file may. The count removed.
int NXRemoveReplaceLeftovers(const std::string& path);
