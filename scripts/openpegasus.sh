#!/usr/bin/env bash
# Runs one program of the third-party OpenPegasus build (scripts/third-party.sh)
# with that build's environment, for that program only:
#
#   openpegasus.sh [--home DIR] PROGRAM [ARGS...]      e.g. cimcli, cimmof, cimserver
#
# The caller's shell keeps its own environment. PROGRAM is taken from the
# build's bin/.
# --home DIR names the server home made by scripts/openpegasus-repository.sh
# (PEGASUS_HOME: its repository, configuration and password files), and the
# program runs in that folder (relative paths in ARGS are taken from there).
# cimserver needs one, so its configuration (cimserver_current.conf, written
# at start and inherited by every later start on the same home) lands there
# and never in the shared build, and its start files (pid file, start lock,
# local socket, local authentication files) in DIR/run: each home has its
# own, so several servers of one build run side by side, each on its own
# ports. `cimserver -s` and cimcli without -l reach the server of the home
# they are given (through DIR/run/cimxml.socket).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=third-party-cache.sh
. "$here/third-party-cache.sh"
home=""
if [ "${1:-}" = "--home" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--home DIR] PROGRAM [ARGS...]" >&2; exit 2; }
  home=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--home DIR] PROGRAM [ARGS...]" >&2; exit 2; }
program=$1
shift
require_third_party_cache
if [ -n "$home" ]; then
  [ -d "$home/repository" ] ||
    { echo "FAILED: $home is no server home (no repository): make it with scripts/openpegasus-repository.sh" >&2; exit 1; }
  PEGASUS_HOME=$(cd "$home" && pwd)
  mkdir -p "$PEGASUS_HOME/run"
  # The build takes its start files from run/ of the folder the server
  # starts in (and its clients look there for its local socket).
  cd "$PEGASUS_HOME"
elif [ "$program" = cimserver ]; then
  echo "FAILED: cimserver needs --home DIR, a server home made by scripts/openpegasus-repository.sh," \
       "so that it writes its configuration and start files there and not into $PEGASUS_HOME" >&2
  exit 1
fi
[ -x "$cache/pegasus/bin/$program" ] ||
  { echo "FAILED: no program $program in $cache/pegasus/bin" >&2; exit 1; }
export PEGASUS_HOME
exec "$cache/pegasus/bin/$program" "$@"
