#!/bin/sh
# Runs a desktop-metadata validator on a file; exit code 77 (a skipped test) when the validator is
# not installed (scripts/setup-deps installs them).
#   validate.sh desktop-file-validate FILE
#   validate.sh appstreamcli validate ... FILE
#   validate.sh man-warnings FILE        (man's own warnings, as Debian's checks ask for them)
set -eu
tool=$1
shift
case $tool in
man-warnings)
  if ! command -v man >/dev/null 2>&1 || ! command -v groff >/dev/null 2>&1; then
    echo "man or groff is not installed: skipped"
    exit 77
  fi
  # The page must render without one warning from man, groff or the tables.
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
  if [ -n "$out" ]; then
    printf '%s\n' "$out"
    exit 1
  fi
  echo "$1: no warnings"
  ;;
*)
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
  "$tool" "$@"
  ;;
esac
