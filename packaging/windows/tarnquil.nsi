; The Windows installer of tarnquil: both programs, the help book and the licence notices in
; one folder, a Start-menu entry, and an uninstaller listed among the installed programs with
; the dialog's icon. It installs for every user of the machine (Program Files, the machine's
; registry), so its Start-menu entry is every user's too. Japanese pages; the last one offers
; to start the dialog and to show the readme, both ticked. The installed-programs list shows
; the installed size too.
;
;   makensis -DVERSION=<version> -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> tarnquil.nsi
; A 64-bit installer for the 64-bit programs: it runs where they run, and sees the 64-bit
; Program Files and registry without redirection.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "tarnquil"
!define TITLE "数値地図 ＞ ＶＲＭＬ(1.0) 変換"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "Software\${PRODUCT}" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${TITLE} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (C) 2026 tarnquil developers"

!define MUI_ICON "${STAGE}\tarnquil.ico"
!define MUI_UNICON "${STAGE}\tarnquil.ico"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The dialog is started as the user who runs the setup, not with the rights the setup was given:
; Explorer starts what it is handed as the signed-in user. A package without the dialog offers
; the readme alone.
!if /FileExists "${STAGE}\tarnquil.exe"
  !define WITH_DIALOG
  !define MUI_FINISHPAGE_RUN
  !define MUI_FINISHPAGE_RUN_TEXT "${TITLE} を起動する(&R)"
  !define MUI_FINISHPAGE_RUN_FUNCTION StartDialog
!endif
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\はじめにお読みください.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "「はじめにお読みください」を表示する(&S)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Section "tarnquil"
  ; Shortcuts go where the programs go: to every user's Start menu.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /nonfatal "${STAGE}\tarnquil.exe"
  File "${STAGE}\tarnquil-convert.exe"
  File /nonfatal "${STAGE}\tarnquil.htb"
  File "${STAGE}\はじめにお読みください.txt"
  File "${STAGE}\tarnquil.ico"
  SetOutPath "$INSTDIR\ja"
  File /nonfatal "${STAGE}\ja\wxstd.mo"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${TITLE}"
  IfFileExists "$INSTDIR\tarnquil.exe" 0 +2
    CreateShortcut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\tarnquil.exe"
  CreateShortcut "$SMPROGRAMS\${TITLE}\はじめにお読みください.lnk" "$INSTDIR\はじめにお読みください.txt"
  CreateShortcut "$SMPROGRAMS\${TITLE}\アンインストール.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE} (${PRODUCT})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "tarnquil developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; The dialog's icon, also when the dialog is left out of the package.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnquil.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The size the installed-programs list shows, in KiB, of the folder as installed.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!ifdef WITH_DIALOG
Function StartDialog
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\tarnquil.exe"'
FunctionEnd
!endif

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\tarnquil.exe"
  Delete "$INSTDIR\tarnquil-convert.exe"
  Delete "$INSTDIR\tarnquil.htb"
  Delete "$INSTDIR\はじめにお読みください.txt"
  Delete "$INSTDIR\tarnquil.ico"
  Delete "$INSTDIR\ja\wxstd.mo"
  RMDir "$INSTDIR\ja"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir /r "$SMPROGRAMS\${TITLE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\${PRODUCT}"
SectionEnd
