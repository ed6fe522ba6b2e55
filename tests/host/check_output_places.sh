#!/usr/bin/env bash
# Where qvhost's outputs go, as a shell user meets it:
# - audio and --state-out are put in place together or not at all: when the
#   state file cannot take its name (another user's file in a sticky folder,
#   or a rename refused), the older audio output is still there, unchanged;
# - a name of standard output (/dev/stdout, /dev/fd/1, /proc/self/fd/1)
#   writes to that descriptor (`>> log` appends, a pipe gets the whole file)
#   and the summary line goes to stderr, never into the audio;
# - an output symlink that cannot be followed (a loop, into a folder that may
#   not be searched) is refused by render and by preset save, the link kept.
# Usage: check_output_places.sh QVHOST BUNDLE FAILING_RENAME_LIBRARY
set -u
export LC_ALL=C
qvhost=$1
bundle=$2
failing_rename=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
cd "$scratch" || exit 1
status=0
fail() { echo "FAIL $*"; status=1; }
ok() { echo "ok $*"; }
# The same bytes, but for the time stamp of a float WAV's PEAK chunk.
same_file() { # A B
  [ "$(wc -c <"$1")" = "$(wc -c <"$2")" ] || return 1
  local peak
  peak=$(grep -obUa PEAK "$1" | head -n 1 | cut -d: -f1)
  peak=${peak:--100}
  cmp -l "$1" "$2" | awk -v lo=$((peak + 13)) -v hi=$((peak + 16)) '$1 < lo || $1 > hi { bad = 1 } END { exit bad }'
}
# Another user, for what root may always do: 65533 owns nothing here.
as_other() { setpriv --reuid=65533 --regid=65533 --clear-groups "$@"; }
can_be_other=0
[ "$(id -u)" -eq 0 ] && as_other true 2>/dev/null && can_be_other=1

"$qvhost" generate in.wav >/dev/null || { echo "FAIL qvhost generate"; exit 1; }
chmod 644 in.wav
"$qvhost" render "$bundle" in.wav ref.wav >/dev/null || { echo "FAIL reference render"; exit 1; }
"$qvhost" preset save "$bundle" ref.vstpreset --name same >/dev/null || { echo "FAIL reference preset"; exit 1; }

# --- 1. all or nothing -------------------------------------------------------
# Each row: name, then how the state file's name is refused.
all_or_nothing() { # LABEL OLDER_AUDIO(yes|no) RUNNER...
  local label=$1 older=$2
  shift 2
  local dir=$scratch/together-$label-$older
  mkdir -m 1777 "$dir"
  [ "$older" = yes ] && "$@" sh -c "echo older audio >'$dir/out.wav'"
  echo older state >"$dir/state.bin"
  [ "$label" = sticky ] && chown 65534:65534 "$dir/state.bin" && chmod 666 "$dir/state.bin"
  local before
  before=$(cd "$dir" && ls -A && sha256sum -- *)
  "$@" "$qvhost" render "$bundle" in.wav "$dir/out.wav" --state-out "$dir/state.bin" >"$dir.out" 2>"$dir.err"
  local code=$?
  local after
  after=$(cd "$dir" && ls -A && sha256sum -- *)
  if [ $code -eq 1 ] && [ "$before" = "$after" ] &&
    grep -q "cannot create --state-out $dir/state.bin: Operation not permitted; every older output is kept" "$dir.err"; then
    ok "state-out refused ($label, older audio: $older): exit 1, the folder as it was"
  else
    fail "state-out refused ($label, older audio: $older): exit $code, $(cat "$dir.err")"$'\n'"before: $before"$'\n'"after: $after"
  fi
}
preloaded() {
  env LD_PRELOAD="$failing_rename" QV_FAIL_RENAME=state.bin \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$@"
}
for older in yes no; do
  all_or_nothing preloaded "$older" preloaded
  if [ $can_be_other -eq 1 ]; then
    all_or_nothing sticky "$older" as_other
  else
    echo "skip sticky folder: needs root and setpriv to act as two users"
  fi
done

# --- 2. standard output by its names -----------------------------------------
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
  echo "older log line" >render.log
  "$qvhost" render "$bundle" in.wav "$name" >>render.log 2>render.err
  code=$?
  if [ $code -eq 0 ] && [ "$(head -n 1 render.log)" = "older log line" ] &&
    tail -c +16 render.log >render.bytes && same_file render.bytes ref.wav && grep -q "^rendered .* to $name" render.err; then
    ok "render to $name >> log: appended the WAV, summary on stderr"
  else
    fail "render to $name >> log: exit $code, log $(wc -c <render.log) bytes, stderr: $(cat render.err)"
  fi
  "$qvhost" render "$bundle" in.wav "$name" 2>render.err | cat >piped.wav
  if same_file piped.wav ref.wav; then ok "render to $name | cat: the whole WAV"; else fail "render to $name | cat"; fi
done
"$qvhost" render "$bundle" in.wav /dev/stdout --json >json.wav 2>json.err
if same_file json.wav ref.wav && grep -q '"result": "pass"' json.err; then
  ok "render --json to /dev/stdout: the summary on stderr"
else
  fail "render --json to /dev/stdout: $(head -c 200 json.wav | tr -dc '[:print:]')"
fi
"$qvhost" render "$bundle" in.wav same.wav >same.wav 2>same.err
if same_file same.wav ref.wav && grep -q "^rendered" same.err; then
  ok "render to out.wav > out.wav: the summary on stderr"
else
  fail "render to out.wav > out.wav"
fi
# The other commands that write a file, each against the same file written by name.
"$qvhost" plot "$bundle" -o ref.svg >/dev/null || fail "reference plot"
for row in "preset save|$bundle|--name same|ref.vstpreset|saved preset" "generate|||in.wav|test signal written" \
  "plot|$bundle|-o|ref.svg|pitch swings"; do
  IFS='|' read -r command first option reference summary <<<"$row"
  args=()
  read -r -a words <<<"$command"
  args+=("${words[@]}")
  [ -n "$first" ] && args+=("$first")
  case "$option" in
    -o) args+=(-o /dev/stdout) ;;
    "") args+=(/dev/stdout) ;;
    *) read -r -a words <<<"$option" && args+=(/dev/stdout "${words[@]}") ;;
  esac
  echo "older log line" >other.log
  if "$qvhost" "${args[@]}" >>other.log 2>other.err && [ "$(head -n 1 other.log)" = "older log line" ] &&
    tail -c +16 other.log >other.bytes && same_file other.bytes "$reference" && grep -q "^$summary" other.err; then
    ok "$command to /dev/stdout >> log: appended, summary on stderr"
  else
    fail "$command to /dev/stdout >> log: $(cat other.err)"
  fi
done

# --- 3. symlinks that cannot be followed -------------------------------------
mkdir -m 700 locked
ln -s self.wav self.wav
ln -s pair-b.wav pair-a.wav
ln -s pair-a.wav pair-b.wav
ln -s locked/out.wav locked.wav
refused_link() { # LINK MESSAGE RUNNER...
  local link=$1 message=$2
  shift 2
  local target
  target=$(readlink "$link")
  for command in render preset; do
    local args=(render "$bundle" in.wav "$link")
    [ $command = preset ] && args=(preset save "$bundle" "$link")
    "$@" "$qvhost" "${args[@]}" >link.out 2>link.err
    local code=$?
    if [ $code -eq 1 ] && [ -L "$link" ] && [ "$(readlink "$link")" = "$target" ] &&
      grep -q "error: output $link is a symlink that cannot be followed: $message" link.err; then
      ok "$command to $link: refused, the link kept"
    else
      fail "$command to $link: exit $code, $(cat link.err), now $(ls -l "$link")"
    fi
  done
}
refused_link self.wav "Too many levels of symbolic links"
refused_link pair-a.wav "Too many levels of symbolic links"
if [ "$(id -u)" -ne 0 ]; then
  # Its owner may search a folder of mode 700, so the owner takes that right away too.
  chmod 000 locked
  refused_link locked.wav "Permission denied"
  chmod 700 locked
elif [ $can_be_other -eq 1 ]; then
  chmod 777 "$scratch"
  refused_link locked.wav "Permission denied" as_other
else
  echo "skip link into a folder that may not be searched: root searches every folder"
fi
exit $status
