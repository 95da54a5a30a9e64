#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One step of the Wine graph tests:
#   wine_graph_test.sh STEP NATIVE_BUILD WINDOWS_BUILDS WORK [ARCHITECTURE]
#
# WINDOWS_BUILDS holds the cross builds x64 and x86. Both run in one WoW64
# prefix: the setup step registers the 64-bit and the 32-bit module side by
# side, each with its own regsvr32, and the steps between it and the
# unregister step check one ARCHITECTURE (x64 or x86): its module in a host
# of the same bitness, which must find that module and not the other.
#
# Everything Wine writes stays below WORK, inside the build tree: its prefix
# (made fresh by the setup step), home, caches and temporary files. No
# display is used and Wine's own diagnostics are off. Each module is
# registered from WORK/module/ARCHITECTURE, where the configuration-file step
# also puts its Pentrio.cfg. Results from the DirectShow graph
# (tessaly-graph-host) are compared with those of the native module on the
# same WAV files (tessaly-graph-reference), line for line and so bit for bit.
set -euo pipefail

step=$1
native=$2
windows=$3
work=$4
architecture=${5:-}

export WINEPREFIX="$work/prefix" WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
unset DISPLAY WAYLAND_DISPLAY

architectures=(x64 x86)
reference="$native/tests/windows_host/tessaly-graph-reference"
native_module="$native/bin/libtessaly_filter.so"
offset_key='HKLM\SOFTWARE\Halvorn\Common\Pentrio\tessaly-graph-host'

# The Windows form of a path below WORK (Wine maps / to drive Z:).
winpath() { local path=$1; echo "Z:${path//\//\\}"; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Where one architecture's module and host are registered and run from.
module_dir_of() { echo "$work/module/$1"; }
module_of() { echo "$(module_dir_of "$1")/tessaly_filter.ax"; }
host_of() { echo "$(module_dir_of "$1")/tessaly-graph-host.exe"; }

# regsvr32 of the module's own bitness, as an installer runs it: the 64-bit
# one in system32, the 32-bit one in syswow64.
regsvr32_of() {
  case $1 in
    x64) printf '%s\n' 'C:\windows\system32\regsvr32.exe' ;;
    x86) printf '%s\n' 'C:\windows\syswow64\regsvr32.exe' ;;
    *) fail "no architecture \"$1\" (x64 or x86)" ;;
  esac
}
regsvr32() {
  local arch=$1
  shift
  wine "$(regsvr32_of "$arch")" /s "$@" "$(winpath "$(module_of "$arch")")"
}

if [[ -n $architecture ]]; then
  module_dir=$(module_dir_of "$architecture")
  module=$(module_of "$architecture")
  host=$(host_of "$architecture")
  outputs="$work/out/$architecture"
  regsvr32_of "$architecture" >/dev/null
fi

# The registry view a Windows module reads, as reg.exe names it: a 64-bit
# module the 64-bit view, a 32-bit one the 32-bit view (Wow6432Node). From
# the machine field of the module's PE header.
registry_view() {
  local file=$1 header machine
  header=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
  machine=$(od -An -tx2 -j$((header + 4)) -N2 "$file" | tr -d ' ')
  case $machine in
    8664 | aa64) echo /reg:64 ;;
    014c | 01c4) echo /reg:32 ;;
    *) fail "$file: a PE machine ($machine) whose registry view is not known" ;;
  esac
}

# The view the module does not read.
other_registry_view() { [[ $1 == /reg:64 ]] && echo /reg:32 || echo /reg:64; }

# Runs the host under Wine; its output goes to the file named first. When
# the host fails, its checks are shown with the failure as well: the next run
# of the step overwrites the file.
host_run() {
  local out=$1 status=0
  shift
  wine "$host" "$@" >"$out" || status=$?
  if ((status != 0)); then
    sed 's/^/host: /' "$out" >&2
    fail "$architecture tessaly-graph-host $* exited with $status (see $out)"
  fi
}

# The DirectShow graph's report must equal the native one exactly.
compare() {
  local what=$1 wine_out=$2 native_out=$3
  if ! diff -u "$native_out" "$wine_out"; then
    fail "$what: the DirectShow graph reports other segments than the native build"
  fi
  grep -q '^programme [1-9]' "$wine_out" || fail "$what: no programme segments at all"
  echo "ok $what: identical to the native build"
}

case $step in
setup)
  rm -rf "$work"
  mkdir -p "$work"/{home,cache,config,data,tmp} "$work/wav"
  for arch in "${architectures[@]}"; do
    mkdir -p "$(module_dir_of "$arch")" "$work/out/$arch"
    cp "$windows/$arch/filter/tessaly_filter.ax" \
      "$windows/$arch/tests/windows_host/tessaly-graph-host.exe" "$(module_dir_of "$arch")/"
  done
  wine wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot (see $work/wineboot.log)"
  wine 'C:\windows\syswow64\cmd.exe' /c exit 0 ||
    fail "no 32-bit Wine in this WoW64 prefix (Debian: dpkg --add-architecture i386; wine32:i386)"
  "$native/bin/make-demo-recording" --rate 48000 "$work/wav/demo-48000.wav" >/dev/null
  "$native/bin/make-demo-recording" --rate 44100 "$work/wav/demo-44100.wav" >/dev/null
  # Both modules side by side, each in its own registry view; registering
  # twice is as good as once.
  for arch in "${architectures[@]}"; do
    regsvr32 "$arch" || fail "$(regsvr32_of "$arch") $(module_of "$arch")"
    regsvr32 "$arch" || fail "$(regsvr32_of "$arch") $(module_of "$arch"), a second time"
  done
  echo "ok prefix made and both modules registered"
  ;;

registration)
  host_run "$outputs/registration.txt" registration "$(winpath "$module")"
  cat "$outputs/registration.txt"
  ;;

registration-faults)
  host_run "$outputs/registration-faults.txt" faults "$(winpath "$module")"
  cat "$outputs/registration-faults.txt"
  ;;

results)
  for rate in 48000 44100; do
    for mode in 10 11; do
      out="$outputs/results-$rate-$mode"
      host_run "$out.wine" analyse "$(winpath "$work/wav/demo-$rate.wav")" "$mode"
      "$reference" "$native_module" "$work/wav/demo-$rate.wav" "$mode" >"$out.native"
      compare "$rate Hz, mode $mode" "$out.wine" "$out.native"
    done
  done
  ;;

sample-grabber)
  out="$outputs/grabber"
  host_run "$out.wine" grab "$(winpath "$work/wav/demo-48000.wav")" 10
  grep '^ok the bytes' "$out.wine"
  grep -v '^ok ' "$out.wine" >"$out.segments"
  "$reference" "$native_module" "$work/wav/demo-48000.wav" 10 >"$out.native"
  compare "Sample Grabber after the filter, 48000 Hz, mode 10" "$out.segments" "$out.native"
  ;;

copy)
  # A renderer that keeps an allocator of its own: the filter copies.
  out="$outputs/copy"
  host_run "$out.wine" copy "$(winpath "$work/wav/demo-44100.wav")" 11
  grep '^ok ' "$out.wine"
  grep -v '^ok ' "$out.wine" >"$out.segments"
  "$reference" "$native_module" "$work/wav/demo-44100.wav" 11 >"$out.native"
  compare "copies into the renderer's own allocator, 44100 Hz, mode 11" "$out.segments" "$out.native"
  ;;

seek-while-paused)
  # A seek flushes through the filter and the analysis goes on over the
  # stream that follows: the segments are those of the audio that passed.
  out="$outputs/seek"
  host_run "$out.wine" seek "$(winpath "$work/wav/demo-48000.wav")" 10 "$(winpath "$out-seen.wav")"
  grep '^ok ' "$out.wine"
  grep -v '^ok ' "$out.wine" >"$out.segments"
  "$reference" "$native_module" "$out-seen.wav" 10 >"$out.native"
  compare "a seek in the paused graph, against the audio that passed" "$out.segments" "$out.native"
  ;;

stop-and-rerun)
  out="$outputs/stop"
  host_run "$out.wine" stop "$(winpath "$work/wav/demo-48000.wav")" 10 400 "$(winpath "$out-seen.wav")"
  grep '^ok ' "$out.wine"
  # One finish over exactly what was seen: the same segments as the native
  # build reports for a recording that ends where the stop came.
  grep -v '^ok ' "$out.wine" >"$out.segments"
  "$reference" "$native_module" "$out-seen.wav" 10 >"$out.native"
  compare "Stop in mid-stream, against the audio seen until then" "$out.segments" "$out.native"
  out="$outputs/rerun"
  host_run "$out.wine" analyse "$(winpath "$work/wav/demo-48000.wav")" 10 2
  "$reference" "$native_module" "$work/wav/demo-48000.wav" 10 2 >"$out.native"
  compare "end of stream, Stop, a second Run" "$out.wine" "$out.native"
  # The second run's own finish shows: its start offset moved its segments.
  [[ "$(sed -n '/^run 2/,$p' "$out.wine" | tail -n +2)" != \
    "$(sed -n '/^run 1/,/^run 2/p' "$out.wine" | sed '1d;$d')" ]] ||
    fail "the second run reported the first run's segments"
  echo "ok the second Run analysed the second stream on its own"
  ;;

refused-formats)
  mkdir -p "$work/refused"
  host_run "$outputs/refused.txt" refuse "$(winpath "$work/refused")"
  cat "$outputs/refused.txt"
  ;;

start-offset)
  settings="$work/settings"
  key="$settings/SOFTWARE/Halvorn/Common/Pentrio/tessaly-graph-reference"
  mkdir -p "$key"
  # Where 32-bit Wine is installed too, `wine reg` may be the 32-bit reg.exe,
  # which writes the 32-bit view unless told otherwise: the view is named.
  view=$(registry_view "$module")
  other_view=$(other_registry_view "$view")
  # The values must not outlive this step, whatever its outcome.
  trap 'for v in "$view" "$other_view"; do wine reg delete "$offset_key" /f "$v" >/dev/null 2>&1; done; true' EXIT
  host_run "$outputs/offset-none.wine" analyse "$(winpath "$work/wav/demo-48000.wav")" 10
  # A different offset in the other view, which the module must not see.
  wine reg add "$offset_key" /v StartOffset /t REG_DWORD /d 3000 /f "$other_view" >/dev/null ||
    fail "reg add $other_view"
  for case in 1500:1500 7000:5000; do
    set_ms=${case%%:*} effective_ms=${case##*:}
    wine reg add "$offset_key" /v StartOffset /t REG_DWORD /d "$set_ms" /f "$view" >/dev/null ||
      fail "reg add $view"
    out="$outputs/offset-$set_ms"
    host_run "$out.wine" analyse "$(winpath "$work/wav/demo-48000.wav")" 10
    printf 'StartOffset=dword:%08x\n' "$effective_ms" >"$key/values"
    TESSALY_SETTINGS_ROOT="$settings" \
      "$reference" "$native_module" "$work/wav/demo-48000.wav" 10 >"$out.native"
    compare "registry StartOffset $set_ms ms in the module's view $view (in effect: $effective_ms ms)" \
      "$out.wine" "$out.native"
    ! cmp -s "$out.wine" "$outputs/offset-none.wine" ||
      fail "StartOffset $set_ms ms did not move the reported times"
  done
  ;;

configuration-file)
  # One profile with a high level ceiling: accepted (one line declared, one
  # read), and lenient enough to place the end of the demo's break elsewhere
  # than the built-in mode-11 table does.
  cfg=$'1001,1\n1002,0,0.8,1.0,400.0\n'
  mkdir -p "$work/native-module"
  cp "$native_module" "$work/native-module/"
  printf '%s' "$cfg" >"$work/native-module/Pentrio.cfg"
  host_run "$outputs/cfg-none.wine" analyse "$(winpath "$work/wav/demo-48000.wav")" 11
  trap 'rm -f "$module_dir/Pentrio.cfg"' EXIT
  printf '%s' "$cfg" >"$module_dir/Pentrio.cfg"
  out="$outputs/cfg"
  host_run "$out.wine" analyse "$(winpath "$work/wav/demo-48000.wav")" 11
  rm -f "$module_dir/Pentrio.cfg"
  "$reference" "$work/native-module/libtessaly_filter.so" "$work/wav/demo-48000.wav" 11 >"$out.native"
  compare "mode 11 with Pentrio.cfg beside the registered module" "$out.wine" "$out.native"
  ! cmp -s "$out.wine" "$outputs/cfg-none.wine" || fail "Pentrio.cfg did not change the result"
  echo "ok Pentrio.cfg was read"
  ;;

application-example)
  host_run "$outputs/example.txt" example "$(winpath "$work/wav/demo-48000.wav")"
  cat "$outputs/example.txt"
  grep -qx 'commercial break from 190.3 s to 309.5 s' "$outputs/example.txt" ||
    fail "the application example did not print the demo's break"
  ;;

unregister)
  # The 32-bit module first: the 64-bit host must still find its own, then
  # neither. Removing what is gone is no failure.
  status=0
  check_unregistered() {
    local arch=$1 out="$work/out/$1/unregistered.txt"
    wine "$(host_of "$arch")" unregistered >"$out" || status=$?
    cat "$out"
  }
  regsvr32 x86 /u || status=$?
  ((status != 0)) || check_unregistered x86
  if ((status == 0)); then
    wine "$(host_of x64)" registration "$(winpath "$(module_of x64)")" \
      >"$work/out/x64/still-registered.txt" || status=$?
    ((status == 0)) || cat "$work/out/x64/still-registered.txt"
  fi
  ((status != 0)) || regsvr32 x64 /u || status=$?
  ((status != 0)) || check_unregistered x64
  for arch in "${architectures[@]}"; do
    ((status != 0)) || regsvr32 "$arch" /u || status=$?
  done
  wineserver -k >/dev/null 2>&1 || true
  ((status == 0)) || fail "unregistering"
  echo "ok unregistered, the 32-bit module before the 64-bit one, and again"
  ;;

*)
  fail "unknown step $step"
  ;;
esac
