#!/bin/sh
# SPDX-License-Identifier: MIT
# The DVR post-processing example (docs/examples), as DVR software calls it:
# with a recording's path (Jellyfin, Plex, tvheadend) and as VDR's hook.
# Arguments: the hook script, tessaly-cut, the demo recording.
set -eu
hook=$1
export TESSALY_CUT="$2"
demo=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# A recording with spaces in its name: the edit list and the frame list
# appear beside it, each with the demo's one break (190.3 s to 309.5 s).
mkdir "$work/Live TV"
ln -s "$demo" "$work/Live TV/The News (2024).ts"
sh "$hook" "$work/Live TV/The News (2024).ts" || fail "hook exited with $?"
edl="$work/Live TV/The News (2024).edl"
[ -f "$edl" ] || fail "no edit list"
awk -F '\t' 'NF != 3 || $3 != 3 || $1 < 189 || $1 > 192 || $2 < 308 || $2 > 311 { bad = 1 }
	END { exit bad || NR != 1 }' "$edl" || fail "edit list: $(cat "$edl")"
head -n 1 "$work/Live TV/The News (2024).txt" | grep -q '^FILE PROCESSING COMPLETE [0-9]* FRAMES AT 2500$' ||
	fail "frame list: $(cat "$work/Live TV/The News (2024).txt")"

# Running it again replaces its own files; a file of someone else's is kept.
sh "$hook" "$work/Live TV/The News (2024).ts" || fail "second run exited with $?"
echo "mine" >"$work/Live TV/The News (2024).edl"
if sh "$hook" "$work/Live TV/The News (2024).ts" 2>"$work/err"; then
	fail "replaced an edited edit list"
fi
grep -q 'was changed since tessaly-cut wrote it' "$work/err" || fail "message: $(cat "$work/err")"
[ "$(cat "$edl")" = mine ] || fail "edited edit list changed"

# VDR: "after" and the recording's folder; the marks go into the folder.
folder="$work/video/The_News/2024-01-05.20.15.1-0.rec"
mkdir -p "$folder"
ln -s "$demo" "$folder/00001.ts"
sh "$hook" before "$folder" || fail "before"
[ ! -e "$folder/marks" ] || fail "marks before the recording ended"
sh "$hook" after "$folder" || fail "after exited with $?"
[ "$(wc -l <"$folder/marks")" -eq 3 ] || fail "marks: $(cat "$folder/marks")"
head -n 1 "$folder/marks" | grep -qx '0:00:00.01' || fail "first mark: $(cat "$folder/marks")"

# Not a recording: an error, nothing written.
if sh "$hook" "$work/missing.ts" 2>/dev/null; then
	fail "a missing recording succeeded"
fi
echo "dvr hook: all cases passed"
