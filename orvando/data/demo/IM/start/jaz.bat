@echo off
REM Standalone imaging diskette (demonstration)
REM ZIP and JAZ drives: GUEST.EXE on the second diskette
IMAGORA.EXE
