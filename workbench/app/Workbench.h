#pragma once

// Creates every window of the program once, in its fixed order, into the
// global instances. The login window comes first and is the main window.
void createWindowSet();
// Destroys them again (the program's end, and between tests).
void destroyWindowSet();
