@echo off
rem Joins the row files that morivane.exe wrote in htm\ into one page, catalogue.htm:
rem head.htm, then every row file, then tail.htm. catalogue.htm is made anew each time.
rem A .txt file counts as a row file when its line starts with "<tr valign="; any other
rem text file in htm\ is left out. Double-click this file, or run it from its folder.
setlocal
cd /d "%~dp0"
copy /b head.htm catalogue.htm >nul
if errorlevel 1 goto failed
set rows=0
for %%f in (htm\*.txt) do (
  findstr /b /l /c:"<tr valign=" "%%f" >nul
  if not errorlevel 1 (
    copy /b catalogue.htm + "%%f" catalogue.htm >nul
    if errorlevel 1 goto failed
    set /a rows+=1
  )
)
copy /b catalogue.htm + tail.htm catalogue.htm >nul
if errorlevel 1 goto failed
echo %rows% row files joined into catalogue.htm.
pause
exit /b 0

:failed
echo Could not write catalogue.htm.
pause
exit /b 1
