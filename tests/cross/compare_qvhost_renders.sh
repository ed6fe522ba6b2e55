#!/usr/bin/env bash
# qvhost of another build (Windows under wine, aarch64 under qemu) and the
# Linux x86-64 qvhost write the same test tune and render it, and files read
# from each other, into the same bytes, in every type both write the same
# way. The only bytes allowed to differ are the time stamp of a PEAK chunk,
# which records when the file was written.
# Usage: compare_qvhost_renders.sh LINUX_BUILD OTHER_QVHOST OTHER_BUNDLE OUT_DIR OTHER_NAME PATH_PREFIX EMULATOR...
# PATH_PREFIX is put before paths the other qvhost is given (Z: under wine,
# empty under qemu). Exits 77 (skipped) when there is no Linux qvhost.
set -u
linux_qvhost=$1/host/qvhost
linux_bundle=$1/qv_vibrato_fx.vst3
other_qvhost=$2
other_bundle=$3
out=$4
other=$5
prefix=$6
shift 6
emulator=("$@")

if [ ! -x "$linux_qvhost" ]; then
  echo "skipped: no Linux qvhost at $linux_qvhost"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out/linux" "$out/$other"
status=0
fail() { echo "FAIL $*"; status=1; }

# The same command on both: Linux's natively, the other's through its
# emulator, each into its own folder (ARGS name files as @NAME, in the
# folder of the run; @@NAME is a file of the Linux run).
both() {
  local args=() a
  for a in "$@"; do
    case "$a" in @@*) args+=("$out/linux/${a#@@}") ;; @*) args+=("$out/linux/${a#@}") ;; *) args+=("$a") ;; esac
  done
  "$linux_qvhost" "${args[@]}" >"$out/linux.log" 2>&1 || { fail "Linux: qvhost $*"; cat "$out/linux.log"; }
  args=()
  for a in "$@"; do
    case "$a" in
      @@*) args+=("$prefix$out/linux/${a#@@}") ;;
      @*) args+=("$prefix$out/$other/${a#@}") ;;
      "$linux_bundle") args+=("$other_bundle") ;;
      *) args+=("$a") ;;
    esac
  done
  "${emulator[@]}" "$other_qvhost" "${args[@]}" >"$out/$other.log" 2>&1 \
    || { fail "$other: qvhost $*"; cat "$out/$other.log"; }
}

# 1-based offsets of the 4 time stamp bytes of each PEAK chunk: 12 bytes
# after "PEAK" (WAV, RF64, AIFF), 28 after the "peak" of W64's chunk GUID.
stamp_bytes() {
  local at
  for at in $(grep -a -b -o PEAK "$1" | cut -d: -f1); do seq $((at + 13)) $((at + 16)); done
  case "$1" in
    *.w64) for at in $(grep -a -b -o peak "$1" | cut -d: -f1); do seq $((at + 29)) $((at + 32)); done ;;
  esac
}

same_bytes() {
  local name=$1 a=$out/linux/$1 b=$out/$other/$1 differing
  [ -s "$a" ] && [ -s "$b" ] || { fail "$name: not written"; return; }
  if [ "$(wc -c <"$a")" != "$(wc -c <"$b")" ]; then
    fail "$name: $(wc -c <"$a") bytes on Linux, $(wc -c <"$b") on $other"
    return
  fi
  differing=$(cmp -l "$a" "$b" | awk '{print $1}' | grep -vxF -f <(stamp_bytes "$a"; echo 0))
  if [ -n "$differing" ]; then
    fail "$name differs at byte $(head -1 <<<"$differing")"
  else
    echo "ok $name: $(wc -c <"$a") bytes, the same on Linux x86-64 and $other"
  fi
}

set_args=(--set Rate=5 --set Amount=1)
both generate @tune.wav --seconds 2
same_bytes tune.wav
for out_file in out.wav out16.wav out24.wav out.aiff out.caf out.w64 out.rf64 out.au; do
  bits=()
  case "$out_file" in out16.*) bits=(--bits 16) ;; out24.*) bits=(--bits 24) ;; esac
  both render "$linux_bundle" @@tune.wav "@$out_file" "${set_args[@]}" "${bits[@]}" --block 333
  same_bytes "$out_file"
done
# Files of the other types read back: each run renders the Linux run's file.
for in_file in out.aiff out16.wav out.caf; do
  both render "$linux_bundle" "@@$in_file" "@from-${in_file/./-}.wav" --set Amount=0.5
  same_bytes "from-${in_file/./-}.wav"
done
# FLAC, Opus and Ogg Vorbis: the encoders' choices may differ between builds
# of their libraries, so each run's file is decoded by the Linux qvhost (a
# render at Amount 0). Lossless FLAC gives the same samples; the lossy
# encoders use the C library's maths (Vorbis) and each machine's own vector
# code (Opus), so there only the length holds.
for coded in out.flac out.opus out.ogg; do
  both render "$linux_bundle" @@tune.wav "@$coded" "${set_args[@]}"
  for run in linux "$other"; do
    "$linux_qvhost" render "$linux_bundle" "$out/$run/$coded" "$out/$run/$coded.wav" --quiet \
      || fail "cannot read $run's $coded"
  done
  if [ "$coded" != out.flac ]; then
    if [ "$(wc -c <"$out/linux/$coded.wav")" = "$(wc -c <"$out/$other/$coded.wav")" ]; then
      echo "ok $coded: decodes to as many samples on Linux x86-64 and $other"
    else
      fail "$coded: decodes to a different length"
    fi
  else
    same_bytes "$coded.wav"
  fi
done
exit $status
