Stand-in for the DOS system file COMMAND.COM (Orvando demonstration).
It is not a program: it only says what would be here.
