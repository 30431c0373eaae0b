IF "%LoadPacketDriver%"=="" GOTO START
%LoadPacketDriver%
:START
IMNET.EXE
