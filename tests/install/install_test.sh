#!/bin/sh
# Installs the build into a temporary folder (DESTDIR and a prefix of its own), checks the installed
# tree, then runs the installed launcher from another folder with a temporary home: its options,
# and the game started headless in the player's own folder and nowhere else.
#   install_test.sh BUILD BINDIR GAMESDIR GAMELIBDIR GAMEDATADIR DATADIR MANDIR DOCDIR APPID
#                   VERSION WITH_SCORE_SERVER
set -eu
build=$1 bindir=$2 gamesdir=$3 gamelibdir=$4 gamedatadir=$5 datadir=$6 mandir=$7 docdir=$8
appid=$9
shift 9
version=$1 with_scored=$2

tmp=$(mktemp -d)
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
# Keep the exit code: dash would end with the code of the trap's last command.
trap 'rc=$?; cleanup; exit $rc' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=/opt/frothwick-test
if ! DESTDIR=$tmp/root cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  fail "the install failed"
fi
root=$tmp/root$prefix

# --- the installed tree ------------------------------------------------------------------------
sizes="16 22 24 32 48 64 128 256 512"
{
  echo "$gamesdir/frothwick"
  echo "$gamelibdir/frothwick"
  echo "$gamelibdir/Data"
  echo "$gamelibdir/Music"
  for f in Graphic.dxg Music.dxw icon.png fonts/Distress-standin.otf fonts/LICENSE-CherryBomb.txt; do
    echo "$gamedatadir/Data/$f"
  done
  for f in 1.xm 2.xm 3.xm; do echo "$gamedatadir/Music/$f"; done
  echo "$datadir/applications/$appid.desktop"
  echo "$datadir/metainfo/$appid.metainfo.xml"
  for s in $sizes; do echo "$datadir/icons/hicolor/${s}x$s/apps/frothwick.png"; done
  echo "$datadir/icons/hicolor/scalable/apps/frothwick.svg"
  echo "$mandir/man6/frothwick.6.gz"
  for f in README.md LICENSE LICENSE-assets; do echo "$docdir/$f"; done
  if [ "$with_scored" = 1 ]; then echo "$bindir/frothwick-scored"; fi
} | sort >"$tmp/expected"
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$tmp/installed"

missing=$(comm -23 "$tmp/expected" "$tmp/installed")
[ -z "$missing" ] || fail "not installed: $missing"
# Nothing else, except more files inside the game's own data folders.
extra=$(comm -13 "$tmp/expected" "$tmp/installed" | grep -v "^$gamedatadir/Data/\|^$gamedatadir/Music/" || true)
[ -z "$extra" ] || fail "installed but not expected: $extra"
if grep -q '\.tmp$' "$tmp/installed"; then fail "a half-written file was installed"; fi

for f in "$gamesdir/frothwick" "$gamelibdir/frothwick"; do
  [ -x "$root/$f" ] && [ ! -L "$root/$f" ] || fail "$f is not an executable file"
done
for d in Data Music; do
  link=$(readlink "$root/$gamelibdir/$d") || fail "$gamelibdir/$d is not a symbolic link"
  case $link in /*) fail "$gamelibdir/$d points to an absolute path: $link" ;; esac
done
[ -f "$root/$gamelibdir/Data/Graphic.dxg" ] || fail "the game's Data link does not reach the data"
[ -f "$root/$gamelibdir/Music/1.xm" ] || fail "the game's Music link does not reach the songs"

# Each PNG icon has the size of its folder (width and height from the PNG header).
for s in $sizes; do
  png=$root/$datadir/icons/hicolor/${s}x$s/apps/frothwick.png
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' \n' ' ')
  [ "$dims" = " 0 0 $((s / 256)) $((s % 256)) 0 0 $((s / 256)) $((s % 256)) " ] ||
    fail "the ${s}x$s icon has the header sizes$dims"
done
svg=$root/$datadir/icons/hicolor/scalable/apps/frothwick.svg
grep -q '<svg' "$svg" || fail "the scalable icon is no SVG"
if grep -q 'data:image' "$svg"; then fail "the scalable icon holds a bitmap"; fi
gzip -dc "$root/$mandir/man6/frothwick.6.gz" | grep -q "^\.TH FROTHWICK 6 .*frothwick $version" ||
  fail "the man page does not name version $version"
grep -qx "Exec=frothwick" "$root/$datadir/applications/$appid.desktop" ||
  fail "the menu entry does not start the launcher"

# --- the launcher's options: answered without starting the game ----------------------------------
launcher=$root/$gamesdir/frothwick
mkdir "$tmp/elsewhere"
# case | arguments | exit code | text that must be on stdout (or stderr for failures)
while IFS='|' read -r name args code text; do
  home=$tmp/home-$name
  mkdir "$home"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  rc=0
  (cd "$tmp/elsewhere" && HOME=$home && export HOME && unset XDG_DATA_HOME &&
    exec "$launcher" $args) >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" = "$code" ] || fail "$name: exit code $rc, expected $code"
  if [ "$code" = 0 ]; then stream=$tmp/out; else stream=$tmp/err; fi
  grep -qF -- "$(echo "$text" | sed "s|HOME|$home|")" "$stream" ||
    fail "$name: no \"$text\" in: $(cat "$stream")"
  if [ "$code" != 0 ] && [ -s "$tmp/out" ]; then fail "$name: wrote to stdout on failure"; fi
  [ ! -e "$home/.local" ] || fail "$name: the per-user folder was made"
  [ -z "$(ls -A "$tmp/elsewhere")" ] || fail "$name: wrote into the folder it started in"
done <<EOF
help|--help|0|HOME/.local/share/frothwick/Config.cfg
help_short|-h|0|Usage: frothwick [--help | --version]
version|--version|0|frothwick $version
unknown|--fullscreen|2|unknown option '--fullscreen'
unknown_after_help|--help --bogus|2|unknown option '--bogus'
argument|Config.cfg|2|unexpected argument 'Config.cfg'
EOF
[ "$(cd "$tmp/elsewhere" && "$launcher" --version)" = "frothwick $version" ] ||
  fail "--version prints more than one line"

# --- the game, started by the launcher, runs in the player's folder ------------------------------
# Waits until the launcher has become the installed game (it execs it), checks where it runs, lets it
# run a moment, then asks it to end as a desktop logout would.
run_game() { # $1: the folder the game must run in; the launcher is started by the caller
  want=$1
  game=$(cd "$root/$gamelibdir" && pwd -P)/frothwick
  i=0
  while [ "$(readlink "/proc/$game_pid/exe" 2>/dev/null || true)" != "$game" ]; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "the launcher did not start the game $game"
    kill -0 "$game_pid" 2>/dev/null || fail "the launcher ended: $(cat "$tmp/err")"
    sleep 0.1
  done
  cwd=$(readlink "/proc/$game_pid/cwd")
  [ "$cwd" = "$want" ] || fail "the game runs in $cwd, not in $want"
  sleep 2
  kill -0 "$game_pid" 2>/dev/null || fail "the game stopped at start: $(cat "$tmp/err")"
  kill -TERM "$game_pid"
  i=0
  while kill -0 "$game_pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 200 ] || fail "the game did not end on SIGTERM"
    sleep 0.1
  done
  wait "$game_pid" || true
  game_pid=
  [ "$(stat -c %a "$want")" = 700 ] || fail "$want is not private to the player"
  found=$(find "$tmp" -name Config.cfg)
  # The game saves its settings when it is asked to end.
  [ "$found" = "$want/Config.cfg" ] || fail "Config.cfg is at: ${found:-nowhere}, expected $want"
}

# With only HOME set, from another folder.
mkdir "$tmp/home"
(cd "$tmp/elsewhere" && HOME=$tmp/home && export HOME && unset XDG_DATA_HOME &&
  exec "$launcher") >"$tmp/out" 2>"$tmp/err" &
game_pid=$!
run_game "$tmp/home/.local/share/frothwick"

# With XDG_DATA_HOME set, through a symbolic link found on the PATH.
mkdir "$tmp/links"
ln -s "$launcher" "$tmp/links/frothwick"
(cd "$tmp/elsewhere" && HOME=$tmp/home && XDG_DATA_HOME=$tmp/xdg && PATH=$tmp/links:$PATH &&
  export HOME XDG_DATA_HOME PATH && rm -r "$tmp/home/.local" && exec frothwick) \
  >"$tmp/out" 2>"$tmp/err" &
game_pid=$!
run_game "$tmp/xdg/frothwick"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into the folder it started in"
echo "install tree, launcher options and the started game: all as expected"
