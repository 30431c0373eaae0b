@echo off
REM Standalone imaging diskette (demonstration)
CDEXT.EXE /D:DEMOCD01 /L:R
REM ZIP and JAZ drives: GUEST.EXE on the second diskette
IMAGORA.EXE
