; SPDX-License-Identifier: MIT
; The Windows setup program. It puts the 64-bit filter module in Program
; Files and the 32-bit one in Program Files (x86), registers each with the
; regsvr32 of its own bitness (system32 and SysWOW64), installs the README,
; the licence and the public headers beside the 64-bit module, and leaves an
; uninstaller in Add/Remove Programs. /S runs either silently. A module that
; does not register fails the install (exit code 2), and everything written
; until then is taken away again.
;
; makensis gets its inputs as defines: VERSION (x.y.z), X64_MODULE,
; X86_MODULE, README, LICENCE, HEADERS (the public header directory),
; VERSION_HEADER (the build's version.h) and OUTFILE.
Unicode true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include x64.nsh

!define MODULE "tessaly_filter.ax"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly"

Name "Tessaly ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tessaly"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "Tessaly"
VIAddVersionKey CompanyName "Morvane"
VIAddVersionKey FileDescription "Tessaly (Morvane) commercial-break filter setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey LegalCopyright "Copyright (c) 2026 Tessaly developers. MIT License."

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The 32-bit module's directory: Program Files (x86), whatever /D chose for
; the 64-bit one.
Var Dir32

; Runs the regsvr32 of `bits` (64 or 32) on the module `path`, silently;
; `arguments` is empty or /u. $0 is its exit code, or "not started". This
; setup is a 32-bit program: it reaches the 64-bit regsvr32 in System32 only
; with the file system redirection off, and the 32-bit one is in SysWOW64.
!macro Regsvr32 bits arguments path
  !if ${bits} == 64
    ${DisableX64FSRedirection}
    StrCpy $0 "$WINDIR\System32\regsvr32.exe"
  !else
    StrCpy $0 "$WINDIR\SysWOW64\regsvr32.exe"
  !endif
  ClearErrors
  ExecWait '"$0" /s ${arguments} "${path}"' $0
  ${If} ${Errors}
    StrCpy $0 "not started"
  ${EndIf}
  ${EnableX64FSRedirection}
  DetailPrint "regsvr32 (${bits}-bit) ${arguments} ${path}: $0"
!macroend

; Unregisters both modules where present, then removes every file and
; directory this setup writes (directories only once empty: nothing that
; someone else put there is deleted) and the Add/Remove Programs entry.
; $1 is 0 when both modules unregistered, else 1. With $2 "keep", a failed
; unregistration keeps every file, so that the uninstall can be run again;
; with "remove" (undoing a failed install, where a module that did not
; register cannot unregister either) the files go all the same.
!macro RemoveInstallation un
Function ${un}RemoveInstallation
  StrCpy $1 0
  ${If} ${FileExists} "$Dir32\${MODULE}"
    !insertmacro Regsvr32 32 /u "$Dir32\${MODULE}"
    ${IfThen} $0 != 0 ${|} StrCpy $1 1 ${|}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${MODULE}"
    !insertmacro Regsvr32 64 /u "$INSTDIR\${MODULE}"
    ${IfThen} $0 != 0 ${|} StrCpy $1 1 ${|}
  ${EndIf}
  ${If} $1 != 0
  ${AndIf} $2 == "keep"
    Return
  ${EndIf}
  ; The working directory is where files were last written: a directory in
  ; use is not removed.
  SetOutPath "$TEMP"
  Delete "$Dir32\${MODULE}"
  RMDir "$Dir32"
  Delete "$INSTDIR\include\tessaly\cut_analyzer.h"
  Delete "$INSTDIR\include\tessaly\com_base.h"
  Delete "$INSTDIR\include\tessaly\start_offset.h"
  Delete "$INSTDIR\include\tessaly\version.h"
  Delete "$INSTDIR\include\tessaly\README.md"
  RMDir "$INSTDIR\include\tessaly"
  RMDir "$INSTDIR\include"
  Delete "$INSTDIR\${MODULE}"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
FunctionEnd
!macroend
!insertmacro RemoveInstallation ""
!insertmacro RemoveInstallation "un."

; A 32-bit Windows has no 64-bit host to serve: the zip's x86 module is
; registered there by hand.
Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This setup needs 64-bit Windows. On 32-bit Windows, register the x86 module of the zip with regsvr32." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetRegView 64
  StrCpy $Dir32 "$PROGRAMFILES32\Tessaly"
FunctionEnd

; Whatever failed (a file that could not be written, a module that did not
; register), nothing of the installation stays.
Function .onInstFailed
  StrCpy $2 "remove"
  Call RemoveInstallation
  SetErrorLevel 2
FunctionEnd

Section "Tessaly"
  SetOutPath "$Dir32"
  File "/oname=${MODULE}" "${X86_MODULE}"
  SetOutPath "$INSTDIR"
  File "/oname=${MODULE}" "${X64_MODULE}"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE.txt" "${LICENCE}"
  SetOutPath "$INSTDIR\include\tessaly"
  File "${HEADERS}\cut_analyzer.h"
  File "${HEADERS}\com_base.h"
  File "${HEADERS}\start_offset.h"
  File "${HEADERS}\README.md"
  File "${VERSION_HEADER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !insertmacro Regsvr32 32 "" "$Dir32\${MODULE}"
  ${If} $0 != 0
    Abort "The 32-bit filter module did not register ($0)."
  ${EndIf}
  !insertmacro Regsvr32 64 "" "$INSTDIR\${MODULE}"
  ${If} $0 != 0
    Abort "The 64-bit filter module did not register ($0)."
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "Tessaly (Morvane) commercial-break filter"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "Morvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
SectionEnd

Function un.onInit
  SetRegView 64
  StrCpy $Dir32 "$PROGRAMFILES32\Tessaly"
FunctionEnd

Section "Uninstall"
  StrCpy $2 "keep"
  Call un.RemoveInstallation
  ${If} $1 != 0
    SetErrorLevel 2
    Abort "A filter module did not unregister; every file was kept."
  ${EndIf}
SectionEnd
