@echo off
rem demo.cmd: runs vellir-compose.exe on the sample blinded.png in a folder of
rem its own under %TEMP% and compares the blah.png it writes with the expected
rem blah.png beside this file. Ends with status 0 when they are the same;
rem otherwise with status 1 and a line saying what went wrong. Either way it
rem leaves nothing behind in %TEMP%. It ends with exit /b, never exit, which
rem would close the prompt that it was run from, and its variables go with it.
setlocal
set "here=%~dp0"

rem cmd runs no program whose quoted path passes 260 characters, and the
rem program's, 18 characters past this folder's path, is the longest the demo
rem runs; copying, too, fails on such paths, with a message that blames the
rem copy. The path's first 240 characters are compared with the whole, as
rem Wine's cmd gives whatever was in memory for a substring past the end.
if not "%here:~0,240%"=="%here%" goto too_long

rem A folder no other run of the demo has, so that two runs at once keep apart.
set tries=0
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
  goto failed
)
pushd "%scratch%"
"%here%vellir-compose.exe"
set status=%ERRORLEVEL%
popd
if not "%status%"=="0" (
  echo demo: vellir-compose.exe ended with status %status%
  goto failed
)

rem //E:jscript runs the comparison as JScript whatever program .js files are
rem associated with. Wine's cscript refuses //E: and goes by the association,
rem so without it is tried next. demo-compare.js ends with 10 or 11, which
rem cscript itself never does.
set "engine=//E:jscript"
:compare
cscript //nologo %engine% "%here%demo-compare.js" "%scratch%\blah.png" "%here%blah.png"
set status=%ERRORLEVEL%
if "%status%"=="10" goto matched
if "%status%"=="11" goto failed
if defined engine (
  set engine=
  goto compare
)
echo demo: Windows Script Host could not run demo-compare.js: cscript ended with status %status%
goto failed

:matched
rd /s /q "%scratch%"
exit /b 0

:failed
rd /s /q "%scratch%"
exit /b 1

:too_long
echo demo: the path of the folder that holds demo.cmd is over 240 characters, too long for Windows to run the program from: unzip the zip nearer the drive's root, as into C:\vellir-compose
exit /b 1
