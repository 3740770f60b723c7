#!/usr/bin/env bash
# Copies standard input, line by line, into FILE, rotating it before it
# would grow past MAX_BYTES: FILE becomes FILE.1, FILE.1 becomes FILE.2, and
# so on, the oldest beyond KEEP rotated files going. Each line is written
# through at once.
#
#   PROGRAM 2>&1 | bounded-log.sh FILE [MAX_BYTES [KEEP]]     (default 10 MiB, 5)
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: $0 FILE [MAX_BYTES [KEEP]]" >&2; exit 2; }
file=$1 max=${2:-10485760} keep=${3:-5}
: > "$file"
# Bytes, not characters, whatever the locale.
LC_ALL=C exec awk -v file="$file" -v max="$max" -v keep="$keep" '
function quote(s) { gsub(/\047/, "\047\\\047\047", s); return "\047" s "\047" }
function rotate(   i) {
  close(file)
  system("rm -f " quote(file "." keep))
  for (i = keep - 1; i >= 1; i--)
    system("[ -e " quote(file "." i) " ] && mv -f " quote(file "." i) " " quote(file "." (i + 1)) " || true")
  system(keep > 0 ? "mv -f " quote(file) " " quote(file ".1") : "rm -f " quote(file))
  size = 0
}
{
  line = $0 "\n"
  if (size > 0 && size + length(line) > max)
    rotate()
  printf "%s", line > file
  fflush(file)
  size += length(line)
}'
