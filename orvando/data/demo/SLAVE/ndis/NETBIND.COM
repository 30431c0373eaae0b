Stand-in for the program that binds the NDIS drivers (Orvando demonstration).
It is not a program: it only says what would be here.
