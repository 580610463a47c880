; The Windows installer, ostrel-<version>-windows-x64-setup.exe (NSIS 3).
;
;   makensis -DVERSION=1.0.0 -DSTAGE=folder -DOUTFILE=setup.exe ostrel-setup.nsi
;
; STAGE holds the files as cmake/MakeSetup.cmake staged them:
;   vst2/ostrel.dll                                  always
;   vst3/Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3 and
;   vst3/Ostrel.vst3/Contents/Resources/moduleinfo.json  when the build makes them
;   clap/Ostrel.clap                                 when the build makes it
;   lv2/ostrel.lv2/ostrel_lv2.dll, manifest.ttl, ostrel.ttl, presets.ttl
;                                                    when the build makes them
;   README.md, LICENSE
; A format is a component of the installer when its files are staged.
;
; Where the files go: VST 3, CLAP and LV2 where those formats say hosts look
; (%COMMONPROGRAMFILES%\VST3, \CLAP and \LV2), VST 2 into a folder the user picks
; (default %PROGRAMFILES%\VSTPlugins, or the previous install's), README,
; licence and uninstaller into the install folder (%PROGRAMFILES%\Ostrel).
;
; Silent:  setup.exe /S [/VST2=folder] [/D=install folder]   (/D= comes last)
;          uninstall.exe /S
;
; The uninstall key records each installed format's folder and the topmost
; folder the install had to create for it; the uninstaller deletes the files
; it installed there and then those folders, as far as they are empty, and
; nothing else. An install over an earlier one first runs the earlier
; uninstaller, so that every install starts from what was there before.

!ifndef VERSION
    !error "makensis -DVERSION=... -DSTAGE=... -DOUTFILE=... ostrel-setup.nsi"
!endif
!ifndef STAGE
    !error "makensis -DVERSION=... -DSTAGE=... -DOUTFILE=... ostrel-setup.nsi"
!endif
!ifndef OUTFILE
    !error "makensis -DVERSION=... -DSTAGE=... -DOUTFILE=... ostrel-setup.nsi"
!endif

Unicode true
; A 64-bit installer: the modules are for 64-bit hosts only, and it sees the
; 64-bit folders and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
; A file that cannot be written (a host has the module loaded) is retried or
; the install is cancelled, never skipped.
AllowSkipFiles off

!define PRODUCT "Ostrel"
!define PUBLISHER "Tarnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An earlier install's folder, unless /D= names another.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) ${PUBLISHER}, MIT License"

!if /FileExists "${STAGE}/vst3/Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3"
    !define WITH_VST3
!endif
!if /FileExists "${STAGE}/clap/Ostrel.clap"
    !define WITH_CLAP
!endif
!if /FileExists "${STAGE}/lv2/ostrel.lv2/ostrel_lv2.dll"
    !define WITH_LV2
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

Var Vst2Folder

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "VST 2 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your host scans for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts ostrel.dll into this folder. Hosts differ in where they look for VST 2 plug-ins; most let you add folders in their plug-in settings."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2 plug-in folder"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Folder
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipVst2FolderUnlessChosen
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Ostrel's plug-ins are removed from the folders they were installed to, and its own folder below with them."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------------------
; Shared by the installer and the uninstaller.

; FOLDER_WITHOUT_TRAILING_SEPARATOR var: C:\A\B\ becomes C:\A\B (a drive's
; root C:\ stays as it is).
!macro FOLDER_WITHOUT_TRAILING_SEPARATOR var
    StrCpy $R9 ${var} 1 -1
    ${If} $R9 == "\"
    ${AndIf} ${var} != "\"
        StrCpy $R9 ${var} 1 -2
        ${If} $R9 != ":"
            StrCpy ${var} ${var} -1
        ${EndIf}
    ${EndIf}
!macroend

; Removes $0 and the folders above it up to $1, the topmost one that the
; install created, as far as they are empty ($1 "": none was created). When
; a file in $0 goes only at the next restart ($R0 "restart"), they go then,
; after it.
!macro REMOVE_CREATED_FOLDERS prefix
Function ${prefix}RemoveCreatedFolders
    ${If} $1 != ""
        ${Do}
            ${If} $R0 == "restart"
                RMDir /REBOOTOK $0
            ${Else}
                RMDir $0
            ${EndIf}
            ${If} $0 == $1
                ${Break}
            ${EndIf}
            ${GetParent} $0 $0
        ${LoopUntil} $0 == ""
    ${EndIf}
FunctionEnd
!macroend
!insertmacro REMOVE_CREATED_FOLDERS ""
!insertmacro REMOVE_CREATED_FOLDERS "un."

; ---------------------------------------------------------------------------
; The installer.

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP|MB_OK "Ostrel needs 64-bit Windows." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP|MB_OK "Ostrel installs for all users: run Setup as an administrator." /SD IDOK
        ; ERROR_ELEVATION_REQUIRED
        SetErrorLevel 740
        Quit
    ${EndIf}

    ; The VST 2 folder: /VST2= on the command line, else the previous
    ; install's, else the usual one.
    ReadRegStr $Vst2Folder HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${If} $Vst2Folder == ""
        StrCpy $Vst2Folder "$PROGRAMFILES64\VSTPlugins"
    ${EndIf}
    ; Folder names hold no quotes: /VST2="C:\My Plugins" and
    ; "/VST2=C:\My Plugins" are alike.
    ${GetParameters} $0
    ${WordReplace} $0 '"' "" "+" $0
    ClearErrors
    ${GetOptions} $0 "/VST2=" $1
    ${IfNot} ${Errors}
        StrCpy $Vst2Folder $1
    ${EndIf}
    ; NSIS takes /D= off its copy of the command line and keeps its default
    ; for one that is no full path: Setup reads the process's own command
    ; line and stops instead of installing elsewhere than it was told.
    System::Call 'kernel32::GetCommandLineW() t .r0'
    ClearErrors
    ${GetOptions} $0 "/D=" $1
    ${IfNot} ${Errors}
        StrCpy $2 $INSTDIR
        !insertmacro FOLDER_WITHOUT_TRAILING_SEPARATOR $1
        !insertmacro FOLDER_WITHOUT_TRAILING_SEPARATOR $2
        ${If} $1 != $2
            MessageBox MB_ICONSTOP|MB_OK "Not a full path: $1" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; FULL_FOLDER var: the folder with backslashes and without a trailing
; one; Setup stops unless it is a full path (C:\... or \\server\...).
!macro FULL_FOLDER var
    ${WordReplace} ${var} "/" "\" "+" ${var}
    !insertmacro FOLDER_WITHOUT_TRAILING_SEPARATOR ${var}
    StrCpy $R8 ${var} 2 1
    StrCpy $R7 ${var} 2
    ${If} $R8 != ":\"
    ${AndIf} $R7 != "\\"
        MessageBox MB_ICONSTOP|MB_OK "Not a full path: ${var}" /SD IDOK
        Abort
    ${EndIf}
!macroend

; Pushes the topmost folder that creating $0 makes, "" when $0 exists.
Function FirstMissingFolder
    Push $1
    Push $2
    StrCpy $1 ""
    StrCpy $2 $0
    ${DoUntil} ${FileExists} "$2\*.*"
        StrCpy $1 $2
        ${GetParent} $2 $2
        ${If} $2 == ""
            ${Break}
        ${EndIf}
    ${Loop}
    Pop $2
    Exch $1
FunctionEnd

; RECORD_FOLDER name folder: the folder is about to be created; the
; uninstall key keeps it (value NAME) and the topmost folder its creation
; makes (NAME + "Created").
!macro RECORD_FOLDER name folder
    StrCpy $0 "${folder}"
    Call FirstMissingFolder
    Pop $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${name}" "$0"
    ${If} $1 != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "${name}Created" "$1"
    ${EndIf}
!macroend

Var InstalledBytes

; ADD_SIZE file: adds the installed file's size to $InstalledBytes.
!macro ADD_SIZE file
    FileOpen $0 "${file}" r
    FileSeek $0 0 END $1
    FileClose $0
    IntOp $InstalledBytes $InstalledBytes + $1
!macroend

Section "-Earlier install"
    Call CheckFolders
    ; Nothing changes while a host has a module loaded that Setup would have
    ; to replace or remove: silently, Setup fails at once.
    ${Do}
        Call FindModuleInUse
        ${If} $R6 == ""
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "A program has $R6 loaded. Close every host that uses Ostrel, then choose Retry." /SD IDCANCEL IDRETRY retry
        DetailPrint "In use: $R6"
        Abort "Ostrel is in use; nothing was changed."
    retry:
    ${Loop}
    ; Its own uninstaller removes an earlier install (this version or
    ; another), in its place (_?=) so that Setup can wait for it. Running
    ; there, it cannot delete itself nor the folders above it: Setup does.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocationCreated"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        DetailPrint "Removing the installed Ostrel from $0"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $2
        ${If} $2 != 0
            MessageBox MB_ICONSTOP|MB_OK "The installed Ostrel could not be removed (status $2)." /SD IDOK
            Abort
        ${EndIf}
        Delete "$0\${UNINSTALLER}"
        StrCpy $R0 ""
        Call RemoveCreatedFolders
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    StrCpy $InstalledBytes 0
SectionEnd

Section "VST 2" SectionVst2
    !insertmacro RECORD_FOLDER "Vst2Folder" $Vst2Folder
    SetOutPath $Vst2Folder
    File "${STAGE}/vst2/ostrel.dll"
    !insertmacro ADD_SIZE "$Vst2Folder\ostrel.dll"
SectionEnd

!ifdef WITH_VST3
Section "VST 3" SectionVst3
    !insertmacro RECORD_FOLDER "Vst3Folder" "$COMMONFILES64\VST3"
    SetOutPath "$COMMONFILES64\VST3\Ostrel.vst3\Contents\x86_64-win"
    File "${STAGE}/vst3/Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3"
    !insertmacro ADD_SIZE "$COMMONFILES64\VST3\Ostrel.vst3\Contents\x86_64-win\Ostrel.vst3"
    SetOutPath "$COMMONFILES64\VST3\Ostrel.vst3\Contents\Resources"
    File "${STAGE}/vst3/Ostrel.vst3/Contents/Resources/moduleinfo.json"
    !insertmacro ADD_SIZE "$COMMONFILES64\VST3\Ostrel.vst3\Contents\Resources\moduleinfo.json"
SectionEnd
!endif

!ifdef WITH_CLAP
Section "CLAP" SectionClap
    !insertmacro RECORD_FOLDER "ClapFolder" "$COMMONFILES64\CLAP"
    SetOutPath "$COMMONFILES64\CLAP"
    File "${STAGE}/clap/Ostrel.clap"
    !insertmacro ADD_SIZE "$COMMONFILES64\CLAP\Ostrel.clap"
SectionEnd
!endif

; The LV2 bundle: the binary and the Turtle files that describe it, in the
; folder Windows LV2 hosts read (lilv's default path).
!ifdef WITH_LV2
Section "LV2" SectionLv2
    !insertmacro RECORD_FOLDER "Lv2Folder" "$COMMONFILES64\LV2"
    SetOutPath "$COMMONFILES64\LV2\ostrel.lv2"
    File "${STAGE}/lv2/ostrel.lv2/ostrel_lv2.dll"
    File "${STAGE}/lv2/ostrel.lv2/manifest.ttl"
    File "${STAGE}/lv2/ostrel.lv2/ostrel.ttl"
    File "${STAGE}/lv2/ostrel.lv2/presets.ttl"
    !insertmacro ADD_SIZE "$COMMONFILES64\LV2\ostrel.lv2\ostrel_lv2.dll"
    !insertmacro ADD_SIZE "$COMMONFILES64\LV2\ostrel.lv2\manifest.ttl"
    !insertmacro ADD_SIZE "$COMMONFILES64\LV2\ostrel.lv2\ostrel.ttl"
    !insertmacro ADD_SIZE "$COMMONFILES64\LV2\ostrel.lv2\presets.ttl"
SectionEnd
!endif

; Folders that are no full paths stop Setup before anything changes.
Function CheckFolders
    ${If} ${SectionIsSelected} ${SectionVst2}
        !insertmacro FULL_FOLDER $Vst2Folder
    ${EndIf}
    !insertmacro FULL_FOLDER $INSTDIR
FunctionEnd

; CHECK_FREE file: $R6 = file when it exists and cannot be written (a host
; has it loaded).
!macro CHECK_FREE file
    ${If} ${FileExists} "${file}"
        ClearErrors
        FileOpen $R5 "${file}" a
        ${If} ${Errors}
            StrCpy $R6 "${file}"
        ${Else}
            FileClose $R5
        ${EndIf}
    ${EndIf}
!macroend

; $R6 = a module that Setup is to replace or remove and cannot, "" if none.
Function FindModuleInUse
    StrCpy $R6 ""
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${If} $0 != ""
        !insertmacro CHECK_FREE "$0\ostrel.dll"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst3Folder"
    ${If} $0 != ""
        !insertmacro CHECK_FREE "$0\Ostrel.vst3\Contents\x86_64-win\Ostrel.vst3"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "ClapFolder"
    ${If} $0 != ""
        !insertmacro CHECK_FREE "$0\Ostrel.clap"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Lv2Folder"
    ${If} $0 != ""
        !insertmacro CHECK_FREE "$0\ostrel.lv2\ostrel_lv2.dll"
    ${EndIf}
    ${If} ${SectionIsSelected} ${SectionVst2}
        !insertmacro CHECK_FREE "$Vst2Folder\ostrel.dll"
    ${EndIf}
    !insertmacro CHECK_FREE "$COMMONFILES64\VST3\Ostrel.vst3\Contents\x86_64-win\Ostrel.vst3"
    !insertmacro CHECK_FREE "$COMMONFILES64\CLAP\Ostrel.clap"
    !insertmacro CHECK_FREE "$COMMONFILES64\LV2\ostrel.lv2\ostrel_lv2.dll"
FunctionEnd

Section "-Uninstaller"
    !insertmacro RECORD_FOLDER "InstallLocation" $INSTDIR
    SetOutPath $INSTDIR
    File "${STAGE}/README.md"
    File "${STAGE}/LICENSE"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    !insertmacro ADD_SIZE "$INSTDIR\README.md"
    !insertmacro ADD_SIZE "$INSTDIR\LICENSE"
    !insertmacro ADD_SIZE "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, rounded up, as "Apps and features" reads it.
    IntOp $0 $InstalledBytes + 1023
    IntOp $0 $0 / 1024
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The VST 2 folder page shows only when VST 2 is chosen.
Function SkipVst2FolderUnlessChosen
    ${IfNot} ${SectionIsSelected} ${SectionVst2}
        Abort
    ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionVst2} "ostrel.dll, for hosts that load VST 2 plug-ins, into the folder you choose next."
!ifdef WITH_VST3
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionVst3} "Ostrel.vst3, for hosts that load VST 3 plug-ins, into $COMMONFILES64\VST3."
!endif
!ifdef WITH_CLAP
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionClap} "Ostrel.clap, for hosts that load CLAP plug-ins, into $COMMONFILES64\CLAP."
!endif
!ifdef WITH_LV2
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionLv2} "The bundle ostrel.lv2, for hosts that load LV2 plug-ins, into $COMMONFILES64\LV2."
!endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---------------------------------------------------------------------------
; The uninstaller.

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

; UN_FOLDER name: $0 = the folder recorded as NAME ("" when that part was
; not installed), $1 = the topmost folder the install created for it.
!macro UN_FOLDER name
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${name}"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${name}Created"
    StrCpy $R0 ""
!macroend

; UN_DELETE file: deletes it now, or, when a host has it loaded, at the next
; restart ($R0 = "restart").
!macro UN_DELETE file
    ClearErrors
    Delete "${file}"
    ${If} ${Errors}
    ${AndIf} ${FileExists} "${file}"
        Delete /REBOOTOK "${file}"
        StrCpy $R0 "restart"
        StrCpy $ModuleInUse "yes"
    ${EndIf}
!macroend

!macro UN_RMDIR folder
    ${If} $R0 == "restart"
        RMDir /REBOOTOK "${folder}"
    ${Else}
        RMDir "${folder}"
    ${EndIf}
!macroend

Var ModuleInUse

Section "Uninstall"
    StrCpy $ModuleInUse ""
    !insertmacro UN_FOLDER "Vst2Folder"
    ${If} $0 != ""
        !insertmacro UN_DELETE "$0\ostrel.dll"
        Call un.RemoveCreatedFolders
    ${EndIf}
!ifdef WITH_VST3
    !insertmacro UN_FOLDER "Vst3Folder"
    ${If} $0 != ""
        !insertmacro UN_DELETE "$0\Ostrel.vst3\Contents\x86_64-win\Ostrel.vst3"
        !insertmacro UN_DELETE "$0\Ostrel.vst3\Contents\Resources\moduleinfo.json"
        !insertmacro UN_RMDIR "$0\Ostrel.vst3\Contents\x86_64-win"
        !insertmacro UN_RMDIR "$0\Ostrel.vst3\Contents\Resources"
        !insertmacro UN_RMDIR "$0\Ostrel.vst3\Contents"
        !insertmacro UN_RMDIR "$0\Ostrel.vst3"
        Call un.RemoveCreatedFolders
    ${EndIf}
!endif
!ifdef WITH_CLAP
    !insertmacro UN_FOLDER "ClapFolder"
    ${If} $0 != ""
        !insertmacro UN_DELETE "$0\Ostrel.clap"
        Call un.RemoveCreatedFolders
    ${EndIf}
!endif
!ifdef WITH_LV2
    !insertmacro UN_FOLDER "Lv2Folder"
    ${If} $0 != ""
        !insertmacro UN_DELETE "$0\ostrel.lv2\ostrel_lv2.dll"
        !insertmacro UN_DELETE "$0\ostrel.lv2\manifest.ttl"
        !insertmacro UN_DELETE "$0\ostrel.lv2\ostrel.ttl"
        !insertmacro UN_DELETE "$0\ostrel.lv2\presets.ttl"
        !insertmacro UN_RMDIR "$0\ostrel.lv2"
        Call un.RemoveCreatedFolders
    ${EndIf}
!endif
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\LICENSE"
    Delete "$INSTDIR\${UNINSTALLER}"
    !insertmacro UN_FOLDER "InstallLocation"
    ${If} $0 == ""
        StrCpy $0 $INSTDIR
    ${EndIf}
    Call un.RemoveCreatedFolders
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; Run from the install folder, an NSIS uninstaller copies itself to
    ; %TEMP%\~nsuN.tmp\Un.exe and runs that copy, which is this one. The
    ; copy is deleted at the next restart, but its folder is put on that list
    ; before the copy, while it still holds it: once more, after the copy,
    ; it goes too.
    StrCpy $2 $EXEDIR
    !insertmacro FOLDER_WITHOUT_TRAILING_SEPARATOR $2
    ${GetFileName} $2 $0
    StrCpy $0 $0 4
    ${GetParent} $2 $1
    ${If} $0 == "~nsu"
    ${AndIf} $1 == $TEMP
        RMDir /REBOOTOK $2
        ; That alone is no reason to ask for a restart.
        ${If} $ModuleInUse == ""
            SetRebootFlag false
        ${EndIf}
    ${EndIf}

    ${If} $ModuleInUse != ""
        MessageBox MB_ICONINFORMATION|MB_OK "A host has Ostrel loaded: Windows removes it when it restarts." /SD IDOK
    ${EndIf}
SectionEnd
