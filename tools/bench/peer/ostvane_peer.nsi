; The installer a mod author who did not write InstallOstvane would build for
; the same job with NSIS and its Modern UI: a welcome page with the intro and
; the artwork, a folder page that starts at the game's registry folder and
; refuses a folder without the game's executables, the three options as
; components, a finish page. The same work: both shortcuts with the mod's
; settings, the four saved-game rows, the package opened by the shell.
; scripts/bench builds it with makensis for x86 and amd64 and measures it
; beside the wizard.
;   makensis -DOUTFILE=<exe> -DARTWORK=<bmp> [-DAMD64] ostvane_peer.nsi
Unicode true
!ifdef AMD64
  Target amd64-unicode
!endif
!include "MUI2.nsh"

Name "Quellfront:Ostvane"
Caption "Quellfront:Ostvane Configuration"
OutFile "${OUTFILE}"
RequestExecutionLevel highest
InstallDir "C:\UnrealTournament"
; The game's own installer writes its folder here (the 32-bit view).
InstallDirRegKey HKLM "Software\Unreal Technology\Installed Apps\UnrealTournament" "Folder"

!define MUI_WELCOMEFINISHPAGE_BITMAP "${ARTWORK}"
!define MUI_WELCOMEPAGE_TITLE "Quellfront:Ostvane configuration program"
!define MUI_WELCOMEPAGE_TEXT "This program will add a shortcut to your desktop so that you can run the game. It will also enable you to use save games since they don't work in Unreal Tournament.$\r$\n$\r$\nFor details see Ostvanereadme.htm$\r$\n$\r$\nMade by the Ostvane team$\r$\nMay 7th, 2000"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Please locate your Unreal Tournament directory"
!define MUI_FINISHPAGE_TEXT "Press Finish to activate the UMOD installer. It will take a few seconds to load."
!define MUI_FINISHPAGE_NOREBOOTSUPPORT

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; The folder page's Next stays disabled without the game below the folder.
Function .onVerifyInstDir
  IfFileExists "$INSTDIR\System\UnrealTournament.exe" found
  IfFileExists "$INSTDIR\System\Unreal.exe" found
  Abort
found:
FunctionEnd

Section "Create shortcut to Desktop" SecDesktop
  SetOutPath "$INSTDIR\System"
  CreateShortCut "$DESKTOP\Ostvane.lnk" "$INSTDIR\System\UnrealTournament.exe" "INI=Kallomere.ini"
SectionEnd

Section "Create shortcut to Start Menu" SecStartMenu
  SetOutPath "$INSTDIR\System"
  CreateDirectory "$SMPROGRAMS\Ostvane"
  CreateShortCut "$SMPROGRAMS\Ostvane\Ostvane.lnk" "$INSTDIR\System\UnrealTournament.exe" "INI=Kallomere.ini"
SectionEnd

Section "Enable save games" SecSaveGames
  WriteRegStr HKCR "UTSave" "" "UT Savegame File"
  WriteRegStr HKCR "UTSave\DefaultIcon" "" "$INSTDIR\Help\Unreal.ico"
  WriteRegStr HKCR "UTSave\shell\open\command" "" '"$INSTDIR\System\UnrealTournament.exe" "%1"'
  WriteRegStr HKCR ".usa" "" "UTSave"
SectionEnd

Section "-package"
  IfFileExists "$EXEDIR\OstvaneDemo.umod" 0 missing
  ExecShell "open" "$EXEDIR\OstvaneDemo.umod"
  Return
missing:
  MessageBox MB_OK "Cant find OstvaneDemo.umod"
SectionEnd
