@echo off
rem demo.cmd: runs vellir-compose.exe on the sample blinded.png in a folder of
rem its own and compares the blah.png it writes with the expected blah.png
rem beside this file. Ends with status 0 when they are the same; otherwise
rem with status 1 and a line saying what differs.
setlocal
set "here=%~dp0"
set tries=0

rem A folder no other run of the demo has, so that two runs at once keep apart.
:scratch
set /a tries+=1
if %tries% gtr 100 (
  echo demo: cannot make a folder of its own in "%TEMP%"
  exit /b 1
)
set "scratch=%TEMP%\vellir-compose-demo-%RANDOM%"
rem The status, not || : Wine's cmd takes a mkdir that succeeds for one that failed.
mkdir "%scratch%" 2>nul
if errorlevel 1 goto scratch

copy /b "%here%blinded.png" "%scratch%\blinded.png" >nul
if errorlevel 1 (
  echo demo: cannot copy blinded.png into "%scratch%"
  exit /b 1
)
pushd "%scratch%"
"%here%vellir-compose.exe"
set status=%ERRORLEVEL%
popd
if not "%status%"=="0" (
  echo demo: vellir-compose.exe ended with status %status%; its files are in "%scratch%"
  exit /b 1
)

cscript //nologo "%here%demo-compare.js" "%scratch%\blah.png" "%here%blah.png"
if errorlevel 1 (
  echo demo: the files are left in "%scratch%"
  exit /b 1
)
rd /s /q "%scratch%"
exit /b 0
