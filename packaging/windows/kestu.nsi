; Kestu's Windows installer, one for each architecture:
;   makensis -DVERSION=1.0.0 -DARCH=win64|win32 -DFILES=<folder with Kestu.dll,
;            Kestu.clap, Kestu.vst3, kestu-render.exe> -DDOCS=<folder with
;            INSTALL.txt, COPYING.txt> -DOUTFILE=<setup.exe> kestu.nsi
; Hosts find Kestu.vst3 in Common Files\VST3 and Kestu.clap in Common
; Files\CLAP; the VST 2.x folder is the user's choice (the directory page,
; or /VSTDIR=<folder> in silent mode). The uninstaller removes what the
; installer wrote, named file by file, and leaves the user's settings.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
; No time stamp or build machine in the installer.
SetDateSave off

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!if ${ARCH} == win64
  !define BITS 64
  !define VST3ARCH x86_64-win
  InstallDir "$PROGRAMFILES64\Kestu"
!else
  !define BITS 32
  !define VST3ARCH x86-win
  InstallDir "$PROGRAMFILES32\Kestu"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestu-${ARCH}"
!define OWN_KEY "Software\Nerovask\Kestu\${ARCH}"

Name "Kestu ${VERSION} (${BITS}-bit)"
OutFile "${OUTFILE}"
BrandingText "Kestu ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kestu"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Nerovask"
VIAddVersionKey "FileDescription" "Kestu ${VERSION} installer (${BITS}-bit)"
VIAddVersionKey "LegalCopyright" "2026 Nerovask, GPL-3.0-or-later"

Var VstDir
Var PreviousVstDir

LicenseData "${DOCS}\COPYING.txt"
Page license
Page directory
PageEx directory
  DirText "Kestu.dll, the VST 2.x plug-in, goes into the folder your host scans for VST 2.x plug-ins." \
    "VST 2.x plug-in folder" "Browse..."
  DirVar $VstDir
PageExEnd
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  !if ${BITS} == 64
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "This is the installer for 64-bit Windows: take Kestu-${VERSION}-win32-setup.exe." /SD IDOK
      Abort
    ${EndIf}
    SetRegView 64
  !endif
  ; A new install over an old one offers the folder chosen then.
  ReadRegStr $PreviousVstDir HKLM "${OWN_KEY}" "VstDir"
  ${If} $PreviousVstDir != ""
    StrCpy $VstDir $PreviousVstDir
  ${Else}
    StrCpy $VstDir "$PROGRAMFILES${BITS}\VSTPlugins"
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VSTDIR=" $1
  ${IfNot} ${Errors}
    StrCpy $VstDir $1
  ${EndIf}
FunctionEnd

Function un.onInit
  !if ${BITS} == 64
    SetRegView 64
  !endif
FunctionEnd

Section "Kestu"
  SetOutPath "$INSTDIR"
  File "${FILES}\kestu-render.exe"
  File "${DOCS}\INSTALL.txt"
  File "${DOCS}\COPYING.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Moved to another folder: the old copy would be found as a second Kestu.
  ${If} $PreviousVstDir != ""
  ${AndIf} $PreviousVstDir != $VstDir
    Delete "$PreviousVstDir\Kestu.dll"
    RMDir "$PreviousVstDir"
  ${EndIf}
  SetOutPath "$VstDir"
  File "${FILES}\Kestu.dll"
  SetOutPath "$COMMONFILES${BITS}\CLAP"
  File "${FILES}\Kestu.clap"
  SetOutPath "$COMMONFILES${BITS}\VST3\Kestu.vst3\Contents\${VST3ARCH}"
  File "${FILES}\Kestu.vst3\Contents\${VST3ARCH}\Kestu.vst3"

  ; The uninstaller finds the VST 2.x folder the user chose here.
  WriteRegStr HKLM "${OWN_KEY}" "VstDir" "$VstDir"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestu (${BITS}-bit)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Nerovask"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ReadRegStr $VstDir HKLM "${OWN_KEY}" "VstDir"
  ${If} $VstDir != ""
    Delete "$VstDir\Kestu.dll"
    RMDir "$VstDir"
  ${EndIf}
  Delete "$COMMONFILES${BITS}\CLAP\Kestu.clap"
  RMDir "$COMMONFILES${BITS}\CLAP"
  Delete "$COMMONFILES${BITS}\VST3\Kestu.vst3\Contents\${VST3ARCH}\Kestu.vst3"
  RMDir "$COMMONFILES${BITS}\VST3\Kestu.vst3\Contents\${VST3ARCH}"
  RMDir "$COMMONFILES${BITS}\VST3\Kestu.vst3\Contents"
  RMDir "$COMMONFILES${BITS}\VST3\Kestu.vst3"
  RMDir "$COMMONFILES${BITS}\VST3"
  Delete "$INSTDIR\kestu-render.exe"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The plug-in's own settings (HKCU\Software\Vok\Kestu) are the user's.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${OWN_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Nerovask\Kestu"
  DeleteRegKey /ifempty HKLM "Software\Nerovask"
SectionEnd
