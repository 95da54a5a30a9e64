#!/bin/sh
# SPDX-License-Identifier: MIT
# Finds the commercial breaks of a new recording and writes them beside it,
# for DVR software to call when a recording has finished:
#
#   Jellyfin / Emby   Live TV > Recording post-processing:
#                     application /usr/local/bin/tessaly-dvr-hook, arguments "{path}"
#   Plex              Settings > Live TV & DVR > DVR Settings > Postprocessing
#                     script: tessaly-dvr-hook (Plex passes the file's path)
#   tvheadend         Recording profile > Post-processor command:
#                     /usr/local/bin/tessaly-dvr-hook "%f"
#   VDR               vdr -r /usr/local/bin/tessaly-dvr-hook (VDR passes
#                     "after" and the recording's folder; marks go there)
#
# Environment: TESSALY_CUT (the program, default tessaly-cut),
# TESSALY_FORMATS (default edl,txt; VDR recordings always get marks),
# TESSALY_EDL_ACTION (3: players skip the breaks; 0: they cut them).
# The recording itself is never changed. Exit status: tessaly-cut's.
set -eu

cut=${TESSALY_CUT:-tessaly-cut}
formats=${TESSALY_FORMATS:-edl,txt}
action=${TESSALY_EDL_ACTION:-3}

usage() {
	echo "usage: $0 RECORDING | after VDR-RECORDING-FOLDER" >&2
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
	;;
before | started | edited | deleted | copying | copied | renamed | moved)
	exit 0 # other VDR events: nothing to do
	;;
*)
	recording=$1
	;;
esac

[ -f "$recording" ] || [ -d "$recording" ] || {
	echo "$0: $recording is not a file" >&2
	exit 1
}

# "--" so that a recording named like an option is still a recording.
exec "$cut" -q --sidecar --format "$formats" --edl-action "$action" -- "$recording"
