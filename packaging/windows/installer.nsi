; The reader's Windows installer: for the current user (no administrator
; rights asked, the default and what /S does) or for all users (/AllUsers,
; or chosen on the first page), for which alone it asks for them: the setup
; runs as its invoker and starts itself again elevated when all users is chosen.
; The program goes in bin\, its delivered database and address list in
; share\hongyuetai\, so the reader keeps the user's own copy in the profile
; (%APPDATA%\hongyuetai), never beside itself. Uninstalling leaves that copy
; unless the user says otherwise (asked, or /REMOVEDATA with /S). A running
; reader is asked to end first (hongyuetai.exe --quit); /S fails (exit code 2)
; rather than leave half the files when it still holds them.
;   makensis -INPUTCHARSET UTF8 -DSTAGE=<dir> -DICON=<ico> -DOUTFILE=<exe> -DVERSION=<x.y.z> installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "鸿阅台"
!define EXE "hongyuetai.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Hongyuetai"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PROGID "Hongyuetai.Feed"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Hongyuetai"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_MUI
!include MultiUser.nsh
; MultiUser's mixed mode asks for the highest rights at once (UAC before the
; first page, even for a per-user install); this setup asks only for all users.
RequestExecutionLevel user
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include FileFunc.nsh

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${NAME}"
VIAddVersionKey /LANG=2052 "FileDescription" "${NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${NAME}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE elevateForAllUsers
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION startReader
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var elevated

; /AllUsers without the rights: the same setup again, elevated, in its place.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      ExecShell "runas" "$EXEPATH" $0
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro MULTIUSER_INIT
  ; MultiUser shows its page only to an elevated setup; this one shows it to
  ; everyone, the per-user install chosen, and elevates on leaving it.
  StrCpy $elevated $MultiUser.Privileges
  StrCpy $MultiUser.Privileges "Admin"
FunctionEnd

Function elevateForAllUsers
  ${If} $MultiUser.InstallMode == "AllUsers"
  ${AndIf} $elevated != "Admin"
    ${GetParameters} $0
    ClearErrors
    ExecShell "runas" "$EXEPATH" "/AllUsers $0"
    ; Refused (UAC cancelled): the page stays, for the per-user install.
    ${If} ${Errors}
      Abort
    ${EndIf}
    Quit
  ${EndIf}
FunctionEnd

; Through the shell, so that an elevated setup does not hand its rights to the reader.
Function startReader
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\bin\${EXE}"'
FunctionEnd

; Removing an install for all users takes the rights it took to make it.
Function un.onInit
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      ExecShell "runas" "$INSTDIR\uninstall.exe" $0
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

;---- The running reader: ended before its files are replaced or removed ----

; Sets $0 to 1 while a running program holds the installed exe (Windows
; refuses to open a running image for writing), else 0.
!macro READER_FUNCTIONS UN
Function ${UN}ReaderHoldsFiles
  StrCpy $0 0
  IfFileExists "$INSTDIR\bin\${EXE}" 0 done
  ClearErrors
  FileOpen $1 "$INSTDIR\bin\${EXE}" a
  IfErrors 0 +3
    StrCpy $0 1
    Goto done
  FileClose $1
  done:
FunctionEnd

; Asks the reader through its own channel to end as its 退出 does, then asks
; the user while its files are still in use; silent, it gives up with code 2.
Function ${UN}EndReader
  IfFileExists "$INSTDIR\bin\${EXE}" 0 done
  DetailPrint "正在让运行中的${NAME}退出…"
  nsExec::Exec '"$INSTDIR\bin\${EXE}" --quit'
  Pop $0
  check:
  Call ${UN}ReaderHoldsFiles
  StrCmp $0 0 done
  IfSilent 0 ask
    SetErrorLevel 2
    Quit
  ask:
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${NAME}仍在运行，它的文件正在使用中。$\r$\n请在托盘菜单中选“退出”关闭它，然后按“重试”。" IDRETRY check
  Abort "${NAME}仍在运行：什么也没有改动。"
  done:
FunctionEnd
!macroend
!insertmacro READER_FUNCTIONS ""
!insertmacro READER_FUNCTIONS "un."

;---- The user's data: kept on uninstall unless asked otherwise ----

Var RemoveData

; /REMOVEDATA removes it without asking; otherwise the user is asked, keeping it
; by default (and always with /S).
Function un.ChooseData
  StrCpy $RemoveData 0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/REMOVEDATA" $2
  IfErrors ask
    StrCpy $RemoveData 1
    Return
  ask:
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON1 "保留你的RSS源、新闻和设置吗？$\r$\n选“否”将把它们一并删除。" /SD IDYES IDYES keep
  StrCpy $RemoveData 1
  keep:
FunctionEnd

; The data is the current user's, also when the program was installed for all.
Function un.RemoveData
  StrCmp $RemoveData 1 0 done
  SetShellVarContext current
  RMDir /r "$APPDATA\hongyuetai"
  StrCmp $MultiUser.InstallMode "AllUsers" 0 done
  SetShellVarContext all
  done:
FunctionEnd

Section "Install"
  Call EndReader
  SetOutPath "$INSTDIR\bin"
  File /r "${STAGE}\bin\*.*"
  SetOutPath "$INSTDIR\share\hongyuetai"
  File /r "${STAGE}\share\hongyuetai\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\bin\${EXE}" "" "$INSTDIR\bin\${EXE}" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\${EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

  ; feed: links, and feed and OPML files offered in 打开方式, taken by the
  ; reader as an address for its sources window. No file type is taken over.
  WriteRegStr SHCTX "Software\Classes\feed" "" "URL:feed"
  WriteRegStr SHCTX "Software\Classes\feed" "URL Protocol" ""
  WriteRegStr SHCTX "Software\Classes\feed\DefaultIcon" "" "$INSTDIR\bin\${EXE},0"
  WriteRegStr SHCTX "Software\Classes\feed\shell\open\command" "" '"$INSTDIR\bin\${EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "${NAME} RSS源"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\bin\${EXE},0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\bin\${EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.opml\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\.rss\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}\shell\open\command" "" '"$INSTDIR\bin\${EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}\SupportedTypes" ".opml" ""
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}\SupportedTypes" ".rss" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Call un.ChooseData
  Call un.EndReader
  ; The user's sources, items and settings live in the profile: they stay unless asked.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  ; The logon entry would start a program that is gone.
  DeleteRegValue HKCU "${RUN_KEY}" "hongyuetai"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; Only what the installer wrote: a feed: handler of another program stays.
  ReadRegStr $0 SHCTX "Software\Classes\feed\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\bin\${EXE}" "%1"'
    DeleteRegKey SHCTX "Software\Classes\feed"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegValue SHCTX "Software\Classes\.opml\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.opml\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.opml"
  DeleteRegValue SHCTX "Software\Classes\.rss\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.rss\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.rss"
  DeleteRegKey SHCTX "Software\Classes\Applications\${EXE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  Call un.RemoveData
SectionEnd
