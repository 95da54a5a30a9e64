#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One step of the setup program's tests under Wine:
#   wine_installer_test.sh STEP WINDOWS_BUILDS PACKAGES WORK
#
# WINDOWS_BUILDS holds the cross builds x64 and x86 (their modules and
# graph hosts), PACKAGES the setup program and the zip made from them. The
# steps share one WoW64 prefix of their own below WORK, made by the setup
# step, which also makes a setup program whose 64-bit module is broken:
#   setup           the prefix; the zip holds both modules, README and LICENSE
#   failed-install  the broken setup, silently: it fails with its exit code
#                   and leaves nothing behind
#   install         the setup, silently: both modules in their Program Files,
#                   each host finds its own by category and class ID
#   uninstall       the uninstaller, silently: nothing of it is left in the
#                   registry or the folders
set -euo pipefail

step=$1
windows=$2
packages=$3
work=$4

export WINEPREFIX="$work/prefix" WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
unset DISPLAY WAYLAND_DISPLAY

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly'
# The filter's class ID, as the registry spells it.
clsid='740CFB92-4C0D-41DE-B729-7C82CE68B631'
drive_c="$WINEPREFIX/drive_c"
x64_dir='C:\Program Files\Tessaly'
x86_dir='C:\Program Files (x86)\Tessaly'
installed_files=(
  "$drive_c/Program Files/Tessaly/tessaly_filter.ax"
  "$drive_c/Program Files/Tessaly/README.md"
  "$drive_c/Program Files/Tessaly/LICENSE.txt"
  "$drive_c/Program Files/Tessaly/uninstall.exe"
  "$drive_c/Program Files/Tessaly/include/tessaly/cut_analyzer.h"
  "$drive_c/Program Files/Tessaly/include/tessaly/com_base.h"
  "$drive_c/Program Files/Tessaly/include/tessaly/start_offset.h"
  "$drive_c/Program Files/Tessaly/include/tessaly/version.h"
  "$drive_c/Program Files/Tessaly/include/tessaly/README.md"
  "$drive_c/Program Files (x86)/Tessaly/tessaly_filter.ax"
)

# The Windows form of a path below WORK (Wine maps / to drive Z:).
winpath() { local path=$1; echo "Z:${path//\//\\}"; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The one setup program and the one zip of PACKAGES.
only_file() {
  local found=("$@")
  if ((${#found[@]} != 1)) || [[ ! -f ${found[0]} ]]; then
    fail "not exactly one of $*"
  fi
  echo "${found[0]}"
}
setup_program() { only_file "$1"/tessaly-*-windows-setup.exe; }

host_of() { echo "$windows/$1/tests/windows_host/tessaly-graph-host.exe"; }

# Each host must find the filter registered from its own bitness's folder.
check_registered() {
  local arch dir
  for arch in x64 x86; do
    [[ $arch == x64 ]] && dir=$x64_dir || dir=$x86_dir
    wine "$(host_of "$arch")" registration "$dir\\tessaly_filter.ax" >"$work/out/$arch-registered.txt" ||
      fail "the $arch host does not find the installed filter (see $work/out/$arch-registered.txt)"
    echo "ok the $arch host finds the filter in $dir"
  done
}

# Nothing of the installation: no registration in either view, no file or
# folder, no Add/Remove Programs entry, and once Wine has written its
# registry files, no mention of the class ID in them.
check_nothing_left() {
  local arch view file
  for arch in x64 x86; do
    wine "$(host_of "$arch")" unregistered >"$work/out/$arch-unregistered.txt" ||
      fail "the $arch host still finds the filter (see $work/out/$arch-unregistered.txt)"
  done
  for file in "${installed_files[@]}"; do
    [[ ! -e $file ]] || fail "$file is left"
  done
  [[ ! -e "$drive_c/Program Files/Tessaly" ]] || fail "the folder Program Files/Tessaly is left"
  [[ ! -e "$drive_c/Program Files (x86)/Tessaly" ]] || fail "the folder Program Files (x86)/Tessaly is left"
  for view in /reg:64 /reg:32; do
    ! wine reg query "$uninstall_key" "$view" >/dev/null 2>&1 || fail "the uninstall entry is left ($view)"
  done
  wineserver -w
  ! grep -il "$clsid" "$WINEPREFIX"/*.reg || fail "the registry still names the filter's class ID"
  echo "ok nothing of the installation is left"
}

case $step in
setup)
  rm -rf "$work"
  mkdir -p "$work"/{home,cache,config,data,tmp,out,zip,broken}
  wine wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot (see $work/wineboot.log)"
  wineserver -w
  ! grep -il "$clsid" "$WINEPREFIX"/*.reg || fail "a fresh prefix names the filter's class ID"
  # The zip: both modules as built, the README and the licence.
  zip=$(only_file "$packages"/tessaly-*-windows.zip)
  (cd "$work/zip" && cmake -E tar xf "$zip")
  listing=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
  [[ $listing == "./LICENSE ./README.md ./x64/tessaly_filter.ax ./x86/tessaly_filter.ax " ]] ||
    fail "the zip holds $listing"
  for arch in x64 x86; do
    cmp "$work/zip/$arch/tessaly_filter.ax" "$windows/$arch/filter/tessaly_filter.ax" ||
      fail "the zip's $arch module is not the one built"
  done
  echo "ok the zip holds both modules, README.md and LICENSE"
  # A setup program whose 64-bit module is cut short: it cannot load, so
  # it cannot register, after the 32-bit one has registered.
  head -c 4096 "$windows/x64/filter/tessaly_filter.ax" >"$work/broken/tessaly_filter.ax"
  cmake -DX64="$windows/x64" -DX86="$windows/x86" -DX64_MODULE="$work/broken/tessaly_filter.ax" \
    -DOUTPUT="$work/broken" -P "$(dirname "$0")/../../packaging/windows/windows_packages.cmake" \
    >"$work/broken/make.log" || fail "making the broken setup program (see $work/broken/make.log)"
  echo "ok prefix made"
  ;;

failed-install)
  status=0
  wine "$(setup_program "$work/broken")" /S || status=$?
  ((status == 2)) || fail "the setup with a broken module exited with $status, not 2"
  echo "ok the setup with a broken module fails with exit code 2"
  check_nothing_left
  ;;

install)
  wine "$(setup_program "$packages")" /S || fail "the silent install exited with $?"
  for file in "${installed_files[@]}"; do
    [[ -f $file ]] || fail "$file is not installed"
  done
  cmp "$drive_c/Program Files/Tessaly/tessaly_filter.ax" "$windows/x64/filter/tessaly_filter.ax" ||
    fail "Program Files holds another module than the 64-bit one"
  cmp "$drive_c/Program Files (x86)/Tessaly/tessaly_filter.ax" "$windows/x86/filter/tessaly_filter.ax" ||
    fail "Program Files (x86) holds another module than the 32-bit one"
  echo "ok every file is installed, each module in its own Program Files"
  check_registered
  wine reg query "$uninstall_key" /v QuietUninstallString /reg:64 >"$work/out/uninstall-key.txt" ||
    fail "no Add/Remove Programs entry"
  grep -qF '\Tessaly\uninstall.exe" /S' "$work/out/uninstall-key.txt" ||
    fail "the Add/Remove Programs entry does not name the uninstaller (see $work/out/uninstall-key.txt)"
  echo "ok Add/Remove Programs lists it"
  ;;

uninstall)
  # The uninstaller copies itself away and runs the copy without waiting;
  # run from a copy, with its folder named, it is waited for and its exit
  # code is its own. It reads _?= from the raw command line, unquoted and
  # last, as cmd passes it on.
  cp "$drive_c/Program Files/Tessaly/uninstall.exe" "$work/tmp/uninstall.exe"
  status=0
  wine cmd /c "$(winpath "$work/tmp/uninstall.exe") /S _?=$x64_dir" || status=$?
  ((status == 0)) || fail "the silent uninstall exited with $status"
  check_nothing_left
  wineserver -k >/dev/null 2>&1 || true
  ;;

*)
  fail "unknown step $step"
  ;;
esac
