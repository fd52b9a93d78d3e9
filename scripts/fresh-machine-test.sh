#!/usr/bin/env bash
# Runs the README's Test command on a fresh minimal Debian 12 root, so that a
# step missing from scripts/setup.sh fails here and not on a user's machine.
#
#   sudo bash scripts/fresh-machine-test.sh [--demo]
#
# Builds the root with mmdebstrap (variant apt, this machine's apt sources;
# the tarball is cached as $BUILD_DIR/fresh-root/bookworm-apt.tar, delete it to
# refresh), clones the committed HEAD of this repository into it and runs
# `bash scripts/test.sh` there, then with --demo also `bash scripts/demo.sh`
# (no display: it must save the login window's screenshot).
#
# /proc, /dev and /tmp are mounted only inside a private mount namespace, so
# they end with it. /dev is a tmpfs of its own holding the few nodes a build
# needs, never a bind of the machine's /dev: nothing under the root ever leads
# to the machine's device nodes. The root is removed only once
# /proc/self/mountinfo shows no mount left under it.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${BUILD_DIR:-build}
demo=0
[ "${1:-}" = "--demo" ] && demo=1

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-test: needs root (mmdebstrap, chroot, mounts)" >&2; exit 2; }
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
fi
for tool in mmdebstrap unshare chroot git; do
  command -v "$tool" >/dev/null || { echo "fresh-machine-test: $tool is missing" >&2; exit 2; }
done

work="$repo/$build/fresh-root"
tarball="$work/bookworm-apt.tar"
# Downloaded packages are kept between runs; the root itself is new each time.
debs="$work/apt-archives"
mkdir -p "$work" "$debs/partial"

if [ ! -s "$tarball" ]; then
  sources=()
  if [ -f /etc/apt/sources.list ] && grep -qE '^\s*deb' /etc/apt/sources.list; then
    sources+=(/etc/apt/sources.list)
  fi
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "fresh-machine-test: no apt sources on this machine" >&2; exit 2; }
  echo "== Building a Debian 12 root (mmdebstrap --variant=apt)"
  mmdebstrap --quiet --variant=apt --format=tar bookworm "$tarball.part" "${sources[@]}"
  mv "$tarball.part" "$tarball"
fi

root=$(mktemp -d "$work/root.XXXXXX")

mounts_under_root() {
  # Field 5 of mountinfo is the mount point (spaces escaped as \040).
  awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo
}
inside=""
remove_root() {
  # Interrupted: end the namespace first (unshare ignores TERM; --kill-child
  # takes everything inside with it), and its mounts with it.
  if [ -n "$inside" ] && kill -0 "$inside" 2>/dev/null; then
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  if [ -n "$(mounts_under_root)" ]; then
    echo "fresh-machine-test: mounts left under $root, not removing it:" >&2
    mounts_under_root >&2
    exit 1
  fi
  rm -rf --one-file-system "$root"
}
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

tar -C "$root" -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The committed HEAD, whichever branch or worktree it is on; uncommitted changes stay out.
head=$(git -C "$repo" rev-parse HEAD)
git clone --quiet --no-hardlinks --no-checkout "$repo" "$root/src"
git -C "$root/src" fetch --quiet "$repo" "$head"
git -C "$root/src" checkout --quiet --detach "$head"
echo "== Cloned ${head:0:7} into the fresh root"

inner='cd /src && bash scripts/test.sh'
[ "$demo" -eq 1 ] && inner="$inner && bash scripts/demo.sh && test -s demo/login-window.png"
log="$work/last-run.log"

set +e
unshare --mount --pid --fork --kill-child --propagation private bash -euc '
  root=$1 debs=$2 inner=$3
  mount -t proc proc "$root/proc"
  mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
  for n in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $n
    mknod -m 666 "$root/dev/$1" c "$2" "$3"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
  mount --bind "$debs" "$root/var/cache/apt/archives"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$inner"
' _ "$root" "$debs" "$inner" > "$log" 2>&1 &
inside=$!
wait "$inside"
status=$?
inside=""
set -e

echo "== Test summary (full log: $log)"
grep -E 'tests passed|tests failed|^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Subprocess)|^Total Test time' "$log" || tail -n 30 "$log"
if [ "$demo" -eq 1 ] && [ -s "$root/src/demo/login-window.png" ]; then
  cp "$root/src/demo/login-window.png" "$work/login-window.png"
  echo "== Run command without a display: login window saved as $work/login-window.png"
fi
[ "$status" -eq 0 ] && echo "== Fresh Debian 12 root: passed" || echo "== Fresh Debian 12 root: FAILED (exit $status)"
exit "$status"
