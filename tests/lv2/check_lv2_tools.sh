#!/usr/bin/env bash
# The LV2 tools on the built bundle, as a user or a host's scanner sees it:
#   lv2_validate (with sord_validate) must report 0 errors and no warning;
#   lv2info must list the ports with their names, symbols, ranges and
#   defaults and every factory preset (named after the .vstpreset files the
#   build wrote), and its Turtle dump the ports' units.
# Skipped (77) where the tools are not installed (scripts/install-deps.sh build).
# Usage: check_lv2_tools.sh BUNDLE.lv2 FACTORY_PRESETS_DIR
set -uo pipefail
bundle=$(realpath "$1")
presets=$2
uri=https://www.kelvidor.example/lv2/qv_vibrato_fx
for tool in lv2_validate sord_validate lv2info; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool; install lv2-dev, sordi and lilv-utils" >&2; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

lv2_validate "$bundle"/*.ttl >"$work/validate.log" 2>&1
grep -v '^Skipping file' "$work/validate.log"
grep -q '^Found 0 errors' "$work/validate.log" || fail "lv2_validate reports errors"
if grep -Eiq '^(error|warning|note)' "$work/validate.log"; then fail "lv2_validate reports a problem"; fi

# Only this bundle on the path, beside the system's LV2 specifications.
mkdir "$work/path"
ln -s "$bundle" "$work/path/"
export LV2_PATH=$work/path:/usr/lib/lv2
lv2info "$uri" >"$work/info.txt" 2>"$work/info.err" || fail "lv2info: $(cat "$work/info.err")"
lv2info -p "$work/dump.ttl" "$uri" >/dev/null 2>&1 || fail "lv2info -p wrote no description"
cat "$work/info.txt"
info=$(tr -s ' \t' ' ' <"$work/info.txt")
expect() { grep -qF -- "$1" <<<"$info" || fail "lv2info lacks: $1"; }
expect "Name: Quorvel vibrato example"
expect "Optional Features: http://lv2plug.in/ns/lv2core#hardRTCapable"
expect "Has latency: no"
# Each port in order: its index, then its symbol, name and range.
ports=$(awk '/Port [0-9]+:/ {port=$2} /Symbol:|Name:|Minimum:|Maximum:|Default:|Properties:/ && port {print port, $0}' \
  "$work/info.txt" | tr -s ' \t' ' ')
while IFS= read -r line; do
  grep -qF -- "$line" <<<"$ports" || fail "lv2info port line missing: $line"
done <<'LINES'
0: Symbol: in
0: Name: Input
1: Symbol: out
1: Name: Output
2: Symbol: rate
2: Name: Rate
2: Minimum: 1.000000
2: Maximum: 10.000000
2: Default: 3.000000
2: Properties: http://lv2plug.in/ns/ext/port-props#logarithmic
3: Symbol: amount
3: Name: Amount
3: Minimum: 0.000000
3: Maximum: 2.000000
3: Default: 0.000000
LINES
count=0
for file in "$presets"/*.vstpreset; do
  name=$(basename "$file" .vstpreset)
  count=$((count + 1))
  grep -qxF -- "$name" < <(sed 's/^[ \t]*//' "$work/info.txt") || fail "lv2info lists no preset $name"
done
[ "$count" -gt 0 ] || fail "no .vstpreset files in $presets to compare with"
listed=$(awk '/Presets:/ {on=1; next} on && /^[ \t]*$/ {exit} on {n++} END {print n+0}' "$work/info.txt")
[ "$listed" -eq "$count" ] || fail "lv2info lists $listed presets, the build wrote $count .vstpreset files"

units=$(tr -d '\n\t' <"$work/dump.ttl" | sed 's/\] , \[/\n/g')
grep -q 'units#hz>.*"rate"' <<<"$units" || fail "rate has no unit hertz in lv2info's dump"
grep -q 'units#semitone12TET>.*"amount"' <<<"$units" || fail "amount has no unit semitones in lv2info's dump"
grep 'units#' "$work/dump.ttl" | sed 's/^[ \t]*/units: /'

[ $status -eq 0 ] && echo "ok: lv2_validate clean, lv2info lists the ports, units and all $count presets"
exit $status
