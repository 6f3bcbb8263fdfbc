; The Windows installer: Tavrino.dll for 32-bit programs (registered in the
; 32-bit registry view), on 64-bit Windows also the 64-bit Tavrino.dll
; (registered in the 64-bit view), the desktop host of the machine's own
; architecture, a Start menu entry and an uninstaller that the list of
; installed programs shows.
;
; Pages: folder, choices (start when the user signs in, desktop shortcut),
; progress, and "Launch Tavrino now" at the end. Silent switches:
;   Tavrino-setup.exe /S [/AUTOSTART=0|1] [/DESKTOP=0|1] [/LAUNCH=0|1] [/D=folder]
;   uninstall.exe /S [/REMOVESETTINGS=1]
; A host that runs is asked to close before anything is installed or
; removed; one that does not close stops the installer with a message.
;
; makensis -DI686_BIN=... -DX86_64_BIN=... -DOUTFILE=... -DVERSION=... Tavrino.nsi

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WinMessages.nsh
!include x64.nsh

!define PRODUCT "Tavrino"
!define CONTROL_CLSID "{C843E942-C907-476F-A82F-CA27C6451BCB}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino"
; The value the host's own "Start with Windows" item writes and removes too.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Tavrino"
; Every running host has one window of this class, whatever its settings file.
!define HOST_WINDOW_CLASS "TavrinoHostWindow"
; How long a host may take to save its settings and end once asked to close.
!define HOST_CLOSE_WAIT_MS 15000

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

; Where the 32-bit DLL lives: the program folder itself on 32-bit Windows,
; a folder of its own beside the 64-bit files on 64-bit Windows.
Var Dll32
; 1 when the host starts once the installation is done.
Var Launch

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Launch Tavrino now"
!define MUI_FINISHPAGE_RUN_FUNCTION LaunchHost
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShown
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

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

; Asks every running host to close, through its window, and waits for its
; process to end (so that its files are free and its settings saved). A
; host that is still there after the wait stops the installer: replacing or
; removing the files under a running program would leave both broken.
!macro CloseHosts UN
Function ${UN}CloseHosts
    Push $0
    Push $1
    Push $2
    Push $3
    ${Do}
        FindWindow $0 "${HOST_WINDOW_CLASS}"
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        DetailPrint "Closing the running Tavrino..."
        StrCpy $1 0
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
        ; SYNCHRONIZE: enough to wait for the process.
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
        SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=${HOST_CLOSE_WAIT_MS}
        ${If} $2 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p r2, i ${HOST_CLOSE_WAIT_MS}) i .r3'
            System::Call 'kernel32::CloseHandle(p r2)'
        ${Else}
            ; A process that cannot be opened: its window's end is the sign.
            StrCpy $3 258
            ${For} $1 1 ${HOST_CLOSE_WAIT_MS}
                System::Call 'user32::IsWindow(p r0) i .r2'
                ${If} $2 = 0
                    StrCpy $3 0
                    ${Break}
                ${EndIf}
                Sleep 100
                IntOp $1 $1 + 99
            ${Next}
        ${EndIf}
        ${If} $3 <> 0
            DetailPrint "Tavrino did not close."
            MessageBox MB_ICONSTOP|MB_OK "Tavrino is running and did not close when asked.$\r$\n$\r$\nClose it (right-click the strip, then Exit) and run this program again." /SD IDOK
            Pop $3
            Pop $2
            Pop $1
            Pop $0
            Abort
        ${EndIf}
    ${Loop}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro CloseHosts ""
!insertmacro CloseHosts "un."

; A switch's value: 0 or 1, or the installer stops, naming the switch.
!macro SwitchValue NAME RESULT
    ClearErrors
    ${GetOptions} $R0 "/${NAME}=" ${RESULT}
    ${If} ${Errors}
        StrCpy ${RESULT} ""
    ${ElseIf} ${RESULT} != 0
    ${AndIf} ${RESULT} != 1
        MessageBox MB_ICONSTOP|MB_OK "/${NAME}= takes 0 or 1, not '${RESULT}'." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
!macroend

; Whether the Run value names the host of this installation (quoted, as the
; installer and the host write it, or bare).
!macro RunValueIsOurs RESULT
    ReadRegStr ${RESULT} HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} ${RESULT} == '"$INSTDIR\tavrino-host.exe"'
    ${OrIf} ${RESULT} == "$INSTDIR\tavrino-host.exe"
        StrCpy ${RESULT} 1
    ${Else}
        StrCpy ${RESULT} 0
    ${EndIf}
!macroend

Section "!Tavrino" SectionProgram
    SectionIn RO
    Call CloseHosts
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tavrino developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrino-host.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The current user's, as the host's "Start with Windows" item keeps it.
Section "Start Tavrino when I sign in to Windows" SectionAutostart
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\tavrino-host.exe"'
SectionEnd

Section /o "Desktop shortcut" SectionDesktop
    SetShellVarContext all
    CreateShortCut "$DESKTOP\Tavrino.lnk" "$INSTDIR\tavrino-host.exe" "" "$INSTDIR\tavrino-host.exe" 0
SectionEnd

; A choice turned off at a new installation undoes what an earlier one made.
Section "-Choices turned off"
    SetShellVarContext all
    ${IfNot} ${SectionIsSelected} ${SectionAutostart}
        !insertmacro RunValueIsOurs $0
        ${If} $0 = 1
            DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
        ${EndIf}
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SectionDesktop}
        Delete "$DESKTOP\Tavrino.lnk"
    ${EndIf}
SectionEnd

Function LaunchHost
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\tavrino-host.exe"'
FunctionEnd

Function FinishShown
    ${If} $Launch = 0
        ${NSD_Uncheck} $mui.FinishPage.Run
    ${EndIf}
FunctionEnd

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ${GetParameters} $R0
    !insertmacro SwitchValue AUTOSTART $R1
    ${If} $R1 == 0
        !insertmacro UnselectSection ${SectionAutostart}
    ${EndIf}
    !insertmacro SwitchValue DESKTOP $R1
    ${If} $R1 == 1
        !insertmacro SelectSection ${SectionDesktop}
    ${EndIf}
    !insertmacro SwitchValue LAUNCH $R1
    StrCpy $Launch 1
    ${If} $R1 == 0
        StrCpy $Launch 0
    ${EndIf}
FunctionEnd

; The finish page launches the host when its box stays checked; a silent
; installation does what /LAUNCH says.
Function .onInstSuccess
    ${If} ${Silent}
    ${AndIf} $Launch = 1
        Call LaunchHost
    ${EndIf}
FunctionEnd

Section "un.Tavrino" SectionUninstall
    SectionIn RO
    Call un.CloseHosts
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
    Delete "$DESKTOP\Tavrino.lnk"
    !insertmacro RunValueIsOurs $0
    ${If} $0 = 1
        DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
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

; The host's settings file (and the copies it keeps aside) of the user who
; uninstalls: kept unless asked for.
Section /o "un.My Tavrino settings (feeds, strip position)" SectionSettings
    SetShellVarContext current
    Delete "$APPDATA\Tavrino\Tavrino.settings"
    Delete "$APPDATA\Tavrino\Tavrino.settings.*"
    RMDir "$APPDATA\Tavrino"
SectionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ${GetParameters} $R0
    !insertmacro SwitchValue REMOVESETTINGS $R1
    ${If} $R1 == 1
        !insertmacro SelectSection ${SectionSettings}
    ${EndIf}
FunctionEnd
