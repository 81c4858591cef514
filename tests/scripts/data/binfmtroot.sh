# Runs scripts/register-arm64-emulator ($1) in a root of its own, as
# unshare -U -r -m -p -f --mount-proc gives it: a fresh /proc without
# binfmt_misc and a binfmt_misc of this user namespace, so that the host's
# registrations stay untouched. $2 names the state before the run:
#   fresh       nothing mounted, nothing registered
#   registered  mounted here, the emulator registered
#   host        the emulator registered through a mount elsewhere (as the
#               host's is, seen from a chroot), none on this /proc
#   refused     nothing mounted, a registration line the kernel refuses
# Prints the script's output, then "exit <code>", "mounted yes|no" and
# "entry <first line of the entry>|none".
set -u
script=$1
binfmt=/proc/sys/fs/binfmt_misc
conf=$(mktemp -d)
host=$(mktemp -d)
# The mounts end with the namespace; the folders go at the end, host once
# nothing is mounted on it.
trap 'umount "$host" 2>/dev/null; rmdir "$host"; rm -rf "$conf"' EXIT
# Files that begin with the bytes "TAVLOPROBE" would start through /bin/true.
line=':qemu-aarch64:M::TAVLOPROBE::/bin/true:F'
[ "$2" != refused ] || line=':qemu-aarch64:X::TAVLOPROBE::/bin/true:'
echo "$line" >"$conf/qemu-aarch64.conf"
# A mount of the host's at that place, hidden below the fresh /proc, still
# shows in the table: only mounts beyond those count.
mounts() { grep -c " $binfmt binfmt_misc " /proc/self/mounts; }
hidden=$(mounts)
mount --bind "$conf" /usr/lib/binfmt.d || exit 3
mount -t binfmt_misc binfmt_misc "$host" || exit 3
case $2 in
    registered) mount -t binfmt_misc binfmt_misc "$binfmt" && echo "$line" >"$binfmt/register" ;;
    host) echo "$line" >"$host/register" ;;
esac
sh "$script" 2>&1
echo "exit $?"
if [ "$(mounts)" -gt "$hidden" ]; then echo "mounted yes"; else echo "mounted no"; fi
if [ -e "$host/qemu-aarch64" ]; then echo "entry $(head -1 "$host/qemu-aarch64")"; else echo "entry none"; fi
