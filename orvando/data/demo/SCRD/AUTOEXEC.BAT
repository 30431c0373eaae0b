@echo off
REM Sectora rescue diskette (demonstration)
RESCUE.EXE
