#!/bin/sh
# Runs a command with a /tmp of its own: ROOT is mounted over /tmp in a new mount
# namespace, so that whatever the command and every process it starts create in /tmp
# lands in ROOT, and nothing another program writes to /tmp meanwhile is seen there. The
# entries of /tmp that the command needs (KEEP..., names of top-level entries) stay
# where they are. As root the namespace is a mount namespace alone; a normal user's runs
# in a user namespace of its own, whose processes keep the user's own ids.
#   private_tmp.sh ROOT [KEEP...] -- COMMAND [ARGS...]
# When no namespace can be made (a chroot, a container that refuses them), it fails
# without running the command, with unshare's status or 125, and says why on stderr.
set -u
mounts='
root=$1; shift
while [ "$1" != -- ]; do
    mkdir -p "$root/$1" && mount --bind "/tmp/$1" "$root/$1" || exit 125
    shift
done
shift
mount --rbind "$root" /tmp || exit 125
cd "$PWD" || exit 125
'
if [ "$(id -u)" = 0 ]; then
    exec unshare --mount sh -c "$mounts"'exec "$@"' sh "$@"
fi
# A normal user: root of a user namespace for the mounts, then the user's own ids again
# for the command.
NX_UID=$(id -u) NX_GID=$(id -g) exec unshare --user --map-root-user --mount \
    sh -c "$mounts"'exec unshare --user --map-user="$NX_UID" --map-group="$NX_GID" "$@"' sh "$@"
