Stand-in for the packet driver of the PC Card 10 of Makebelieve Cards (Orvando demonstration).
It is not a driver: that card does not exist.
