#!/bin/sh
# SPDX-License-Identifier: MIT
# Finds the commercial breaks of a finished recording and writes them beside
# it, for DVR software to run when a recording has ended:
#
#   tvheadend         Recording profile > Post-processor command:
#                     /usr/bin/tessaly-dvr-hook "%f" "%c"
#                     (%c, the channel, picks a [channel NAME] section of
#                     tessaly-cut's configuration file)
#   Jellyfin / Emby   Live TV > Recording post-processing: application
#                     /usr/bin/tessaly-dvr-hook, arguments "{path}"
#   VDR               vdr -r /usr/bin/tessaly-dvr-hook (VDR passes "after"
#                     and the recording's folder; the marks go there)
#
# DVR software runs it as its own user, often with an empty environment and
# no PATH: tessaly-cut is taken from beside this script, else from PATH.
# Environment: TESSALY_CUT (the program), TESSALY_FORMATS (default edl,txt;
# VDR recordings get marks), TESSALY_EDL_ACTION (3: players skip the breaks;
# 0: they cut them). The recording itself is never changed. A recording
# whose sidecars are current is left alone. Exit status: tessaly-cut's, or 1
# when there is no recording, 2 for a wrong call.
set -eu

# The folder this script was run from; never the current folder, which may
# be the recording's.
case $0 in
*/*) here=${0%/*} ;;
*) here= ;;
esac
if [ -n "${TESSALY_CUT:-}" ]; then
	cut=$TESSALY_CUT
elif [ -n "$here" ] && [ -x "$here/tessaly-cut" ]; then
	cut=$here/tessaly-cut
else
	cut=tessaly-cut
fi
formats=${TESSALY_FORMATS:-edl,txt}
action=${TESSALY_EDL_ACTION:-3}

usage() {
	echo "usage: $0 RECORDING [CHANNEL] | after VDR-RECORDING-FOLDER" >&2
	exit 2
}

[ $# -ge 1 ] || usage
case $1 in
after)
	# VDR: the recording's folder; tessaly-cut reads all its pieces
	# (00001.ts, 00002.ts, ...) as one recording and writes marks into it.
	[ $# -ge 2 ] || usage
	folder=$2
	if [ -f "$folder/00001.ts" ]; then
		recording=$folder
	elif [ -f "$folder/001.vdr" ]; then
		recording=$folder/001.vdr
	else
		echo "$0: no recording in $folder" >&2
		exit 1
	fi
	formats=marks
	set -- # VDR's arguments are no options of tessaly-cut
	;;
before | started | edited | deleted | copying | copied | renamed | moved)
	exit 0 # other VDR events: nothing to do
	;;
*)
	recording=$1
	# The channel, where the DVR passes it.
	if [ $# -ge 2 ] && [ -n "$2" ]; then
		set -- --channel "$2"
	else
		set --
	fi
	;;
esac

[ -f "$recording" ] || [ -d "$recording" ] || {
	echo "$0: $recording is not a file" >&2
	exit 1
}

# "--" so that a recording named like an option is still a recording; "$@"
# holds --channel CHANNEL where the DVR passed one.
exec "$cut" -q --sidecar --format "$formats" --edl-action "$action" "$@" -- "$recording"
