#!/bin/sh
# SPDX-License-Identifier: MIT
# FFmpeg's libraries are loaded only when an input needs them: never for
# --version, --help, a mistyped option or a WAV file of the filter's format;
# for an input the demuxer reads, from the media module beside the tool, with
# the same result; and without the module, a clear error for that input
# alone.
# Arguments: tessaly-cut (with its filter and media modules beside it), the
# demo recording.
set -eu
cut=$1
demo=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# Runs tessaly-cut with the dynamic loader naming every file it loads;
# succeeds when libavcodec was among them.
loads_ffmpeg() {
	LD_DEBUG=files "$cut" "$@" >"$work/out" 2>"$work/loader" || true
	grep -q 'file=libavcodec' "$work/loader"
}

for arguments in "--version" "--help" "--no-such-option" "-q $demo"; do
	# shellcheck disable=SC2086 # the words of each case are its arguments
	if loads_ffmpeg $arguments; then fail "tessaly-cut $arguments loads FFmpeg's libraries"; fi
done
"$cut" -q "$demo" >"$work/direct.json"
grep -q '"commercial": \[{' "$work/direct.json" || fail "no break found in $demo"

# A stream asked for by its index is found by FFmpeg's demuxer.
loads_ffmpeg -q --audio-stream 0 "$demo" || fail "--audio-stream 0 does not load FFmpeg's libraries"
cmp "$work/out" "$work/direct.json" || fail "the demuxer's result differs from the direct reader's"

# Without the media module: the WAV file still, the other input not.
mkdir "$work/bare"
cp "$cut" "$(dirname "$cut")/libtessaly_filter.so" "$work/bare/"
"$work/bare/tessaly-cut" -q "$demo" | cmp - "$work/direct.json" ||
	fail "a WAV file needs the media module"
if "$work/bare/tessaly-cut" -q --audio-stream 0 "$demo" >/dev/null 2>"$work/error"; then
	fail "decoding without the media module succeeded"
fi
grep -q "cannot find the media module libtessaly_media.so" "$work/error" ||
	fail "no clear error without the media module: $(cat "$work/error")"
