#!/bin/sh
# SPDX-License-Identifier: MIT
# The DVR hook as DVR software runs it: from beside tessaly-cut, with an
# empty environment, as another user (tvheadend's hts, jellyfin, vdr), with
# a recording's path (Jellyfin, Emby, tvheadend) and as VDR's recording
# hook, on recordings with odd names.
# Arguments: the hook beside tessaly-cut, the demo recording.
set -eu
hook=$1
demo=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# As a DVR starts it: no environment at all.
run_hook() {
	env -i "$hook" "$@"
}

# The demo's one break (190.3 s to 309.5 s) in an edit list.
check_edl() {
	[ -f "$1" ] || fail "no edit list $1"
	awk -F '\t' 'NF != 3 || $3 != 3 || $1 < 189 || $1 > 192 || $2 < 308 || $2 > 311 { bad = 1 }
		END { exit bad || NR != 1 }' "$1" || fail "edit list $1: $(cat "$1")"
}

# Odd names: spaces and brackets, quotes, a leading dash, shell syntax, a
# newline, a byte that is not UTF-8, a glob.
mkdir "$work/Live TV"
for name in "The News (2024).ts" "Bob's \"Show\".ts" "-rf.ts" '$(touch pwned) `x`.ts' \
	"two
lines.ts" "$(printf 'caf\351.ts')" "*.ts"; do
	cp "$demo" "$work/Live TV/$name"
	(cd "$work" && run_hook "$work/Live TV/$name") || fail "hook exited with $? for $name"
	check_edl "$work/Live TV/${name%.ts}.edl"
	head -n 1 "$work/Live TV/${name%.ts}.txt" | grep -q '^FILE PROCESSING COMPLETE [0-9]* FRAMES AT 2500$' ||
		fail "frame list of $name"
done
[ ! -e "$work/pwned" ] && [ ! -e "$work/Live TV/pwned" ] || fail "a name was run as a command"

# Running it again leaves current sidecars alone; a file of someone else's
# is kept and the hook fails.
edl="$work/Live TV/The News (2024).edl"
run_hook "$work/Live TV/The News (2024).ts" || fail "second run exited with $?"
echo "mine" >"$edl"
if run_hook "$work/Live TV/The News (2024).ts" 2>"$work/err"; then
	fail "replaced an edited edit list"
fi
grep -q 'was changed since tessaly-cut wrote it' "$work/err" || fail "message: $(cat "$work/err")"
[ "$(cat "$edl")" = mine ] || fail "edited edit list changed"

# VDR: "after" and the recording's folder; the marks go into the folder.
folder="$work/video/The_News/2024-01-05.20.15.1-0.rec"
mkdir -p "$folder"
cp "$demo" "$folder/00001.ts"
run_hook before "$folder" || fail "before"
[ ! -e "$folder/marks" ] || fail "marks before the recording ended"
run_hook after "$folder" || fail "after exited with $?"
[ "$(wc -l <"$folder/marks")" -eq 3 ] || fail "marks: $(cat "$folder/marks")"
head -n 1 "$folder/marks" | grep -qx '0:00:00.01' || fail "first mark: $(cat "$folder/marks")"

# tvheadend's "%f" "%c": the channel picks its section of the configuration
# file (here the user's, found through XDG_CONFIG_HOME).
mkdir -p "$work/config/tessaly"
printf '[channel Das Erste HD]\nmode = 11\n' >"$work/config/tessaly/cut.conf"
cp "$demo" "$work/Live TV/Tagesschau.ts"
env -i XDG_CONFIG_HOME="$work/config" TESSALY_FORMATS=json "$hook" \
	"$work/Live TV/Tagesschau.ts" "Das Erste HD" || fail "with a channel: exited with $?"
grep -q '"mode": 11' "$work/Live TV/Tagesschau.breaks.json" ||
	fail "the channel's section did not apply: $(cat "$work/Live TV/Tagesschau.breaks.json")"
env -i XDG_CONFIG_HOME="$work/config" TESSALY_FORMATS=json "$hook" \
	"$work/Live TV/Tagesschau.ts" "" || fail "with an empty channel: exited with $?"
grep -q '"mode": 10' "$work/Live TV/Tagesschau.breaks.json" ||
	fail "an empty channel applied a section: $(cat "$work/Live TV/Tagesschau.breaks.json")"

# Not a recording, or no argument: an error, nothing written.
if run_hook "$work/missing.ts" 2>/dev/null; then
	fail "a missing recording succeeded"
fi
if run_hook 2>/dev/null; then
	fail "no argument succeeded"
fi

# As the DVR's own user, in a folder that user owns: run as root, the test
# takes the user nobody for it.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
	user_folder="$work/hts/Film"
	mkdir -p "$user_folder"
	cp "$demo" "$user_folder/Film am Abend.ts"
	chown -R nobody:nogroup "$work/hts"
	chmod 644 "$user_folder/Film am Abend.ts"
	setpriv --reuid=nobody --regid=nogroup --clear-groups env -i "$hook" \
		"$user_folder/Film am Abend.ts" || fail "as nobody: exited with $?"
	check_edl "$user_folder/Film am Abend.edl"
	[ "$(stat -c %U "$user_folder/Film am Abend.edl")" = nobody ] || fail "edit list not the user's"
	echo "dvr hook: as another user too"
else
	echo "dvr hook: not run as root, so not as another user"
fi
echo "dvr hook: all cases passed"
