#!/usr/bin/env bash
# The bundle's moduleinfo.json is the file that a reference reader of VST 3
# modules writes for this factory (with this build's version), and, where
# qvhost runs, what qvhost reads from the module's factory now.
# Usage: check_moduleinfo.sh REFERENCE VERSION BUNDLE [QVHOST_BUNDLE_PATH QVHOST_COMMAND...]
set -u
reference=$1
version=$2
bundle=$3
shift 3
file=$bundle/Contents/Resources/moduleinfo.json
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# The reference was written for version 1.3.0.1: the module's and each class's.
sed "s/\"Version\": \"1\.3\.0\.1\"/\"Version\": \"$version\"/" "$reference" >"$scratch/expected"
if cmp -s "$scratch/expected" "$file"; then
  echo "ok $file matches the reference"
else
  echo "FAIL $file differs from the reference:"
  diff "$scratch/expected" "$file"
  status=1
fi

if [ $# -ge 2 ]; then
  hostBundle=$1
  shift
  if ! "$@" moduleinfo "$hostBundle" | tr -d '\r' >"$scratch/factory"; then
    echo "FAIL qvhost moduleinfo failed"
    exit 1
  fi
  # Written to standard output, the file gains a final line break.
  if { cat "$file"; printf '\n'; } | cmp -s - "$scratch/factory"; then
    echo "ok $file is what the factory reports"
  else
    echo "FAIL $file is not what the factory reports:"
    { cat "$file"; printf '\n'; } | diff - "$scratch/factory"
    status=1
  fi
fi
exit $status
