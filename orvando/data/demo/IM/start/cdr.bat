@echo off
REM Standalone imaging diskette (demonstration)
CDEXT.EXE /D:DEMOCD01 /L:R
IMAGORA.EXE
