#!/usr/bin/env bash
# Proves the README on a fresh machine: in a pristine Debian 12 root (minbase
# with git, ca-certificates and sudo, nothing else), a user with sudo clones
# HEAD, runs the README's first command and then the Linux tests.
# With --packages DIR, the user installs this machine's Debian packages from
# DIR there instead, uses and purges them (tests/release/check_packages.sh).
#
# The pristine root is made once with debootstrap from this machine's own apt
# mirror and kept as a tarball in the cache folder (QV_FRESH_CACHE, default
# /var/cache/qv-fresh-root); every run unpacks a new copy and throws it away,
# so nothing done inside is ever cached. Needs root (or sudo) for debootstrap,
# chroot and the mounts.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QV_JOBS:-$(nproc)}
cache=${QV_FRESH_CACHE:-/var/cache/qv-fresh-root}
suite=bookworm
start=$SECONDS
include=git,ca-certificates,sudo
debs=
if [ "${1:-}" = --packages ]; then
  debs=$(cd "$2" && pwd)
  set -- --packages "$debs"
fi

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=QV_JOBS,QV_FRESH_CACHE bash "$0" "$@"
fi

# The mirror debootstrap uses: the first one this machine's apt sources list
# for the suite (one-line .list files or deb822 .sources files).
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
  return 0
}
mirror=$(apt_sources | xargs -r awk -v suite="$suite" '
  FILENAME ~ /\.list$/ && $1 == "deb" {
    for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
    if ($(i + 1) == suite) { print $i; exit }
    next
  }
  FILENAME ~ /\.sources$/ {
    if ($0 ~ /^[ \t]*$/) { uri = ""; suites = "" }
    if ($1 == "URIs:") uri = $2
    if ($1 == "Suites:") for (i = 2; i <= NF; i++) if ($i == suite) suites = suite
    if (uri != "" && suites != "") { print uri; exit }
  }')
if [ -z "$mirror" ]; then
  echo "test-fresh-debian: no apt source for $suite in /etc/apt/sources.list*" >&2
  exit 1
fi

# On every exit: what still runs inside stops, everything mounted below the
# scratch folders is unmounted, and they are removed; one that is still
# mounted is left in place rather than deleted through its mounts.
inside=
scratch=()
cleanup() {
  local status=$?
  local m dir
  # Whatever still runs inside goes first, or its open files keep the mounts.
  if [ -n "$inside" ] && kill -0 "$inside" 2>/dev/null; then
    kill -TERM -- "-$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  for dir in "${scratch[@]}"; do
    for m in $(findmnt -rn -o TARGET | grep -F "$dir/" | sort -r); do
      umount "$m" 2>/dev/null || umount -l "$m" || true
    done
    if findmnt -rn -o TARGET | grep -qF "$dir/"; then
      echo "test-fresh-debian: mounts remain under $dir; not removing it" >&2
    else
      rm -rf --one-file-system "$dir"
    fi
  done
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The pristine root, made once per mirror and package list (older ones go).
key=$(printf '%s %s %s %s no-lists' "$suite" "$include" "$mirror" "$(dpkg --print-architecture)" | sha256sum | cut -c1-16)
tarball=$cache/$suite-minbase-$key.tar.gz
if [ -d "$cache" ]; then
  find "$cache" -maxdepth 1 -name "$suite-minbase-*.tar.gz" ! -name "$(basename "$tarball")" -delete
fi
if [ ! -f "$tarball" ]; then
  echo "=== making a pristine $suite root from $mirror (cached in $tarball) ==="
  mkdir -p "$cache"
  fresh=$(mktemp -d "$cache/make.XXXXXX")
  scratch+=("$fresh")
  if ! debootstrap --variant=minbase --include="$include" "$suite" "$fresh/root" "$mirror" >"$fresh/log" 2>&1; then
    tail -n 30 "$fresh/log" >&2
    exit 1
  fi
  # As on a freshly installed machine: no package lists, no downloaded packages.
  find "$fresh/root/var/lib/apt/lists" "$fresh/root/var/cache/apt/archives" -maxdepth 1 -type f -delete
  tar -C "$fresh/root" --numeric-owner -czf "$fresh/root.tar.gz" .
  mv "$fresh/root.tar.gz" "$tarball"
fi

work=$(mktemp -d /var/tmp/qv-fresh.XXXXXX)
scratch+=("$work")
root=$work/root

mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$tarball"

# Reach the registries as this machine does: its name server, its apt sources
# (with the keyrings they name) and its local certificate authorities.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
for f in $(apt_sources); do
  cp "$f" "$root$f"
  for k in $(sed -n 's/.*[Ss]igned-[Bb]y[:=] *\([^] ]*\).*/\1/p' "$f"); do
    if [ -f "$k" ] && [ ! -f "$root$k" ]; then
      mkdir -p "$root$(dirname "$k")"
      cp "$k" "$root$k"
    fi
  done
done
if [ -d /usr/local/share/ca-certificates ]; then
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
chroot "$root" /usr/sbin/update-ca-certificates >/dev/null

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

# A user with sudo, as on a freshly installed machine, and a clone of HEAD.
chroot "$root" /usr/sbin/useradd -m -s /bin/bash qv
echo 'qv ALL=(ALL) NOPASSWD:ALL' >"$root/etc/sudoers.d/qv"
chmod 440 "$root/etc/sudoers.d/qv"
head=$(git -C "$src" rev-parse HEAD)
git clone --quiet --no-checkout "$src" "$root/home/qv/qv_vibrato_fx"
git -C "$root/home/qv/qv_vibrato_fx" checkout --quiet --detach "$head"
chroot "$root" /bin/chown -R qv:qv /home/qv/qv_vibrato_fx

if [ -n "$debs" ]; then
  mkdir "$root/home/qv/debs"
  cp "$debs"/*_"$(dpkg --print-architecture)".deb "$root/home/qv/debs/"
  chroot "$root" /bin/chown -R qv:qv /home/qv/debs
  what="the Debian packages installed, used and purged"
  run='bash ~/qv_vibrato_fx/tests/release/check_packages.sh ~/debs'
else
  what="README's first command, then the Linux tests"
  run='cd ~/qv_vibrato_fx
    bash scripts/build-and-demo.sh
    ctest --preset linux -j "$QV_JOBS"'
fi
echo "=== fresh $suite root: $what (HEAD $head) ==="
# In a session of its own, waited for in the background, so that a signal to
# this script stops it and the cleanup runs at once.
setsid env -i /usr/sbin/chroot "$root" /usr/sbin/runuser -u qv -- /usr/bin/env -i \
  HOME=/home/qv USER=qv LOGNAME=qv SHELL=/bin/bash LANG=C.UTF-8 \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
  NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt QV_JOBS="$jobs" \
  /bin/bash -c "set -euo pipefail
    $run" &
inside=$!
wait "$inside"
inside=
echo "=== fresh $suite root: passed in $((SECONDS - start)) s ==="
