@echo off
REM Standalone imaging diskette (demonstration)
IMAGORA.EXE
