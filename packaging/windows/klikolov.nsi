; The Windows installer: Klikolov-<version>-setup.exe, built by scripts/windows-build.sh with NSIS
; from the same files as the zip. It installs for the player alone, without administrator rights,
; into %LOCALAPPDATA%\Programs\Klikolov (the player may choose another folder), adds a Start-menu
; shortcut, a desktop shortcut if the player ticks it, and the entry in "Apps & features"; its
; uninstaller removes exactly what it installed. Both run silently with /S; /DESKTOP adds the
; desktop shortcut to a silent install.
;
; scripts/windows-build.sh generates the include file it names in PAYLOAD: the defines VERSION,
; PUBLISHER, ICON and OUTFILE, and the macros InstallFiles and UninstallFiles, which list the
; program's files one by one.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS Win10
ManifestDPIAware true

!include /CHARSET=UTF8 "${PAYLOAD}"
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PROGRAM "Klikolov.exe"
!define SHORTCUT "Klikolov!.lnk"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\Klikolov"

Name "Klikolov!"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Klikolov"
; Installed before: the same folder again.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1051 "ProductName" "Klikolov!"
VIAddVersionKey /LANG=1051 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "FileDescription" "Inštalácia hry Klikolov!"
VIAddVersionKey /LANG=1051 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1051 "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=1051 "OriginalFilename" "Klikolov-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Slovak"

LangString GameSection ${LANG_SLOVAK} "Klikolov! a ponuka Štart"
LangString DesktopSection ${LANG_SLOVAK} "Zástupca na pracovnej ploche"
LangString GameRunning ${LANG_SLOVAK} "Klikolov! je spustený a jeho súbory sa nedajú zmeniť. Ukončite ho (Hra → Koniec) a skúste to znova."

; Windows does not let a running program's file be opened for writing: while Klikolov.exe in the
; folder runs, neither the installer nor the uninstaller touches anything. Asks the player to end
; the game; gives up (a silent run at once) when the player cancels.
!macro DefineWaitUntilGameEnds prefix
Function ${prefix}WaitUntilGameEnds
    Push $0
    retry:
    IfFileExists "$INSTDIR\${PROGRAM}" 0 notRunning
    ClearErrors
    FileOpen $0 "$INSTDIR\${PROGRAM}" a
    IfErrors running
    FileClose $0
    Goto notRunning
    running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(GameRunning)" /SD IDCANCEL IDRETRY retry
    Pop $0
    SetErrorLevel 2
    Quit
    notRunning:
    Pop $0
FunctionEnd
!macroend
!insertmacro DefineWaitUntilGameEnds ""
!insertmacro DefineWaitUntilGameEnds "un."

; What the uninstaller removes besides what it lists by name, when the installation made them: the
; folder above the game's (%LOCALAPPDATA%\Programs is not there until some program goes there) and
; the player's list of uninstall entries. An installation over an earlier one keeps its record.
Var CreatedFolder
Var CreatedKeys

Section "$(GameSection)" Game
    SectionIn RO
    Call WaitUntilGameEnds
    ClearErrors
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayName"
    IfErrors firstInstallation
    ReadRegStr $CreatedFolder HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ReadRegStr $CreatedKeys HKCU "${UNINSTALL_KEY}" "CreatedKeys"
    Goto recorded
    firstInstallation:
    ${GetParent} "$INSTDIR" $0
    IfFileExists "$0\*.*" keysBefore
    StrCpy $CreatedFolder $0
    keysBefore:
    ClearErrors
    EnumRegKey $0 HKCU "${UNINSTALL_KEYS}" 0
    IfErrors 0 recorded
    StrCpy $CreatedKeys 1
    recorded:

    !insertmacro InstallFiles
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Klikolov!"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as "Apps & features" reads it: the program's files and the uninstaller.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    StrCmp $CreatedFolder "" +2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" $CreatedFolder
    StrCmp $CreatedKeys "" +2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedKeys" $CreatedKeys
SectionEnd

Section /o "$(DesktopSection)" DesktopShortcut
    SetOutPath "$INSTDIR"
    CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
SectionEnd

Function .onInit
    SetShellVarContext current
    ; /DESKTOP: a silent install with the desktop shortcut.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOP" $1
    IfErrors +2
    SectionSetFlags ${DesktopShortcut} ${SF_SELECTED}
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.WaitUntilGameEnds
FunctionEnd

; What the installer put there, by name: anything else the player keeps in the folder stays, and
; so does the folder then.
Section "Uninstall"
    ReadRegStr $CreatedFolder HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ReadRegStr $CreatedKeys HKCU "${UNINSTALL_KEY}" "CreatedKeys"
    Delete "$SMPROGRAMS\${SHORTCUT}"
    Delete "$DESKTOP\${SHORTCUT}"
    !insertmacro UninstallFiles
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    StrCmp $CreatedFolder "" +2
    RMDir $CreatedFolder
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    StrCmp $CreatedKeys "1" 0 +2
    DeleteRegKey /ifempty HKCU "${UNINSTALL_KEYS}"
SectionEnd
