; The Windows installer: Tavrino.dll for 32-bit programs (registered in the
; 32-bit registry view), on 64-bit Windows also the 64-bit Tavrino.dll
; (registered in the 64-bit view), the desktop host of the machine's own
; architecture, a Start menu entry and an uninstaller that the list of
; installed programs shows. /S runs either silently.
;
; makensis -DI686_BIN=... -DX86_64_BIN=... -DSOURCE=... -DOUTFILE=... -DVERSION=... Tavrino.nsi

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Tavrino"
!define CONTROL_CLSID "{C843E942-C907-476F-A82F-CA27C6451BCB}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; On 32-bit Windows $PROGRAMFILES64 is the one program folder there is.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Tavrino developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Where the 32-bit DLL lives: the program folder itself on 32-bit Windows,
; a folder of its own beside the 64-bit files on 64-bit Windows.
Var Dll32

; The registration of a DLL succeeded when its class names it: without the
; sidebar host, DllRegisterServer reports the host's absence as a
; failure after it has registered the COM classes.
!macro CheckRegistered VIEW PATH
    SetRegView ${VIEW}
    ReadRegStr $0 HKCR "CLSID\${CONTROL_CLSID}\InprocServer32" ""
    SetRegView lastused
    ${If} $0 != "${PATH}"
        SetErrors
        DetailPrint "Tavrino.dll (${VIEW}-bit) was not registered: the class names '$0'"
        MessageBox MB_ICONSTOP|MB_OK "Tavrino.dll (${VIEW}-bit) could not be registered." /SD IDOK
        Abort
    ${EndIf}
!macroend

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd

Section "Tavrino"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        StrCpy $Dll32 "$INSTDIR\x86"
        File "/oname=tavrino-host.exe" "${X86_64_BIN}/tavrino-host.exe"
        File "/oname=Tavrino.dll" "${X86_64_BIN}/Tavrino.dll"
        SetOutPath "$Dll32"
        File "/oname=Tavrino.dll" "${I686_BIN}/Tavrino.dll"
    ${Else}
        StrCpy $Dll32 "$INSTDIR"
        File "/oname=tavrino-host.exe" "${I686_BIN}/tavrino-host.exe"
        File "/oname=Tavrino.dll" "${I686_BIN}/Tavrino.dll"
    ${EndIf}
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The 32-bit DLL in this (32-bit) process: its entries go to the 32-bit view.
    ClearErrors
    RegDLL "$Dll32\Tavrino.dll"
    !insertmacro CheckRegistered 32 "$Dll32\Tavrino.dll"
    ${If} ${RunningX64}
        ; The 64-bit one through the 64-bit regsvr32, into the 64-bit view.
        ${DisableX64FSRedirection}
        ExecWait '"$WINDIR\System32\regsvr32.exe" /s "$INSTDIR\Tavrino.dll"'
        ${EnableX64FSRedirection}
        !insertmacro CheckRegistered 64 "$INSTDIR\Tavrino.dll"
    ${EndIf}

    CreateShortCut "$SMPROGRAMS\Tavrino.lnk" "$INSTDIR\tavrino-host.exe" "" "$INSTDIR\tavrino-host.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrino-host.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ${If} ${RunningX64}
        StrCpy $Dll32 "$INSTDIR\x86"
        ${DisableX64FSRedirection}
        ExecWait '"$WINDIR\System32\regsvr32.exe" /s /u "$INSTDIR\Tavrino.dll"'
        ${EnableX64FSRedirection}
    ${Else}
        StrCpy $Dll32 "$INSTDIR"
    ${EndIf}
    UnRegDLL "$Dll32\Tavrino.dll"

    Delete "$SMPROGRAMS\Tavrino.lnk"
    Delete "$INSTDIR\tavrino-host.exe"
    Delete "$INSTDIR\Tavrino.dll"
    ${If} ${RunningX64}
        Delete "$Dll32\Tavrino.dll"
        RMDir "$Dll32"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: whatever else the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
