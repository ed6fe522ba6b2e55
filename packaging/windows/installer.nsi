; The Windows installer: the VST 3 bundle, its factory presets and qvhost,
; for every user (administrator) or for the current user, with an
; uninstaller listed in Add/Remove Programs.
;   every user: C:\Program Files\Common Files\VST3\qv_vibrato_fx.vst3,
;               C:\ProgramData\VST3 Presets\Kelvidor\Quorvel vibrato example\,
;               C:\Program Files\Kelvidor\qvhost\qvhost.exe
;   you:        %LOCALAPPDATA%\Programs\Common\VST3\qv_vibrato_fx.vst3,
;               %APPDATA%\VST3 Presets\Kelvidor\Quorvel vibrato example\,
;               %LOCALAPPDATA%\Programs\Kelvidor\qvhost\qvhost.exe
; /S installs silently (every user when run as administrator, else you);
; /AllUsers or /CurrentUser choose. The uninstaller takes /S as well.
;
; makensis -DVERSION=1.2.3.4 -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
; STAGE holds qv_vibrato_fx.vst3\, presets\*.vstpreset, qvhost.exe,
; INSTALL.txt, CHANGELOG.md, and files.nsh: one Delete line a preset, for
; the uninstaller to remove exactly those.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel highest

!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include MUI2.nsh

!define PRODUCT "Quorvel vibrato example"
!define COMPANY "Kelvidor"
!define BUNDLE "qv_vibrato_fx.vst3"
!define PRESETS "VST3 Presets\${COMPANY}\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvidorQuorvelVibratoExample"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey CompanyName "${COMPANY}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey LegalCopyright "${COPYRIGHT}"

Var Mode       ; all or user
Var Vst3Dir
Var PresetDir
Var Admin
Var AllRadio

!define MUI_ABORTWARNING
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; The folders of a mode; the shell folders ($APPDATA) follow the context.
!macro SetFolders MODE
  ${If} ${MODE} == all
    SetShellVarContext all
    StrCpy $Vst3Dir "$COMMONFILES64\VST3"
    StrCpy $INSTDIR "$PROGRAMFILES64\${COMPANY}\qvhost"
  ${Else}
    SetShellVarContext current
    StrCpy $Vst3Dir "$LOCALAPPDATA\Programs\Common\VST3"
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${COMPANY}\qvhost"
  ${EndIf}
  StrCpy $PresetDir "$APPDATA\${PRESETS}"
!macroend

Function .onInit
  UserInfo::GetAccountType
  Pop $Admin
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    StrCpy $Mode all
  ${Else}
    ClearErrors
    ${GetOptions} $0 "/CurrentUser" $1
    ${IfNot} ${Errors}
      StrCpy $Mode user
    ${ElseIf} $Admin == Admin
      StrCpy $Mode all
    ${Else}
      StrCpy $Mode user
    ${EndIf}
  ${EndIf}
  ${If} $Mode == all
  ${AndIf} $Admin != Admin
    MessageBox MB_ICONSTOP "Installing for every user needs an administrator." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
FunctionEnd

Function ModePage
  !insertmacro MUI_HEADER_TEXT "Who uses it" "Install ${PRODUCT} for every user of this computer, or only for you."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "For every user (Common Files\VST3; needs an administrator)"
  Pop $AllRadio
  ${NSD_CreateRadioButton} 0 30u 100% 12u "Only for me (%LOCALAPPDATA%\Programs\Common\VST3)"
  Pop $1
  ${If} $Admin != Admin
    EnableWindow $AllRadio 0
  ${EndIf}
  ${If} $Mode == all
    ${NSD_Check} $AllRadio
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $AllRadio $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode all
  ${Else}
    StrCpy $Mode user
  ${EndIf}
FunctionEnd

Section
  !insertmacro SetFolders $Mode
  ; A bundle of an older version goes whole, so no stale file stays in it.
  RMDir /r "$Vst3Dir\${BUNDLE}"
  SetOutPath "$Vst3Dir\${BUNDLE}"
  File /r "${STAGE}/${BUNDLE}/*"
  SetOutPath "$PresetDir"
  File "${STAGE}/presets/*.vstpreset"
  SetOutPath "$INSTDIR"
  File "${STAGE}/qvhost.exe"
  File "${STAGE}/INSTALL.txt"
  File "${STAGE}/CHANGELOG.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${COMPANY}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ; Where the uninstaller finds the plug-in and the presets.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallMode $Mode
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Vst3Folder "$Vst3Dir"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" PresetFolder "$PresetDir"
  ${GetSize} "$Vst3Dir\${BUNDLE}" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

; The uninstaller belongs to the install whose key names its folder.
Function un.onInit
  SetShellVarContext all
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 != $INSTDIR
    SetShellVarContext current
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
    ${If} $0 != $INSTDIR
      MessageBox MB_ICONSTOP "${PRODUCT} is not installed from $INSTDIR." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegStr $Vst3Dir SHCTX "${UNINSTALL_KEY}" Vst3Folder
  ReadRegStr $PresetDir SHCTX "${UNINSTALL_KEY}" PresetFolder
FunctionEnd

; Removes the folder on the stack and up to two above it, as long as each is
; empty: the folders an install made, never one that holds anything else.
Function un.RemoveEmptyFolders
  Exch $0
  Push $1
  StrCpy $1 0
  ${Do}
    ClearErrors
    RMDir $0
    ${IfThen} ${Errors} ${|} ${Break} ${|}
    ${GetParent} $0 $0
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 3
  Pop $1
  Pop $0
FunctionEnd

Section Uninstall
  ${If} $Vst3Dir != ""
    RMDir /r "$Vst3Dir\${BUNDLE}"
    Push $Vst3Dir
    Call un.RemoveEmptyFolders
  ${EndIf}
  ${If} $PresetDir != ""
    !include "${STAGE}/files.nsh"
    Push $PresetDir
    Call un.RemoveEmptyFolders
  ${EndIf}
  Delete "$INSTDIR\qvhost.exe"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\CHANGELOG.md"
  Delete "$INSTDIR\uninstall.exe"
  Push $INSTDIR
  Call un.RemoveEmptyFolders
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
