Stand-in for the packet driver of the NW-100 PCI card of Nowhere Networks (Orvando demonstration).
It is not a driver: that card does not exist.
